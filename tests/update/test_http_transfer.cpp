// One HTTPS GET against the loopback server: what counts as success, what
// each failure says, redirects, verification, limits and cancelling.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "report/Errors.h"
#include "support/HttpsRig.h"
#include "update/HttpTransfer.h"

namespace qm::update {
namespace {

struct TResult {
    std::string Body;
    std::string Error;  // empty: success
    std::vector<std::pair<long long, long long>> Progress;
};

TResult Get(const std::string& url, THttpOptions options, TCancel* cancel = nullptr) {
    TResult r;
    try {
        HttpGet(url, options, [&](const char* d, std::size_t n) { r.Body.append(d, n); },
                [&](std::int64_t done, std::int64_t length) { r.Progress.emplace_back(done, length); }, cancel);
    } catch (const Exception& e) {
        r.Error = e.what();
        if (r.Error.empty())
            r.Error = "(empty error text)";
    }
    return r;
}

class HttpTransfer : public testing::Test {
protected:
    test::THttpsRig rig;
    std::string payload = std::string(300000, 'x') + "end";
    THttpOptions options;

    void SetUp() override {
        // Every seventh byte gets a letter that depends on its position (index 0 is 'a', 7 is 'h',
        // 28 is 'c'), so lost or swapped blocks are likely to show. The last index changed is
        // 299999, which leaves the closing "end" intact.
        for (std::size_t i = 0; i < payload.size(); i += 7)
            payload[i] = static_cast<char>('a' + i % 26);
        rig.Put("/f.bin", payload);
        options.CaFile = rig.CaFile;
        options.FollowRedirects = true;
    }
};

TEST_F(HttpTransfer, BodyArrivesWholeWithProgressAgainstItsLength) {
    const TResult r = Get(rig.Url("/f.bin"), options);
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Body, payload);
    ASSERT_FALSE(r.Progress.empty());
    EXPECT_EQ(r.Progress.back(), std::make_pair(static_cast<long long>(payload.size()), static_cast<long long>(payload.size())));
    // Strictly rising: the same byte count must not be reported twice.
    for (std::size_t i = 1; i < r.Progress.size(); ++i)
        EXPECT_LT(r.Progress[i - 1].first, r.Progress[i].first);
    // localhost has the same certificate
    EXPECT_EQ(Get("https://localhost:" + std::to_string(rig.Port) + "/f.bin", options).Error, "");
}

TEST_F(HttpTransfer, WithoutContentLengthTheLengthIsZero) {
    // Chunked encoding announces no length, so completion can be seen only from the byte count.
    rig.Route("/chunked", R"({"kind": "chunked", "file": "/f.bin"})");
    const TResult r = Get(rig.Url("/chunked"), options);
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Body, payload);
    ASSERT_FALSE(r.Progress.empty());
    EXPECT_EQ(r.Progress.back(), std::make_pair(static_cast<long long>(payload.size()), 0LL));
}

TEST_F(HttpTransfer, EachFailureSaysWhatHappenedAndHandsOnNoBody) {
    rig.Route("/missing", R"({"kind": "status", "status": 404})");
    rig.Route("/to-http", R"({"kind": "redirect", "location": "{http}/f.bin"})");
    rig.Route("/loop", R"({"kind": "redirect", "location": "/loop"})");
    rig.Route("/truncated", R"({"kind": "truncated", "file": "/f.bin"})");
    rig.Route("/moved", R"({"kind": "redirect", "location": "/f.bin"})");
    struct Case {
        const char* Name;
        std::string Url;
        bool Follow;
        std::string CaFile;
        // Only a part of the message, since some of the wording comes from the transfer library.
        std::string ErrorHas;
    };
    const std::string port = std::to_string(rig.Port);
    // Each row changes the address, the redirect switch or the CA file. An empty CaFile selects
    // the system's certificate store, and a given file is used instead of that store, not in
    // addition to it.
    const Case cases[] = {
        {"404", rig.Url("/missing"), true, rig.CaFile, "The server answered 404 Not Found for " + rig.Url("/missing")},
        {"no such file", rig.Url("/nope"), true, rig.CaFile, "404"},
        {"302 not followed", rig.Url("/moved"), false, rig.CaFile, "The server answered 302 Found"},
        {"redirect to http", rig.Url("/to-http"), true, rig.CaFile, "http"},
        {"redirect loop", rig.Url("/loop"), true, rig.CaFile, "Maximum (5) redirects followed"},
        {"truncated body", rig.Url("/truncated"), true, rig.CaFile, "transfer closed with"},
        {"wrong host name", "https://127.0.0.1:" + std::to_string(rig.WrongPort) + "/f.bin", true, rig.CaFile,
         "no alternative certificate subject name matches"},
        {"wrong host, localhost", "https://localhost:" + std::to_string(rig.WrongPort) + "/f.bin", true, rig.CaFile,
         "no alternative certificate subject name matches"},
        {"another CA", "https://127.0.0.1:" + std::to_string(rig.OtherPort) + "/f.bin", true, rig.CaFile,
         "certificate"},
        {"our CA file replaces the store", rig.Url("/f.bin"), true, rig.OtherCaFile, "certificate"},
        {"system store does not know the test CA", rig.Url("/f.bin"), true, "", "certificate"},
        {"plain http address", "http://127.0.0.1:" + std::to_string(rig.HttpPort) + "/f.bin", true, rig.CaFile, "http"},
        {"nobody listening", "https://127.0.0.1:1/f.bin", true, rig.CaFile, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy for each row, so one case's settings do not leak into the next.
        THttpOptions o = options;
        o.FollowRedirects = c.Follow;
        o.CaFile = c.CaFile;
        const TResult r = Get(c.Url, o);
        EXPECT_NE(r.Error.find(c.ErrorHas), std::string::npos) << r.Error;
        // A truncated answer starts out well, so part of the body may already have been handed on
        // when the failure is noticed.
        if (std::string(c.Name) != "truncated body") {
            EXPECT_EQ(r.Body, "");
        }
    }
    // the plain http listener never saw a request: the redirect to it was refused
    for (const std::string& line : rig.Requests()) {
        // Lines starting with "http " are requests to the plain listener; this covers the direct
        // http address as well as the redirect.
        EXPECT_NE(line.rfind("http ", 0), 0u) << line;
    }
}

TEST_F(HttpTransfer, RedirectsToHttpsAreFollowed) {
    rig.Route("/moved", R"({"kind": "redirect", "location": "/f.bin"})");
    // Two hops, an absolute address and then a relative one, well below the limit of 5.
    rig.Route("/moved-abs", R"({"kind": "redirect", "status": 301, "location": "{https}/moved"})");
    const TResult r = Get(rig.Url("/moved-abs"), options);
    ASSERT_EQ(r.Error, "");
    EXPECT_EQ(r.Body, payload);
}

TEST_F(HttpTransfer, BodyLimitAndTimeLimit) {
    THttpOptions o = options;
    o.MaxBodyBytes = 64 * 1024;
    o.TooLargeText = "too large";
    rig.Put("/big", std::string(64 * 1024 + 1, 'b'));
    rig.Put("/fits", std::string(64 * 1024, 'b'));
    rig.Route("/big-chunked", R"({"kind": "chunked", "file": "/big"})");
    EXPECT_EQ(Get(rig.Url("/big"), o).Error, "too large");
    EXPECT_EQ(Get(rig.Url("/big-chunked"), o).Error, "too large");
    EXPECT_EQ(Get(rig.Url("/fits"), o).Error, "");

    rig.Route("/stall", R"({"kind": "stall", "file": "/f.bin", "bytes": 10, "seconds": 20})");
    o.MaxBodyBytes = -1;
    o.TotalTimeoutSeconds = 1;
    const TResult r = Get(rig.Url("/stall"), o);
    EXPECT_NE(r.Error.find("timed out"), std::string::npos) << r.Error;   // not the stall's end
    o.TotalTimeoutSeconds = 0;
    o.LowSpeedSeconds = 1;  // below 1 byte/s for that long
    const TResult slow = Get(rig.Url("/stall"), o);
    EXPECT_NE(slow.Error.find("too slow"), std::string::npos) << slow.Error;
}

TEST_F(HttpTransfer, CancelEndsAStalledTransferAtOnce) {
    rig.Route("/stall", R"({"kind": "stall", "file": "/f.bin", "bytes": 1024, "seconds": 20})");
    // Cancelled from another thread once the stall has begun: the transfer
    // ends as cancelled, not with the stall's end (the server then closes the
    // connection, which would be "transfer closed with ... remaining").
    TCancel cancel;
    std::atomic<std::size_t> received{0};
    std::string body, error;
    std::thread t([&] {
        while (received.load() < 1024) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cancel.Cancel();
    });
    try {
        HttpGet(rig.Url("/stall"), options,
                [&](const char* d, std::size_t n) {
                    body.append(d, n);
                    received += n;
                },
                [](std::int64_t, std::int64_t) {}, &cancel);
    } catch (const Exception& e) {
        error = e.what();
    }
    received = 1024;   // the thread ends however the transfer ended
    t.join();
    EXPECT_EQ(error, "Download terminated by user");
    EXPECT_EQ(body.size(), 1024u);  // what came before stays delivered
}

TEST_F(HttpTransfer, CancelRefusesTheNextBlockButCountsIt) {
    rig.Route("/slow", R"({"kind": "slow", "file": "/f.bin", "chunk": 1000, "delay": 0.02})");
    TCancel cancel;
    TResult r;
    try {
        HttpGet(rig.Url("/slow"), options, [&](const char* d, std::size_t n) {
            r.Body.append(d, n);
            // Cancels from inside the writer. The block that reaches 3000 bytes is still kept; >=
            // is used because blocks need not arrive in the sizes the server sent.
            if (r.Body.size() >= 3000)
                cancel.Cancel();
        }, [&](std::int64_t done, std::int64_t length) { r.Progress.emplace_back(done, length); }, &cancel);
    } catch (const Exception& e) {
        r.Error = e.what();
    }
    EXPECT_EQ(r.Error, "Download terminated by user");
    EXPECT_LT(r.Body.size(), payload.size());
    // The last progress report has to agree with the bytes the writer really took.
    EXPECT_EQ(static_cast<std::size_t>(r.Progress.back().first), r.Body.size());
}

TEST_F(HttpTransfer, WriterFailureEndsTheTransferWithItsText) {
    // Stands for a full disk: the writer's own exception has to come out of HttpGet with its text
    // unchanged, not replaced by a transfer error.
    const auto write = [](const char*, std::size_t) { throw Exception("Cannot write /x: No space left on device"); };
    try {
        HttpGet(rig.Url("/f.bin"), options, write);
        // Reached only if HttpGet returns normally; FAIL records the failure and leaves the test.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot write /x: No space left on device");
    }
}

} // namespace
} // namespace qm::update
