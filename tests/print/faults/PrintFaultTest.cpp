// quillmark-batch --print against print servers that misbehave: small
// hostile listeners on loopback (silent, dripping bytes, an IPP server that
// takes the job and then fails) and a private cupsd that is frozen or
// killed. Every run ends within 35 s with a message that says what
// happened, and the ids of jobs that went out whole are on stdout.
#include "support/PdfInfo.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>

using namespace qm::test;
using namespace std::chrono_literals;

namespace {

// ---------------------------------------------------------------- IPP answers
std::string Be16(unsigned v) { return {static_cast<char>(v >> 8 & 0xff), static_cast<char>(v & 0xff)}; }
// Sends the high half first: 77 becomes 00 00 00 4d.
std::string Be32(std::uint32_t v) { return Be16(v >> 16) + Be16(v & 0xffff); }
// Builds one IPP attribute: a type tag, then name and value, each behind its own two-byte length.
// Attr(0x23, "printer-state", Be32(3)) gives 23, 00 0d, the 13 letters of the name, 00 04 and 00
// 00 00 03.
std::string Attr(unsigned char tag, const std::string& name, const std::string& value) {
    return std::string(1, static_cast<char>(tag)) + Be16(static_cast<unsigned>(name.size())) + name +
           Be16(static_cast<unsigned>(value.size())) + value;
}

// The texts in kSent and kCases spell this number out, so all of them must change together.
constexpr int kFakeJob = 77;

// What a small IPP printer "qm-fake" answers to one request.
std::string IppAnswer(unsigned op, std::uint32_t requestId) {
    std::string body = "\x02\x00" + Be16(0) + Be32(requestId) + "\x01" + Attr(0x47, "attributes-charset", "utf-8") +
                       Attr(0x48, "attributes-natural-language", "en");
    // 0x04 opens the group of printer attributes. State 3 is idle in IPP; together with
    // accepting-jobs it gives a client no reason to hold its job back.
    const std::string printer = "\x04" + Attr(0x42, "printer-name", "qm-fake") +
                                Attr(0x45, "printer-uri-supported", "ipp://localhost/printers/qm-fake") +
                                Attr(0x23, "printer-state", Be32(3)) +
                                Attr(0x22, "printer-is-accepting-jobs", "\x01");
    // Only the queries about printers get the printer group: the default printer, the list of
    // printers and the attributes of one printer.
    if (op == 0x4001 || op == 0x4002 || op == 0x000b) body += printer;
    // Create-Job alone is told a job id. Send-Document, 0x0006, gets neither group, just the
    // charset and language attributes.
    if (op == 0x0005)
        body += "\x02" + Attr(0x21, "job-id", Be32(kFakeJob)) +
                Attr(0x45, "job-uri", "ipp://localhost/jobs/" + std::to_string(kFakeJob)) +
                Attr(0x23, "job-state", Be32(3));
    body += "\x03";
    // The length is taken once the body is complete and counts its zero bytes too; a client waits
    // for exactly that many bytes.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// ---------------------------------------------------------------- hostile listeners
enum class TBehaviour {
    Silent,            // listens, never accepts, never answers
    Drip,              // answers one byte at a time
    FailAfterJob,      // a printer that takes the job and its whole document, then closes the connection
    SilentAfterJob,    // ... then never answers
    Printer,           // ... and answers (to show that the fake printer itself works)
};

// A listener on loopback whose single thread, Run, accepts, reads and answers for all its clients.
// Silent starts no thread: the kernel still completes connections into the listen backlog, so a
// client gets through and then waits for an answer.
class THostileServer {
public:
    THostileServer(TBehaviour b, std::chrono::milliseconds drip) : FBehaviour(b), FDrip(drip) {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so the kernel picks a free one and getsockname reads it back. Test
        // runs side by side therefore do not collide over a fixed number.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FListen, 16) != 0 ||
            ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        FPort = ntohs(a.sin_port);
        // Started last, when the socket and port that Run and Address use are set.
        if (b != TBehaviour::Silent) FThread = std::thread([this] { Run(); });
    }
    ~THostileServer() {
        // Run sees the flag after a poll of at most 20 ms. The join has to come before the
        // closing, because Run uses the sockets and the map without a lock.
        FStop = true;
        if (FThread.joinable()) FThread.join();
        for (auto& [fd, c] : FClients) ::close(fd);
        ::close(FListen);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }

private:
    // What is known of one connection: the bytes received but not yet consumed, how many bytes
    // were dripped to it, whether the current request had its 100 Continue, and whether it is no
    // longer answered.
    struct TClient {
        std::string In;
        std::size_t Dripped = 0;
        bool Continued = false;
        bool Quiet = false;
    };

    void Run() {
        // Drip sends this same answer whatever was asked. It is longer than 250 bytes, and at one
        // byte per 200 ms a client has only about 150 of them after 30 s, so the answer is still
        // incomplete at its timeout.
        const std::string canned = IppAnswer(0x4001, 1);
        auto lastDrip = std::chrono::steady_clock::now();
        while (!FStop) {
            // Rebuilt on each round, with the listening socket at index 0 and the clients after
            // it. The loop below walks this copy and not FClients, so Serve and Drop may erase
            // entries meanwhile.
            std::vector<pollfd> fds{{FListen, POLLIN, 0}};
            for (auto& [fd, c] : FClients) fds.push_back({fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 20);
            if (fds[0].revents & POLLIN) {
                const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
                // A fresh record, since the kernel reuses descriptor numbers. The new client is
                // polled from the next round on.
                if (fd >= 0) FClients[fd] = {};
            }
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buf[65536];
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0) { Drop(fds[i].fd); continue; }
                // Drip reads requests and throws them away; its bytes go out by the clock alone.
                if (FBehaviour != TBehaviour::Drip) Serve(fds[i].fd, std::string(buf, static_cast<std::size_t>(n)));
            }
            // One clock serves all clients: when the interval is over, each gets its next byte,
            // and zero bytes once the canned answer is used up.
            if (FBehaviour == TBehaviour::Drip && std::chrono::steady_clock::now() - lastDrip >= FDrip) {
                lastDrip = std::chrono::steady_clock::now();
                for (auto it = FClients.begin(); it != FClients.end();) {
                    TClient& c = it->second;
                    const char byte = c.Dripped < canned.size() ? canned[c.Dripped] : '\0';
                    ++c.Dripped;
                    // MSG_NOSIGNAL turns a write to a client that has gone into an error;
                    // otherwise SIGPIPE would end the test program.
                    if (::send(it->first, &byte, 1, MSG_NOSIGNAL) != 1) {
                        ::close(it->first);
                        it = FClients.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
        }
    }

    // Closes and forgets together: an entry left behind would be polled again and closed a second
    // time by the destructor, perhaps when its number belongs to another socket.
    void Drop(int fd) {
        ::close(fd);
        FClients.erase(fd);
    }

    void Send(int fd, const std::string& s) { ::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

    // Gathers an HTTP request (fixed length or chunked) and answers it.
    void Serve(int fd, const std::string& data) {
        // This reference dies when Drop erases the entry, so Serve must return straight after
        // calling it.
        TClient& c = FClients[fd];
        if (c.Quiet) return;
        c.In += data;
        // One read may hold part of a request or several. An incomplete one returns with In
        // untouched and is parsed again from its start when more bytes come; a complete one is cut
        // off and the loop looks for the next.
        for (;;) {
            const std::size_t head = c.In.find("\r\n\r\n");
            if (head == std::string::npos) return;
            const std::string headers = c.In.substr(0, head);
            // A client that asks for this holds its body back until it is told to go on. The
            // headers are parsed anew with each piece of data, so the flag keeps the reply to one
            // per request.
            if (!c.Continued && headers.find("100-continue") != std::string::npos) {
                Send(fd, "HTTP/1.1 100 Continue\r\n\r\n");
                c.Continued = true;
            }
            std::string body;
            std::size_t end = head + 4;
            // Each chunk is a hexadecimal size, CRLF, the data, CRLF. For
            // "5\r\nhello\r\n0\r\n\r\n" the first round takes five bytes and moves end on by 10;
            // the second reads size 0, moves it to 15 and stops.
            if (headers.find("chunked") != std::string::npos) {
                for (;;) {
                    const std::size_t eol = c.In.find("\r\n", end);
                    if (eol == std::string::npos) return;
                    const std::size_t size = std::stoul(c.In.substr(end, eol - end), nullptr, 16);
                    if (c.In.size() < eol + 2 + size + 2) return;
                    body += c.In.substr(eol + 2, size);
                    end = eol + 2 + size + 2;
                    if (size == 0) break;
                }
            } else {
                const std::size_t at = headers.find("Content-Length: ");
                // 16 is the length of "Content-Length: ". A request without that header counts as
                // having no body.
                const std::size_t length = at == std::string::npos ? 0 : std::stoul(headers.substr(at + 16));
                if (c.In.size() < end + length) return;
                body = c.In.substr(end, length);
                end += length;
            }
            c.In.erase(0, end);
            c.Continued = false;
            // An IPP request starts with eight bytes: version, operation and request id, two, two
            // and four long. Anything shorter has no operation to answer.
            if (body.size() < 8) return;
            const unsigned op = static_cast<unsigned char>(body[2]) << 8 | static_cast<unsigned char>(body[3]);
            // The first byte is widened before the shift: as a plain int, a value of 0x80 or more
            // would be shifted into the sign bit. The id goes back in the answer, which is how a
            // client matches the two.
            const std::uint32_t id = static_cast<std::uint32_t>(static_cast<unsigned char>(body[4])) << 24 |
                                     static_cast<unsigned char>(body[5]) << 16 |
                                     static_cast<unsigned char>(body[6]) << 8 | static_cast<unsigned char>(body[7]);
            // Send-Document is reached only when its body has arrived whole, so the fault strikes
            // after the job is created and its document delivered.
            if (op == 0x0006 && FBehaviour == TBehaviour::FailAfterJob) { Drop(fd); return; }
            // The connection stays open and later data on it is dropped, so the client sees
            // neither an answer nor an end.
            if (op == 0x0006 && FBehaviour == TBehaviour::SilentAfterJob) { c.Quiet = true; return; }
            Send(fd, IppAnswer(op, id));
        }
    }

    TBehaviour FBehaviour;
    std::chrono::milliseconds FDrip;
    int FListen = -1;
    int FPort = 0;
    // Belongs to Run's thread while that runs; the destructor touches it only after the join.
    std::map<int, TClient> FClients;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// ---------------------------------------------------------------- a private cupsd to freeze or kill
// A throw-away server of the test rig with one queue; ended by the test.
class TSpareCupsd {
public:
    // RIG_DIR must be set, as there is no fallback here. The directory has to be the one that the
    // script makes for the same name.
    explicit TSpareCupsd(const std::string& name) : FDir(std::string(std::getenv("RIG_DIR")) + "/spare-" + name) {
        int status = -1;
        const std::string out = RunCommand(std::string(QM_FIXTURES) + "/cups-rig.sh spare " + name + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        std::ifstream f(FDir + "/cupsd.pid");
        f >> FPid;
        EXPECT_GT(FPid, 0) << out;
    }
    ~TSpareCupsd() { Kill(); }
    std::string Socket() const { return FDir + "/cups.sock"; }
    // SIGSTOP is delivered on its own time: wait until the process really
    // stands still, so the request below meets a frozen server.
    void Freeze() const {
        // An unread pid file leaves FPid at 0 or below, and kill with 0 or -1 would signal a whole
        // group of processes, the test's own among them.
        if (FPid <= 0) return;
        ::kill(FPid, SIGSTOP);
        // 12000 waits of 10 ms give the process at least two minutes.
        for (int i = 0; i < 12000 && !Stopped(); ++i) std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(Stopped()) << "cupsd " << FPid << " did not stop";
    }
    // Returns once the process is gone (or a zombie, its sockets closed).
    void Kill() {
        if (FPid <= 0) return;
        ::kill(FPid, SIGKILL);
        for (int i = 0; i < 12000 && !Gone(); ++i) std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(Gone()) << "cupsd " << FPid << " did not end";
        // Makes a second call do nothing, such as the destructor's after a test has killed the
        // server itself.
        FPid = -1;
    }
    // Returns once a client waits in the frozen server's queue of connections.
    void WaitForAClient() const {
        for (int i = 0; i < 12000 && PendingClients() == 0; ++i) std::this_thread::sleep_for(10ms);
        EXPECT_GT(PendingClients(), 0) << "no client came to " << Socket();
    }

private:
    // The state letter follows the command name, which stands in parentheses and may itself hold
    // spaces or a ')'; hence the search from the right. In "4242 (cupsd) T 1" the last ')' is at
    // 11 and the letter at 13. A missing process gives '\0'.
    char State() const {
        std::ifstream stat("/proc/" + std::to_string(FPid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '\0';
    }
    bool Gone() const { const char s = State(); return s == '\0' || s == 'Z' || s == 'X'; }
    // Connections not yet taken by the listening socket (ss's Recv-Q).
    int PendingClients() const {
        // The third column for a listening socket is the number of connections waiting to be
        // accepted: "u_str LISTEN 1 128" gives 1. No line at all counts as none waiting.
        int status = -1;
        const std::string out = RunCommand("ss -xlnH src '" + Socket() + "' 2>/dev/null", &status);
        std::istringstream lines(out);
        std::string netid, state;
        int queued = 0;
        if (lines >> netid >> state >> queued) return queued;
        return 0;
    }
    bool Stopped() const {
        std::ifstream stat("/proc/" + std::to_string(FPid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
    }
    std::string FDir;
    pid_t FPid = -1;
};

// ---------------------------------------------------------------- the cases
enum class TFault {
    SilentListener, SlowDrip, FastDrip, FrozenCupsd, CupsdKilledMidRequest, CupsdKilledBefore,
    LostAfterTheJobWasSent, SilentAfterTheJobWasSent, FakePrinterWorks,
};

struct TFaultCase {
    TFault Fault;
    const char* Name;
    int Exit;
    std::string Message;   // on stderr
    std::string Ids;       // on stdout
};
// GoogleTest finds this by the argument's type and shows the case's name instead of the raw bytes
// of the struct.
void PrintTo(const TFaultCase& c, std::ostream* os) { *os << c.Name; }

// Both texts stop just where the server's address begins, which the test relies on when it checks
// what follows them. They must stay above kCases, which copies them during start-up.
const std::string kTimeout = "The print server did not answer within 30 s (CUPS at ";
const std::string kLost = "The connection to the print server was lost (CUPS at ";
const std::string kSent = "1 job had already been sent (job 77): check the printer's queue before printing again.";

// Each name also becomes part of the test's name and of the error file's name, and in lower case
// the spare server's name, so it must be unique and made of letters and digits.
const TFaultCase kCases[] = {
    {TFault::SilentListener, "SilentListener", 1, kTimeout, ""},
    {TFault::SlowDrip, "OneBytePer5s", 1, kTimeout, ""},
    {TFault::FastDrip, "OneBytePer200ms", 1, kTimeout, ""},
    {TFault::FrozenCupsd, "FrozenCupsd", 1, kTimeout, ""},
    {TFault::CupsdKilledMidRequest, "CupsdKilledWhileAsked", 1, kLost, ""},
    {TFault::CupsdKilledBefore, "CupsdKilledBefore", 1, "Cannot reach the print server (CUPS) at ", ""},
    {TFault::LostAfterTheJobWasSent, "LostAfterTheJobWasSent", 1, kLost, "77\n"},
    {TFault::SilentAfterTheJobWasSent, "SilentAfterTheJobWasSent", 1, kTimeout, "77\n"},
    {TFault::FakePrinterWorks, "FakePrinterWorks", 0, "", "77\n"},
};

class PrintFault : public ::testing::TestWithParam<TFaultCase> {};

TEST_P(PrintFault, EndsInBoundedTimeSayingWhatHappened) {
    const TFaultCase& c = GetParam();
    std::unique_ptr<THostileServer> listener;
    std::unique_ptr<TSpareCupsd> cupsd;
    std::string server;
    switch (c.Fault) {
    case TFault::SilentListener: listener = std::make_unique<THostileServer>(TBehaviour::Silent, 0ms); break;
    case TFault::SlowDrip: listener = std::make_unique<THostileServer>(TBehaviour::Drip, 5000ms); break;
    case TFault::FastDrip: listener = std::make_unique<THostileServer>(TBehaviour::Drip, 200ms); break;
    case TFault::LostAfterTheJobWasSent: listener = std::make_unique<THostileServer>(TBehaviour::FailAfterJob, 0ms); break;
    case TFault::SilentAfterTheJobWasSent:
        listener = std::make_unique<THostileServer>(TBehaviour::SilentAfterJob, 0ms);
        break;
    case TFault::FakePrinterWorks: listener = std::make_unique<THostileServer>(TBehaviour::Printer, 0ms); break;
    case TFault::FrozenCupsd:
    case TFault::CupsdKilledMidRequest:
    case TFault::CupsdKilledBefore: {
        std::string name = c.Name;
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        cupsd = std::make_unique<TSpareCupsd>(name);
        // The server that is to die during the request is frozen first as well: it then cannot
        // answer before the kill.
        if (c.Fault == TFault::CupsdKilledBefore) cupsd->Kill();
        else cupsd->Freeze();
        server = cupsd->Socket();
        break;
    }
    }
    if (listener) server = listener->Address();

    // Standard error goes to a file of its own, so that standard output can be compared exactly
    // with the expected job ids.
    const std::string err = std::string(std::getenv("RIG_DIR")) + "/fault-" + c.Name + ".err";
    const std::string cmd = "env CUPS_SERVER='" + server + "' " + QM_BATCH_EXE +
                            " simple --size 9mm --print 'CBG-KBTX 0001' 'ODF 3' 2>'" + err + "'";
    int status = -1;
    // The launch policy matters: a deferred call would start only at get(), and WaitForAClient
    // below would wait for a program that is not running. The lambda writes status, which may be
    // read only after get().
    std::future<std::string> run = std::async(std::launch::async, [&] { return RunCommand(cmd, &status); });
    if (c.Fault == TFault::CupsdKilledMidRequest) {
        cupsd->WaitForAClient();   // the program is connected and waits for the frozen server
        cupsd->Kill();
    }
    // However the server misbehaves, the program ends by itself (the test's
    // own time limit is the guard) and says what happened.
    const std::string out = run.get();
    std::ifstream f(err);
    const std::string message((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

    ASSERT_TRUE(WIFEXITED(status)) << message;
    EXPECT_EQ(WEXITSTATUS(status), c.Exit) << message;
    EXPECT_EQ(out, c.Ids) << message;
    if (c.Message.empty()) {
        EXPECT_EQ(message, "");
    } else {
        EXPECT_NE(message.find(c.Message), std::string::npos) << message;
        // The address must follow the message directly, so the program names the very server it
        // was given.
        EXPECT_EQ(message.find(server), message.find(c.Message) + c.Message.size()) << message;
    }
    // A run that fails after a job has gone out must also warn of it, lest the user print the same
    // labels twice.
    if (!c.Ids.empty() && c.Exit != 0) {
        EXPECT_NE(message.find(kSent), std::string::npos) << message;
    }
    // These are the system's texts for error numbers 0 and ENOENT; neither would tell the user
    // what went wrong with the server.
    EXPECT_EQ(message.find("Success"), std::string::npos) << message;
    EXPECT_EQ(message.find("No such file"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Servers, PrintFault, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TFaultCase>& i) { return std::string(i.param.Name); });

} // namespace
