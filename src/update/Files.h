// Small file helpers of the update code: descriptors closed at scope end,
// writes that finish, removal that never follows a link, SHA-256.
#pragma once

#include <cstddef>
#include <string>

struct evp_md_ctx_st;

namespace qm::update {

// "what: <strerror(err)>"
std::string ErrnoText(const std::string& what, int err);

// An open file descriptor, closed at scope end.
struct TFd {
    int Fd = -1;
    explicit TFd(int fd) : Fd(fd) {}
    ~TFd() { Close(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    void Close();
    int Release() {
        const int fd = Fd;
        Fd = -1;
        return fd;
    }
};

// Writes all of data; throws qm::Exception naming path on failure.
void WriteAll(int fd, const char* data, std::size_t size, const std::string& path);

// Removes whatever stands at name (a file, a link, an empty folder) without
// following it; true when nothing stands there afterwards.
bool RemoveAt(int dir, const std::string& name);

class TSha256 {
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;
    void Update(const char* data, std::size_t size);
    // 64 lowercase hexadecimal digits
    std::string Hex();

private:
    evp_md_ctx_st* FCtx;
};

// The SHA-256 of the regular file at path, not following a link; "" when it
// cannot be read.
std::string FileSha256(const std::string& path);

} // namespace qm::update
