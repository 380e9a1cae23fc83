/*
 * Checks detached Ed25519 signatures against a base64 public key and makes the printable
 * fingerprint of such a key, using OpenSSL's EVP functions. Each function that is given a key
 * passes it through RawKey first, so a text that does not decode to 32 bytes ends in false or an
 * empty string before anything is hashed or verified. No state is kept between calls, and OpenSSL
 * errors show only in the return value.
 */
#include "update/Signature.h"

#include <openssl/evp.h>

#include <memory>

#ifndef QM_UPDATE_PUBKEY
#define QM_UPDATE_PUBKEY ""
#endif

namespace qm::update {

std::string BuiltInUpdatePublicKey() { return QM_UPDATE_PUBKEY; }

namespace {

// The bytes of a base64 text ("" when it is not base64).
bool DecodeBase64(const std::string& text, std::string& out) {
    out.clear();
    if (text.empty() || text.size() % 4 != 0)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // Padding may stand only in the last two places, and next to last only if the last is
        // padding too: "QQ==" and "QUI=" pass, "QQ=A" fails. The strict check comes first because
        // EVP_DecodeBlock itself tolerates surrounding white space.
        const bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text.back() == '=');
        if (!alnum && c != '+' && c != '/' && !pad)
            return false;
    }
    std::string buf(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(buf.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return false;
    // EVP_DecodeBlock counts the padding's zero bytes as well
    std::size_t size = static_cast<std::size_t>(n);
    // A 32-byte key is 44 characters with one "=": the decoder counts 33 bytes, and this cuts them
    // to 32, the length RawKey demands.
    if (text.back() == '=')
        --size;
    if (text.size() >= 2 && text[text.size() - 2] == '=')
        --size;
    buf.resize(size);
    out = buf;
    return true;
}

std::string EncodeBase64(const unsigned char* data, std::size_t size) {
    // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
    // writes but does not count: 45 for a 32-byte digest, cut to 44 below.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

bool RawKey(const std::string& base64, std::string& raw) { return DecodeBase64(base64, raw) && raw.size() == 32; }

} // namespace

bool IsPublicKeyText(const std::string& base64) {
    std::string raw;
    return RawKey(base64, raw);
}

std::string KeyFingerprint(const std::string& base64) {
    std::string raw;
    if (!RawKey(base64, raw))
        return "";
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(raw.data(), raw.size(), md, &len, EVP_sha256(), nullptr) != 1)
        return "";
    std::string b64 = EncodeBase64(md, len);
    while (!b64.empty() && b64.back() == '=')
        b64.pop_back();
    return "SHA256:" + b64;
}

bool VerifySignature(const std::string& publicKeyBase64, const std::string& message, const std::string& signature) {
    std::string raw;
    if (!RawKey(publicKeyBase64, raw) || signature.size() != kSignatureBytes)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(raw.data()),
                                    raw.size()),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest argument stays null because Ed25519 does its own hashing; naming one makes the
    // call fail.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Ed25519 is one-shot: the whole message at once
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

} // namespace qm::update
