// Publisher signatures of the update manifest: the 64-byte Ed25519 signature
// of the manifest's exact bytes, published beside it (its address plus
// ".sig"), checked against the public key the program was built with.
#pragma once

#include <string>

namespace qm::update {

// The address suffix of the manifest's signature.
inline constexpr const char* kSignatureSuffix = ".sig";
// The size of an Ed25519 signature.
inline constexpr std::size_t kSignatureBytes = 64;

// The public key the program was built with (QM_UPDATE_PUBKEY): the base64
// of the 32-byte raw Ed25519 key; "" when the build has none.
std::string BuiltInUpdatePublicKey();

// True for the base64 of exactly 32 bytes.
bool IsPublicKeyText(const std::string& base64);

// "SHA256:" and the unpadded base64 of the SHA-256 of the raw key, the way
// it is shown by --version; "" for a text that is no key.
std::string KeyFingerprint(const std::string& base64);

// True when signature is the Ed25519 signature of message by the key.
bool VerifySignature(const std::string& publicKeyBase64, const std::string& message, const std::string& signature);

} // namespace qm::update
