/*
 * Fetches a URL over HTTPS with libcurl, handing the body to a writer block by block, and lets
 * another thread or a signal handler cancel it. HttpGet drives one easy handle through the multi
 * interface; the callbacks share a TTransfer on its stack, where OnHeader notes the status line
 * and length, and OnBody checks them before the first block is written. A callback cannot throw
 * through curl, so it records why it stopped and returns a value that aborts; HttpGet turns that
 * record into an exception once the loop has ended.
 */
#include "update/HttpTransfer.h"

#include <curl/curl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string_view>

#include "report/Errors.h"
#include "update/IniFile.h"

namespace qm::update {

// Non-blocking, so that the write in Cancel cannot stall a signal handler. If the descriptor
// cannot be made, the flag alone still cancels, only later.
TCancel::TCancel() : FWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TCancel::~TCancel() {
    if (FWakeFd >= 0)
        close(FWakeFd);
}

void TCancel::Cancel() noexcept {
    // The flag is set before the wake-up, so a loop that wakes is sure to see it.
    FCancelled.store(true);
    if (FWakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(FWakeFd, &one, sizeof one);  // only wakes the poll
    }
}

std::int64_t ContentLengthValue(const std::string& headerValue) {
    std::string_view v = headerValue;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r' || v.back() == '\n'))
        v.remove_suffix(1);
    std::int32_t n = 0;
    // Zero stands for no usable length, whether the value failed to parse or was not positive.
    return (ParseInt32(v, n) && n > 0) ? n : 0;
}

std::string ProgressCaption(std::int64_t bytesDone, std::int64_t contentLength) {
    char buf[128];
    // With 512 of 2048 bytes this gives "Download @ 25% (512 of 2048 bytes)"; without a length,
    // only the count.
    if (contentLength > 0)
        std::snprintf(buf, sizeof buf, "Download @ %" PRId64 "%% (%" PRId64 " of %" PRId64 " bytes)",
                      bytesDone * 100 / contentLength, bytesDone, contentLength);
    else
        std::snprintf(buf, sizeof buf, "Downloaded %" PRId64 " bytes", bytesDone);
    return buf;
}

std::int64_t ProgressStep(std::int64_t bytesDone, std::int64_t contentLength) {
    // Without a length the step is a count of whole 64 KiB blocks: 200000 bytes give 3.
    return contentLength > 0 ? bytesDone * 100 / contentLength : bytesDone / 65536;
}

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The pointers are borrowed from the arguments and handles of HttpGet, which outlive the transfer.
struct TTransfer {
    CURL* Easy = nullptr;
    const THttpOptions* Options = nullptr;
    const TBodyWriter* Write = nullptr;
    const TProgress* Progress = nullptr;
    TCancel* Cancel = nullptr;

    // of the response being received (a redirect starts a new one)
    std::string StatusLine;
    std::string ContentLengthHeader;
    bool HaveContentLength = false;

    bool BodyStarted = false;
    std::int64_t ContentLength = 0;
    std::int64_t BytesDone = 0;
    bool Cancelled = false;
    std::string Failure;          // a text of ours that ended the transfer
    std::exception_ptr Error;     // an exception of the writer or the progress
};

// "The server answered 404 Not Found for https://host/path"
std::string StatusError(const TTransfer& t) {
    long code = 0;
    curl_easy_getinfo(t.Easy, CURLINFO_RESPONSE_CODE, &code);
    std::string reason;
    // "HTTP/1.1 404 Not Found": what follows the code
    const std::size_t sp1 = t.StatusLine.find(' ');
    if (sp1 != std::string::npos) {
        const std::size_t sp2 = t.StatusLine.find(' ', sp1 + 1);
        if (sp2 != std::string::npos)
            reason = " " + std::string(TrimBlanks(t.StatusLine.substr(sp2 + 1)));
    }
    const char* url = nullptr;
    curl_easy_getinfo(t.Easy, CURLINFO_EFFECTIVE_URL, &url);
    return "The server answered " + std::to_string(code) + reason + (url ? std::string(" for ") + url : "");
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    // A status line opens a new response, so the length of a redirect is not taken for that of the
    // final body.
    if (line.substr(0, 5) == "HTTP/") {
        t->StatusLine = line;
        t->ContentLengthHeader.clear();
        t->HaveContentLength = false;
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        // The first Content-Length of a response wins; later ones are ignored.
        if (!t->HaveContentLength && SameText(TrimBlanks(line.substr(0, colon)), "content-length")) {
            t->ContentLengthHeader = line.substr(colon + 1);
            t->HaveContentLength = true;
        }
    }
    return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    const std::size_t n = size * count;
    if (!t->BodyStarted) {
        // bodies of responses other than 200 are never handed on
        long code = 0;
        curl_easy_getinfo(t->Easy, CURLINFO_RESPONSE_CODE, &code);
        if (code != 200) {
            t->Failure = StatusError(*t);
            return 0;
        }
        t->BodyStarted = true;
        t->ContentLength = t->HaveContentLength ? ContentLengthValue(t->ContentLengthHeader) : 0;
        // An announced length over the limit is refused before anything is written. A negative
        // limit means none.
        if (t->Options->MaxBodyBytes >= 0 && t->ContentLength > t->Options->MaxBodyBytes) {
            t->Failure = t->Options->TooLargeText;
            return 0;
        }
    }
    t->BytesDone += static_cast<std::int64_t>(n);  // counts a block that is then refused
    if (t->Cancel && t->Cancel->Cancelled()) {
        t->Cancelled = true;
        return 0;
    }
    // Catches a body that announced no length or too small a one: with a limit of 1000, two blocks
    // of 600 make 1200, and the second is refused unwritten.
    if (t->Options->MaxBodyBytes >= 0 && t->BytesDone > t->Options->MaxBodyBytes) {
        t->Failure = t->Options->TooLargeText;
        return 0;
    }
    try {
        (*t->Write)(data, n);
        if (*t->Progress)
            (*t->Progress)(t->BytesDone, t->ContentLength);
    } catch (...) {
        // Kept here because an exception must not unwind through curl's C frames; HttpGet rethrows
        // it.
        t->Error = std::current_exception();
        return 0;
    }
    return n;
}

int OnXferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<TTransfer*>(user);
    // Curl calls this even while no data arrives, so a cancel also ends a stalled connection.
    if (t->Cancel && t->Cancel->Cancelled()) {
        t->Cancelled = true;
        return 1;
    }
    return 0;
}

struct TEasy {
    CURL* H = curl_easy_init();
    ~TEasy() { curl_easy_cleanup(H); }
};
struct TMulti {
    CURLM* H = curl_multi_init();
    ~TMulti() { curl_multi_cleanup(H); }
};

} // namespace

void HttpGet(const std::string& url, const THttpOptions& options, const TBodyWriter& write,
             const TProgress& progress, TCancel* cancel) {
    GlobalInit();
    TEasy easy;
    TMulti multi;
    if (!easy.H || !multi.H)
        throw Exception("Cannot start an HTTPS transfer");
    TTransfer t;
    t.Easy = easy.H;
    t.Options = &options;
    t.Write = &write;
    t.Progress = &progress;
    t.Cancel = cancel;
    char errbuf[CURL_ERROR_SIZE] = "";

    CURL* e = easy.H;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are held to https as well, so a server cannot send the transfer on to plain http.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.FollowRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.MaxRedirects);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.CaFile.empty()) {
        // this file is the whole trust store: no certificate folder besides it
        curl_easy_setopt(e, CURLOPT_CAINFO, options.CaFile.c_str());
        curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, options.ConnectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, options.TotalTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options.LowSpeedBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options.LowSpeedSeconds);
    // Keeps curl from using signals for its timeouts, which would disturb a program with threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Quillmark");
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    // Curl calls OnXferInfo only when its progress reporting is switched on.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnXferInfo);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);

    // The multi interface, so that a cancel request wakes the wait at once
    // instead of when the next block or the next progress tick comes.
    curl_multi_add_handle(multi.H, e);
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished) {
        int running = 0;
        if (curl_multi_perform(multi.H, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        int queued = 0;
        while (CURLMsg* m = curl_multi_info_read(multi.H, &queued))
            if (m->msg == CURLMSG_DONE && m->easy_handle == e) {
                result = m->data.result;
                finished = true;
            }
        // A transfer that finished in this round stands even if a cancel comes just then; a cancel
        // already noted by a callback still counts.
        if (finished || (cancel && cancel->Cancelled()) || t.Cancelled) {
            t.Cancelled = t.Cancelled || (!finished && cancel && cancel->Cancelled());
            break;
        }
        curl_waitfd wake{};
        wake.fd = cancel ? cancel->WakeFd() : -1;
        wake.events = CURL_WAIT_POLLIN;
        // Without a descriptor no extra one is passed, and the limit of 1000 ms makes the loop
        // look at the flag again at least about once a second.
        curl_multi_poll(multi.H, &wake, wake.fd >= 0 ? 1u : 0u, 1000, nullptr);
    }
    curl_multi_remove_handle(multi.H, e);

    // Our own reasons come before curl's result: after a callback aborts, curl reports merely a
    // write or callback error, which would hide the cause.
    if (t.Cancelled)
        throw Exception(kDownloadTerminated);
    if (t.Error)
        std::rethrow_exception(t.Error);
    if (!t.Failure.empty())
        throw Exception(t.Failure);
    if (result != CURLE_OK)
        throw Exception(errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(result)));
    // A response with no body may never reach OnBody, so its status is checked here too.
    long code = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    if (code != 200)
        throw Exception(StatusError(t));
}

} // namespace qm::update
