#include "update/Install.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "update/Files.h"

extern char** environ;

namespace qm::update {

namespace {

namespace fs = std::filesystem;

// The names inside the staging folder: fixed, so that 7za is never handed
// a name with a wildcard in it.
constexpr const char* kStagedArchive = "release.7z";
constexpr const char* kStagedFiles = "files";
constexpr const char* kStagedBackups = "old";

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool Lstat(const std::string& path, struct stat& st) { return lstat(path.c_str(), &st) == 0; }

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISREG(mode))
        return "a file";
    return "a special file";
}

// The staging folder, removed with everything in it when this goes.
class TStage {
public:
    explicit TStage(const std::string& updateFolder) {
        std::string tmpl = updateFolder + "/stage.XXXXXX";
        if (mkdtemp(tmpl.data()))  // mode 0700
            Path = tmpl;
        else
            Error = errno;
    }
    ~TStage() {
        if (!Path.empty()) {
            std::error_code ec;
            fs::remove_all(Path, ec);  // links inside are removed, not followed
        }
    }
    TStage(const TStage&) = delete;
    TStage& operator=(const TStage&) = delete;
    std::string operator/(const std::string& name) const { return Path + "/" + name; }
    std::string Path;
    int Error = 0;
};

// Unpacks the staged archive into the staging folder's "files" with 7za
// (from the search path, run in the staging folder); "" or the failure.
std::string Unpack(const TStage& stage) {
    int pipefd[2];
    if (pipe2(pipefd, O_CLOEXEC) != 0)
        return ErrnoText("Cannot start 7za", errno);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addchdir_np(&files, stage.Path.c_str());
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&files, pipefd[1], 2);
    // -spd: no wildcards in names; "--": no switches after it
    std::vector<std::string> args = {"7za", "x", "-y", "-bd", "-spd", std::string("-o") + kStagedFiles, "--",
                                     kStagedArchive};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // 7za gets the default signal dispositions and mask, not the install's blocked ones
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "7za", &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    close(pipefd[1]);
    if (rc != 0) {
        close(pipefd[0]);
        return ErrnoText("Cannot start 7za", rc);
    }
    std::string output;
    char buf[4096];
    while (true) {
        const ssize_t n = read(pipefd[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buf, static_cast<std::size_t>(n));
        if (output.size() > 65536)
            output.erase(0, output.size() - 65536);
    }
    close(pipefd[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    // 7za's first line that names an error says best what went wrong
    std::string said;
    for (std::size_t start = 0; start < output.size();) {
        std::size_t nl = output.find('\n', start);
        if (nl == std::string::npos)
            nl = output.size();
        std::string line = output.substr(start, nl - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.rfind("ERROR", 0) == 0) {
            said = line;
            break;
        }
        start = nl + 1;
    }
    std::string text = "7za could not unpack the archive (";
    text += WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : std::string("killed");
    text += ")";
    if (!said.empty())
        text += ": " + said;
    return text;
}

// One move of an unpacked entry into the program folder.
struct TMove {
    std::string From, To;
    bool Replaces = false;  // To holds a file of the old release
    std::string Backup;     // a hard link to that file while the install runs
};

// The moves that put the tree at from into the folder to (ending in "/") as
// 7za would unpack it there: folders merged, files and links replaced; a
// file where a folder stands or the other way round is a conflict.
bool PlanMoves(const std::string& from, const std::string& to, const std::string& rel, std::vector<TMove>& out,
               std::string& why) {
    std::error_code ec;
    std::vector<std::string> names;  // in order, so that an install always goes the same way
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec))
        names.push_back(e.path().filename().string());
    if (ec) {
        why = "Cannot read the unpacked files: " + ec.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string src = from + "/" + name, dst = to + name, shown = rel + name;
        struct stat s {}, d {};
        if (!Lstat(src, s)) {
            why = ErrnoText("Cannot read the unpacked " + Quoted(shown), errno);
            return false;
        }
        if (!Lstat(dst, d)) {
            if (errno != ENOENT) {
                why = ErrnoText("Cannot read " + Quoted(dst), errno);
                return false;
            }
            out.push_back({src, dst, false, ""});
        } else if (S_ISDIR(s.st_mode) && S_ISDIR(d.st_mode)) {
            if (!PlanMoves(src, dst + "/", shown + "/", out, why))
                return false;
        } else if (!S_ISDIR(s.st_mode) && !S_ISDIR(d.st_mode)) {
            out.push_back({src, dst, true, ""});
        } else {
            why = "The archive's " + Quoted(shown) + " is " + KindOf(s.st_mode) + ", but " + Quoted(dst) + " is " +
                  KindOf(d.st_mode);
            return false;
        }
    }
    return true;
}

// Undoes the moves done so far, the last first.
void UndoMoves(std::vector<TMove>& done) {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        if (!it->Backup.empty())
            rename(it->Backup.c_str(), it->To.c_str());  // the old file back, in one step
        else
            rename(it->To.c_str(), it->From.c_str());
    }
    done.clear();
}

void SyncFolder(const std::string& path) {
    TFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Fd >= 0)
        fsync(fd.Fd);
}

TInstallResult Fail(const std::string& why) { return {false, why + "\r\n" + kScriptFailedLine}; }

// Ctrl+C, a hang-up or a polite kill waits until the install is over, so
// that it never stops half way (it takes moments).
class TSignalsHeld {
public:
    TSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            sigaddset(&held, sig);
        pthread_sigmask(SIG_BLOCK, &held, &FOld);
    }
    ~TSignalsHeld() { pthread_sigmask(SIG_SETMASK, &FOld, nullptr); }
    TSignalsHeld(const TSignalsHeld&) = delete;
    TSignalsHeld& operator=(const TSignalsHeld&) = delete;

private:
    sigset_t FOld;
};

// Staging folders of an install that did not end (the machine went down).
void RemoveStaleStages(const std::string& updateFolder) {
    std::error_code ec;
    std::vector<fs::path> stale;
    for (const fs::directory_entry& e : fs::directory_iterator(updateFolder, ec))
        if (e.path().filename().string().rfind("stage.", 0) == 0 && e.is_directory(ec) && !e.is_symlink(ec))
            stale.push_back(e.path());
    for (const fs::path& p : stale)
        fs::remove_all(p, ec);
}

} // namespace

int OpenUpdateFolder(const TInstallPaths& paths, std::string& why) {
    TFd program(open(paths.ProgramFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (program.Fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (mkdirat(program.Fd, "update", 0700) != 0 && errno != EEXIST) {
        why = std::strerror(errno);
        return -1;
    }
    TFd dir(openat(program.Fd, "update", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.Fd < 0) {
        const int err = errno;
        struct stat st {};
        if (fstatat(program.Fd, "update", &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode)) {
                why = "it is a symbolic link, not a folder";
                return -1;
            }
            if (!S_ISDIR(st.st_mode)) {
                why = "it is not a folder";
                return -1;
            }
        }
        why = std::strerror(err);
        return -1;
    }
    struct stat st {};
    if (fstat(dir.Fd, &st) != 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "it is not a folder";
        return -1;
    }
    if (st.st_uid != geteuid()) {
        why = "it belongs to another user";
        return -1;
    }
    return dir.Release();
}

TInstallResult InstallArchive(const TInstallPaths& paths, const std::string& archivePath, const std::string& checksum) {
    try {
        const TSignalsHeld held;
        std::string why;
        TFd updateDir(OpenUpdateFolder(paths, why));
        if (updateDir.Fd < 0)
            return Fail("Cannot use the update folder " + Quoted(paths.UpdateFolder) + ": " + why);
        RemoveStaleStages(paths.UpdateFolder);
        TStage stage(paths.UpdateFolder);
        if (stage.Path.empty())
            return Fail(ErrnoText("Cannot make a staging folder in " + Quoted(paths.UpdateFolder), stage.Error));

        // 1. the archive under its fixed name, checked again where it now lies
        const std::string staged = stage / kStagedArchive;
        if (rename(archivePath.c_str(), staged.c_str()) != 0)
            return Fail(ErrnoText("Cannot move the archive " + Quoted(archivePath), errno));
        const std::string local = FileSha256(staged);
        if (checksum.empty() || local != checksum)
            return Fail(ChecksumMismatchMessage(checksum, local));

        // 2. unpacked in the staging folder
        if (const std::string failed = Unpack(stage); !failed.empty())
            return Fail(failed);
        const std::string unpacked = stage / kStagedFiles;
        const std::string name = NameOf(paths.ProgramFile);
        const std::string newProgram = unpacked + "/" + name;
        struct stat st {};
        if (!Lstat(newProgram, st))
            return Fail("The archive does not hold the program " + Quoted(name));
        if (!S_ISREG(st.st_mode))
            return Fail("The archive holds " + Quoted(name) + " as " + KindOf(st.st_mode) + ", not as the program file");
        if (Lstat(unpacked + "/update", st))
            return Fail("The archive holds " + Quoted("update") + ", the name of the update folder");

        // 3. what goes where, all checked before anything is moved
        std::vector<TMove> moves;
        {
            std::vector<TMove> all;
            if (!PlanMoves(unpacked, paths.ProgramFolder, "", all, why))
                return Fail(why);
            for (TMove& m : all)
                if (m.From != newProgram)
                    moves.push_back(std::move(m));
        }
        struct stat old {};
        const bool haveOld = Lstat(paths.ProgramFile, old);
        if (haveOld && S_ISDIR(old.st_mode))
            return Fail(Quoted(paths.ProgramFile) + " is a folder, not the program");
        // the new program gets mode 775 and its bytes reach the disk before it takes the path
        {
            TFd fd(open(newProgram.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (fd.Fd < 0 || fchmod(fd.Fd, 0775) != 0 || fsync(fd.Fd) != 0)
                return Fail(ErrnoText("Cannot prepare the new program", errno));
        }

        // 4. the other files; each replaced one is kept until the end
        const std::string backups = stage / kStagedBackups;
        if (mkdir(backups.c_str(), 0700) != 0)
            return Fail(ErrnoText("Cannot make a folder in the staging folder", errno));
        std::vector<TMove> done;
        int count = 0;
        for (TMove& m : moves) {
            if (m.Replaces) {
                m.Backup = backups + "/" + std::to_string(count++);
                if (link(m.To.c_str(), m.Backup.c_str()) != 0) {
                    const int err = errno;
                    UndoMoves(done);
                    return Fail(ErrnoText("Cannot keep " + Quoted(m.To) + " while the update runs", err));
                }
            }
            if (rename(m.From.c_str(), m.To.c_str()) != 0) {
                const int err = errno;
                UndoMoves(done);
                return Fail(ErrnoText("Cannot move the new " + Quoted(m.To) + " into place", err));
            }
            done.push_back(m);
        }

        // 5. the old program kept as update/<name>.old, then the new one in one rename
        std::error_code ec;
        fs::remove_all(paths.OldProgram, ec);  // whatever stood there, links not followed
        if (haveOld && link(paths.ProgramFile.c_str(), paths.OldProgram.c_str()) != 0 &&
            !fs::copy_file(paths.ProgramFile, paths.OldProgram, fs::copy_options::overwrite_existing, ec)) {
            UndoMoves(done);
            return Fail("Cannot keep the old program as " + Quoted(paths.OldProgram));
        }
        if (rename(newProgram.c_str(), paths.ProgramFile.c_str()) != 0) {
            const int err = errno;
            UndoMoves(done);
            fs::remove(paths.OldProgram, ec);
            return Fail(ErrnoText("Cannot put the new program in place", err));
        }
        SyncFolder(paths.ProgramFolder);
        fs::remove(paths.OldProgram, ec);
        return {true, kMsgInstalled + paths.ProgramFile};
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

int RunInstallCommand(const std::vector<std::string>& args) {
    if (args.size() != 3 || args[0].empty() || args[0].front() != '/') {
        std::fputs("quillmark: --install-update needs PROGRAM (a full path), ARCHIVE and SHA256\n", stderr);
        return 2;
    }
    const TInstallResult r = InstallArchive(TInstallPaths::For(args[0]), args[1], args[2]);
    std::printf("%s\n", WithLineFeeds(r.Message).c_str());
    std::fflush(stdout);
    return r.Installed ? 0 : 1;
}

} // namespace qm::update
