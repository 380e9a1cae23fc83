// Shared by bench_update and bench_update_gui: one update download from the
// loopback server, timed, with the memory it took.
//   bench_update[_gui] download|cancel BASE CAFILE PROGRAM_FOLDER
// prints "seconds=<download time> growth_kb=<peak RSS during it - RSS before>"
// or, for cancel (the server stalls), "cancel_seconds=<Cancel to return>".
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "update/Updater.h"

namespace qm::bench {

using TClock = std::chrono::steady_clock;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
inline long StatusKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string want = std::string(field) + ":";
    while (std::getline(f, line))
        if (line.rfind(want, 0) == 0)
            return std::atol(line.c_str() + want.size());
    return -1;
}

inline double Seconds(TClock::time_point a, TClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct TArgs {
    bool Cancel = false;
    update::TUpdateSettings Settings;
};

inline bool ParseArgs(int argc, char** argv, TArgs& a) {
    if (argc != 5 || (std::strcmp(argv[1], "download") != 0 && std::strcmp(argv[1], "cancel") != 0)) {
        std::fprintf(stderr, "usage: %s download|cancel BASE CAFILE PROGRAM_FOLDER\n", argv[0]);
        return false;
    }
    a.Cancel = std::strcmp(argv[1], "cancel") == 0;
    a.Settings.Server = argv[2];
    a.Settings.CaFile = argv[3];
    a.Settings.ProgramFile = std::string(argv[4]) + "/quillmark";
    return true;
}

// Fetches the manifest, then runs and measures the archive's download.
// cancelStart (set by the host when it starts cancelling) and cancelDone
// (when the download has given up) give the cancel figure.
inline int Measure(update::TUpdateHost& host, const TArgs& a, const TClock::time_point& cancelStart,
                   const TClock::time_point& cancelDone) {
    update::TUpdater updater(host, a.Settings, TVersRec{});
    if (updater.FetchVersionInfo() != update::kCheckNewer) {
        std::fprintf(stderr, "the server offers no newer release\n");
        return 1;
    }
    const long before = StatusKb("VmRSS");
    const auto start = TClock::now();
    const bool ok = updater.DownloadNewSetup();
    const auto end = TClock::now();
    if (a.Cancel) {
        std::printf("cancel_seconds=%.3f\n", Seconds(cancelStart, cancelDone));
        return ok ? 1 : 0;
    }
    std::printf("seconds=%.4f growth_kb=%ld\n", Seconds(start, end), StatusKb("VmHWM") - before);
    return ok ? 0 : 1;
}

} // namespace qm::bench
