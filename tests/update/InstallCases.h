// The install's cases, shared by the install script's test and the one of
// `quillmark --check-for-updates`: what a release holds and what stands in
// the program folder beforehand, and whether the new program must end up in
// place. Each case's name tells the fault it once had.
#pragma once

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/HttpsRig.h"

namespace qm::test {

enum class TInstallFault {
    None,                    // a good release
    WildcardName,            // FileName=*.7z beside an unverified z-stale.7z in update/
    FolderPlantedAtOld,      // a folder stands at update/quillmark.old, and an old staging folder beside it
    FolderAtTheProgramsName, // the archive holds a folder "quillmark/"
    LinkAtTheProgramsName,   // the archive holds "quillmark" as a symbolic link
    CorruptArchive,
    ArchiveWithoutTheProgram,  // the program renamed in the archive
    FileOverAFolder,         // the archive's "lib" is a file, the program folder's a folder
    No7za,
    DiskFull,                // 7za writes part of the program, then gives up
};

struct TInstallCase {
    const char* Name;
    TInstallFault Fault;
    bool Installs;       // the new program ends up in place
    const char* Reason;  // part of the failure's message ("" when it installs)
};

inline void PrintTo(const TInstallCase& c, std::ostream* os) { *os << c.Name; }

inline const TInstallCase kInstallCases[] = {
    {"GoodRelease", TInstallFault::None, true, ""},
    {"WildcardNameBesideAStaleArchive", TInstallFault::WildcardName, true, ""},
    {"FolderPlantedAtTheOldName", TInstallFault::FolderPlantedAtOld, true, ""},
    {"FolderAtTheProgramsName", TInstallFault::FolderAtTheProgramsName, false,
     "The archive holds \"quillmark\" as a folder, not as the program file"},
    {"LinkAtTheProgramsName", TInstallFault::LinkAtTheProgramsName, false,
     "The archive holds \"quillmark\" as a symbolic link, not as the program file"},
    {"CorruptArchive", TInstallFault::CorruptArchive, false, "7za could not unpack the archive (exit status 2)"},
    {"ArchiveWithoutTheProgram", TInstallFault::ArchiveWithoutTheProgram, false,
     "The archive does not hold the program \"quillmark\""},
    {"FileOverAFolder", TInstallFault::FileOverAFolder, false, "The archive's \"lib\" is a file, but \""},
    {"No7za", TInstallFault::No7za, false, "Cannot start 7za: No such file or directory"},
    {"DiskFullHalfWay", TInstallFault::DiskFull, false, "7za could not unpack the archive (exit status 2)"},
};

// A release as published, and what was planted for it.
struct TRelease {
    std::string Archive;
    std::string FileName = "quillmark 1.0.99.7z";
    std::string Bin;  // a folder to be the search path, "" to keep the search path
};

// Sets up the case around a program folder (the program in it already):
// plants what the case needs and returns the release to publish. newProgram
// is the program the release holds.
inline TRelease PrepareInstallCase(TInstallFault fault, const std::string& folder, const std::string& scratch,
                                   const std::string& newProgram) {
    namespace fs = std::filesystem;
    TRelease r;
    const std::vector<std::pair<std::string, std::string>> good = {
        {"quillmark", newProgram}, {"notes.txt", "release notes"}, {"doc/readme", "read me"}};
    r.Archive = Make7z(good);
    // an old release's file and folder, to be replaced and merged
    WriteAll(folder + "/notes.txt", "old notes");
    WriteAll(folder + "/doc/old", "old doc");
    WriteAll(folder + "/lib/a", "old lib");
    const auto tools = [&](std::vector<const char*> names) {
        r.Bin = scratch + "/bin";
        fs::create_directories(r.Bin);
        for (const char* tool : names)
            fs::create_symlink(std::string("/bin/") + tool, r.Bin + "/" + tool);
    };
    switch (fault) {
    case TInstallFault::None:
        break;
    case TInstallFault::WildcardName:
        r.FileName = "*.7z";
        WriteAll(folder + "/update/z-stale.7z", Make7z({{"quillmark", "#!/bin/bash\necho stale\n"}}));
        chmod((folder + "/update").c_str(), 0700);
        break;
    case TInstallFault::FolderPlantedAtOld:
        WriteAll(folder + "/update/quillmark.old/inside", "planted");
        WriteAll(folder + "/update/stage.Ab12Cd/files/quillmark", "left by an install that did not end");
        chmod((folder + "/update").c_str(), 0700);
        break;
    case TInstallFault::FolderAtTheProgramsName:
        r.Archive = Make7z({{"quillmark/quillmark", newProgram}, {"notes.txt", "release notes"}});
        break;
    case TInstallFault::LinkAtTheProgramsName: {
        const TTempDir work("qm-7z");
        WriteAll(work / "new", newProgram);
        WriteAll(work / "notes.txt", "release notes");
        if (Shell("cd " + Sq(work.Str()) + " && ln -s new quillmark && 7za a -t7z -snl -bso0 -bsp0 out.7z quillmark "
                  "notes.txt >/dev/null") != 0)
            throw std::runtime_error("7za failed");
        r.Archive = ReadAll(work / "out.7z");
        break;
    }
    case TInstallFault::CorruptArchive:
        r.Archive = r.Archive.substr(0, r.Archive.size() / 2);
        break;
    case TInstallFault::ArchiveWithoutTheProgram:
        r.Archive = Make7z({{"quillmark-1.0.99", newProgram}, {"notes.txt", "release notes"}});
        break;
    case TInstallFault::FileOverAFolder:
        r.Archive = Make7z({{"quillmark", newProgram}, {"notes.txt", "release notes"}, {"lib", "a file now"}});
        break;
    case TInstallFault::No7za:
        tools({"sleep"});
        break;
    case TInstallFault::DiskFull:
        tools({"sleep"});
        WriteAll(r.Bin + "/7za", "#!/bin/bash\nmkdir -p files && printf '#!/bin/bash\\necho half' >files/quillmark\n"
                                 "echo 'ERROR: No space left on device' >&2\nexit 2\n");
        chmod((r.Bin + "/7za").c_str(), 0755);
        break;
    }
    return r;
}

// Every path below folder but the update folder, with its kind and content.
inline std::map<std::string, std::string> FolderListing(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), folder).string();
        if (rel == "update") {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st {};
        lstat(it->path().c_str(), &st);
        out[rel] = std::to_string(st.st_mode) + (S_ISREG(st.st_mode) ? ":" + ReadAll(it->path().string()) : "");
    }
    return out;
}

// Watches the program's path while an install runs, two ways: the folder's
// inotify events (the name can leave its folder only by an unlink or a
// rename away, each of which is an event; a rename over it is not), and a
// thread that looks at the path with lstat(2) as often as it can.
class TPathWatch {
public:
    explicit TPathWatch(const std::string& path) : FPath(path) {
        FInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        FName = std::filesystem::path(path).filename().string();
        inotify_add_watch(FInotify, std::filesystem::path(path).parent_path().c_str(),
                          IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE);
        FThread = std::thread([this] {
            struct stat st {};
            while (!FStop.load()) {
                ++Looks;
                if (lstat(FPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                    ++Absent;
            }
        });
    }
    ~TPathWatch() { Stop(); }
    TPathWatch(const TPathWatch&) = delete;
    TPathWatch& operator=(const TPathWatch&) = delete;

    // Ends the watch; the events that took the name away.
    std::vector<std::string> Stop() {
        if (FThread.joinable()) {
            FStop = true;
            FThread.join();
        }
        std::vector<std::string> gone;
        if (FInotify < 0)
            return gone;
        alignas(inotify_event) char buf[65536];
        ssize_t n;
        while ((n = read(FInotify, buf, sizeof buf)) > 0) {
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len && FName == e->name && (e->mask & (IN_DELETE | IN_MOVED_FROM)))
                    gone.push_back(e->mask & IN_DELETE ? "deleted" : "renamed away");
                p += sizeof(inotify_event) + e->len;
            }
        }
        close(FInotify);
        FInotify = -1;
        FGone = gone;
        return gone;
    }
    std::vector<std::string> Gone() const { return FGone; }

    long long Looks = 0;   // how often the thread looked
    long long Absent = 0;  // how often no program file stood there

private:
    std::string FPath, FName;
    int FInotify = -1;
    std::atomic<bool> FStop{false};
    std::thread FThread;
    std::vector<std::string> FGone;
};

} // namespace qm::test
