// Helpers for the printing tests: the private CUPS server started by
// tests/fixtures/cups-rig.sh, its output files, pdfinfo and a P-touch raster
// decoder.
#pragma once

#include "support/PdfInfo.h"
#include "support/TestPages.h"
#include "report/ReportModel.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qm::test {

inline std::string RigDir() {
    const char* d = std::getenv("RIG_DIR");
    return d && *d ? d : "/tmp/quillmark-cups-test/run";
}
inline std::string RigSocket() { return RigDir() + "/cups.sock"; }
inline std::string EmptyRigSocket() { return RigDir() + "/empty/cups.sock"; }       // no queue
inline std::string NoDefaultRigSocket() { return RigDir() + "/nodefault/cups.sock"; } // no default queue
inline std::string QueueOut(const std::string& queue, int job) {
    return RigDir() + "/out/" + queue + "/" + std::to_string(job) + ".out";
}

// Points the CUPS client library at a server for the scope's lifetime.
class TUseServer {
public:
    explicit TUseServer(const std::string& server) {
        const char* old = std::getenv("CUPS_SERVER");
        FHad = old != nullptr;
        if (old) FOld = old;
        ::setenv("CUPS_SERVER", server.c_str(), 1);
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        cupsSetServer(nullptr);   // the library caches the server: read the environment again
    }
    ~TUseServer() {
        if (FHad) ::setenv("CUPS_SERVER", FOld.c_str(), 1); else ::unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
private:
    bool FHad = false;
    std::string FOld;
};

// Waits until the job has finished and its output file is there; returns the
// file's path. The limit (four minutes) only keeps a hung filter from hanging
// the run: a loaded machine's filters may be slow, never that slow.
inline std::string WaitForJob(const std::string& queue, int id) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    while (std::chrono::steady_clock::now() < deadline) {
        cups_job_t* jobs = nullptr;
        int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i)
            if (jobs[i].id == id) state = jobs[i].state;
        cupsFreeJobs(n, jobs);
        if (state >= IPP_JSTATE_CANCELED) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(state, IPP_JSTATE_COMPLETED) << "job " << queue << "-" << id;
    std::string path = QueueOut(queue, id);
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return path;
}

inline std::set<std::string> OutFiles(const std::string& queue) {
    std::set<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(RigDir() + "/out/" + queue, ec))
        if (e.path().extension() == ".out") files.insert(e.path().string());
    return files;
}

// Returns once no job of the server in use is pending or printing, so that a
// job an earlier test sent cannot land in the output folders later. The
// limit only guards against a hung filter.
inline void WaitUntilNoJobIsActive() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    int n = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        cups_job_t* jobs = nullptr;
        n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n, jobs);
        if (n <= 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << n << " jobs still active";
}

// Every output file of every queue.
inline std::set<std::string> AllOutFiles() {
    std::set<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(RigDir() + "/out", ec))
        if (e.path().extension() == ".out") files.insert(e.path().string());
    return files;
}

// The output files before a test prints, once every earlier job has ended:
// what the test sends is then all that can come.
inline std::set<std::string> SettledOutFiles(const std::string& queue) {
    WaitUntilNoJobIsActive();
    return OutFiles(queue);
}
inline std::set<std::string> SettledAllOutFiles() {
    WaitUntilNoJobIsActive();
    return AllOutFiles();
}

// One printed label of a P-touch raster stream.
struct TPtouchPage {
    int TapeMm = 0;          // the tape width byte of its print information command
    long DeclaredLines = 0;  // the raster line count that command declares
    long Lines = 0;          // raster lines actually sent
    int Mode = -1;           // ESC i M: 0x40 = cut after the label
    int Extended = -1;       // ESC i K: 0x08 = feed the label out (no chain printing), 0x04 = half cut
    int CutEvery = -1;       // ESC i A: cut after every N labels (-1: not sent)
    // Where ink falls: raster lines run along the tape, pins across it.
    long FirstInkLine = -1, LastInkLine = -1;
    int FirstInkPin = -1, LastInkPin = -1;
    std::vector<std::string> Raster;   // every line's pin bytes, trailing blank bytes left off

    void AddLine(const std::string& bits) {
        Raster.push_back(bits.substr(0, bits.find_last_not_of('\0') + 1));
        for (std::size_t b = 0; b < bits.size(); ++b) {
            const unsigned v = static_cast<unsigned char>(bits[b]);
            for (int k = 0; k < 8; ++k)
                if (v & (0x80u >> k)) {
                    const int pin = static_cast<int>(b * 8) + k;
                    if (FirstInkLine < 0) FirstInkLine = Lines;
                    LastInkLine = Lines;
                    if (FirstInkPin < 0 || pin < FirstInkPin) FirstInkPin = pin;
                    if (pin > LastInkPin) LastInkPin = pin;
                }
        }
        ++Lines;
    }
};

// One PackBits-compressed raster line.
inline std::string UnpackBits(const std::string& in) {
    std::string out;
    for (std::size_t j = 0; j < in.size();) {
        const int n = static_cast<signed char>(in[j]);
        if (n >= 0) {
            out += in.substr(j + 1, static_cast<std::size_t>(n) + 1);
            j += 2 + static_cast<std::size_t>(n);
        } else {
            if (j + 1 < in.size()) out.append(static_cast<std::size_t>(1 - n), in[j + 1]);
            j += 2;
        }
    }
    return out;
}

// Decodes the command stream rastertoptch writes (ESC @, ESC i ..., M, raster
// lines G/g/Z, page ends FF and SUB). Fails the test on bytes it does not know.
inline std::vector<TPtouchPage> DecodePtouch(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<TPtouchPage> pages;
    TPtouchPage cur;
    auto at = [&](std::size_t i) -> unsigned { return i < d.size() ? static_cast<unsigned char>(d[i]) : 0u; };
    std::size_t i = 0;
    while (i < d.size() && at(i) == 0) ++i;
    while (i < d.size()) {
        unsigned b = at(i);
        if (b == 0x1b && at(i + 1) == 0x40) { i += 2; continue; }
        if (b == 0x1b && at(i + 1) == 0x69) {
            unsigned c = at(i + 2);
            if (c == 0x7a) {
                cur.TapeMm = static_cast<int>(at(i + 5));
                cur.DeclaredLines = static_cast<long>(at(i + 7) | at(i + 8) << 8 | at(i + 9) << 16 | at(i + 10) << 24);
                i += 13;
            } else if (c == 0x4d) { cur.Mode = static_cast<int>(at(i + 3)); i += 4; }
            else if (c == 0x4b) { cur.Extended = static_cast<int>(at(i + 3)); i += 4; }
            else if (c == 0x41) { cur.CutEvery = static_cast<int>(at(i + 3)); i += 4; }
            else if (c == 0x61 || c == 0x44 || c == 0x52) i += 4;
            else if (c == 0x64) i += 5;
            else if (c == 0x53) i += 3;
            else { ADD_FAILURE() << path << ": unknown ESC i " << std::hex << c << " at " << std::dec << i; break; }
            continue;
        }
        if (b == 0x4d) { i += 2; continue; }
        if (b == 0x5a) { cur.AddLine(""); ++i; continue; }
        if (b == 0x47) {
            const std::size_t n = at(i + 1) | at(i + 2) << 8;
            cur.AddLine(UnpackBits(d.substr(std::min(i + 3, d.size()), n)));
            i += 3 + n;
            continue;
        }
        if (b == 0x67) {
            const std::size_t n = at(i + 2);
            cur.AddLine(d.substr(std::min(i + 3, d.size()), n));
            i += 3 + n;
            continue;
        }
        if (b == 0x0c || b == 0x1a) {
            pages.push_back(cur);
            TPtouchPage next;
            next.Mode = cur.Mode; next.Extended = cur.Extended; next.TapeMm = cur.TapeMm; next.CutEvery = cur.CutEvery;
            cur = next;
            ++i;
            continue;
        }
        ADD_FAILURE() << path << ": unknown byte " << std::hex << b << " at " << std::dec << i;
        break;
    }
    return pages;
}

// The labels of several jobs of a queue, in job order.
inline std::vector<TPtouchPage> DecodePtouchJobs(const std::string& queue, const std::vector<int>& ids) {
    std::vector<TPtouchPage> pages;
    for (int id : ids)
        for (const TPtouchPage& p : DecodePtouch(WaitForJob(queue, id))) pages.push_back(p);
    return pages;
}

} // namespace qm::test
