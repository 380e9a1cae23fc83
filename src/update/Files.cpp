/*
 * Wraps POSIX file calls and OpenSSL's digest for the update code. FileSha256 ties the parts
 * together: TFd holds the descriptor, blocks of up to 64 KiB go through TSha256::Update, and Hex
 * ends the digest. Where WriteAll throws, a failed open or read here gives an empty string, which
 * a caller must not take for a checksum.
 */
#include "update/Files.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "report/Errors.h"

namespace qm::update {

std::string ErrnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

void TFd::Close() {
    if (Fd >= 0)
        close(Fd);
    // Lets the destructor run after an explicit Close without closing a number the system may have
    // reused.
    Fd = -1;
}

void WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Exception(ErrnoText("Cannot write " + path, errno));
        }
        // write may take only part: of 100 bytes with 60 taken, the loop goes on with the last 40.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

bool RemoveAt(int dir, const std::string& name) {
    if (unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    // Linux reports EISDIR for a folder; the second call removes it only when empty.
    if (errno == EISDIR)
        return unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0;
    return false;
}

TSha256::TSha256() : FCtx(EVP_MD_CTX_new()) {
    if (!FCtx || EVP_DigestInit_ex(FCtx, EVP_sha256(), nullptr) != 1) {
        // The destructor does not run when the constructor throws, so the context is freed here;
        // freeing null does nothing.
        EVP_MD_CTX_free(FCtx);
        throw Exception("Cannot compute SHA-256 checksums");
    }
}

TSha256::~TSha256() { EVP_MD_CTX_free(FCtx); }

void TSha256::Update(const char* data, std::size_t size) {
    if (EVP_DigestUpdate(FCtx, data, size) != 1)
        throw Exception("Cannot compute SHA-256 checksums");
}

std::string TSha256::Hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(FCtx, md, &len) != 1)
        throw Exception("Cannot compute SHA-256 checksums");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High four bits first, so byte 0x3F becomes "3f".
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 0xF];
    }
    return out;
}

std::string FileSha256(const std::string& path) {
    TFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Fd < 0)
        return "";
    TSha256 sha;
    char buf[65536];
    while (true) {
        const ssize_t n = read(fd.Fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return "";
        if (n == 0)
            break;
        sha.Update(buf, static_cast<std::size_t>(n));
    }
    return sha.Hex();
}

} // namespace qm::update
