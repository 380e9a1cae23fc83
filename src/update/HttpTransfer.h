// One HTTPS GET with libcurl: https only (also on every redirect hop), the
// server's certificate chain and host name verified, bounded waiting, a
// cancel request that takes effect at once, and the body handed on block by
// block as it arrives (nothing is buffered here).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace qm::update {

// The text of the error a cancelled transfer ends with.
inline constexpr const char* kDownloadTerminated = "Download terminated by user";

struct THttpOptions {
    std::string CaFile;              // trusted certificates (PEM); empty: the system's trust store
    bool FollowRedirects = false;    // https redirects, at most MaxRedirects of them
    long MaxRedirects = 5;
    long ConnectTimeoutSeconds = 30;
    long TotalTimeoutSeconds = 0;    // 0: none
    long LowSpeedBytesPerSecond = 1; // below this for LowSpeedSeconds: an error
    long LowSpeedSeconds = 60;
    std::int64_t MaxBodyBytes = -1;  // -1: no limit
    std::string TooLargeText;        // the error for a body over MaxBodyBytes
};

// A cancel request for a running transfer. Cancel() may be called from any
// thread and from a signal handler; the transfer ends within moments even
// while the server sends nothing.
class TCancel {
public:
    TCancel();
    ~TCancel();
    TCancel(const TCancel&) = delete;
    TCancel& operator=(const TCancel&) = delete;

    void Cancel() noexcept;
    bool Cancelled() const noexcept { return FCancelled.load(); }
    int WakeFd() const { return FWakeFd; }

private:
    std::atomic<bool> FCancelled{false};
    int FWakeFd = -1;
};

// Receives each block of the body; throws qm::Exception to end the transfer
// with that text (a failed write, for example).
using TBodyWriter = std::function<void(const char* data, std::size_t size)>;
// Called after each block was written: bytes of the body so far and the
// announced length (0 when none was announced, see ContentLengthValue).
using TProgress = std::function<void(std::int64_t bytesDone, std::int64_t contentLength)>;

// GETs url. Only a final status of 200 counts as success; the body of any
// other response is not handed on. Returns normally when the whole body was
// received (a body shorter than its Content-Length is an error); throws
// qm::Exception with the failure's text otherwise, kDownloadTerminated after
// a cancel. progress and cancel may be empty/null.
void HttpGet(const std::string& url, const THttpOptions& options, const TBodyWriter& write,
             const TProgress& progress = {}, TCancel* cancel = nullptr);

// The announced body length from the value of a "content-length" header:
// leading blanks ignored, a decimal signed 32-bit integer; 0 when absent,
// unreadable or not positive.
std::int64_t ContentLengthValue(const std::string& headerValue);

// The download dialog's status text: "Download @ 42% (4200 of 10000 bytes)"
// when a length was announced, else "Downloaded 4200 bytes".
std::string ProgressCaption(std::int64_t bytesDone, std::int64_t contentLength);
// Which status line the progress has reached: the percentage when a length
// was announced, else the number of whole 64 KiB received; a new line is
// shown each time it changes.
std::int64_t ProgressStep(std::int64_t bytesDone, std::int64_t contentLength);
// The caption before the first block arrives.
inline constexpr const char* kWaitingCaption = "Waiting for connection";

} // namespace qm::update
