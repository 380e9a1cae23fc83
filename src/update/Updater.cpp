#include "update/Updater.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "report/Errors.h"
#include "update/IniFile.h"

extern char** environ;

#ifndef QM_UPDATE_SERVER
#error "QM_UPDATE_SERVER must name the update server's base address"
#endif

namespace qm::update {

std::string BuiltInUpdateServer() { return QM_UPDATE_SERVER; }

TUpdateSettings& UpdateSettings() {
    static TUpdateSettings settings{BuiltInUpdateServer(), "", ""};
    return settings;
}

TUpdateState& UpdateState() {
    static TUpdateState state;
    return state;
}

void RunDownload(const TDownload& download, const TProgress& progress, TCancel& cancel) {
    HttpGet(download.Url, download.Options, download.Write, progress, &cancel);
}

namespace {

std::string ErrnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

// An open file descriptor, closed at scope end.
struct TFd {
    int Fd = -1;
    explicit TFd(int fd) : Fd(fd) {}
    ~TFd() { Close(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    void Close() {
        if (Fd >= 0)
            close(Fd);
        Fd = -1;
    }
    int Release() {
        const int fd = Fd;
        Fd = -1;
        return fd;
    }
};

void WriteAll(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Exception(ErrnoText("Cannot write " + path, errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Removes whatever stands at name (a file, a link, an empty folder) without
// following it; true when nothing stands there afterwards.
bool RemoveAt(int dir, const std::string& name) {
    if (unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    if (errno == EISDIR)
        return unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0;
    return false;
}

class TSha256 {
public:
    TSha256() : FCtx(EVP_MD_CTX_new()) {
        if (!FCtx || EVP_DigestInit_ex(FCtx, EVP_sha256(), nullptr) != 1)
            throw Exception("Cannot compute SHA-256 checksums");
    }
    ~TSha256() { EVP_MD_CTX_free(FCtx); }
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;
    void Update(const char* data, std::size_t size) {
        if (EVP_DigestUpdate(FCtx, data, size) != 1)
            throw Exception("Cannot compute SHA-256 checksums");
    }
    // 64 lowercase hexadecimal digits
    std::string Hex() {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(FCtx, md, &len) != 1)
            throw Exception("Cannot compute SHA-256 checksums");
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out;
        for (unsigned int i = 0; i < len; ++i) {
            out += kHex[md[i] >> 4];
            out += kHex[md[i] & 0xF];
        }
        return out;
    }

private:
    EVP_MD_CTX* FCtx;
};

} // namespace

TUpdater::TUpdater(TUpdateHost& host, const TUpdateSettings& settings, const TVersRec& ownVersion)
    : FHost(host), FSettings(settings), FOwnVersion(ownVersion), FState(UpdateState()),
      FPaths(TInstallPaths::For(settings.ProgramFile.empty() ? ThisProgramFile() : settings.ProgramFile)) {}

TUpdater::~TUpdater() {
    if (FUpdateDir >= 0)
        close(FUpdateDir);
}

TUpdateOutcome TUpdater::CheckForUpdates() {
    switch (FetchVersionInfo()) {
    case kCheckUpToDate:
        FHost.ShowMessage(kMsgUpToDate);
        return TUpdateOutcome::UpToDate;
    case kCheckNewer:
        break;
    case kCheckFetchFailed:
        FHost.ShowMessage(kMsgFetchFailed);
        return TUpdateOutcome::Failed;
    default:
        FHost.ShowMessage(kMsgUnexpected);
        return TUpdateOutcome::Failed;
    }
    // A copy the user may not change (a package under /usr) leaves the
    // update to the package manager; nothing is downloaded or written.
    if (access(FPaths.ProgramFolder.c_str(), W_OK | X_OK) != 0) {
        FHost.ShowMessage(NotWritableMessage(FState.NewVersion, FPaths.ProgramFolder));
        return TUpdateOutcome::Failed;
    }
    ShowNewVersionMessage();
    if (!DownloadNewSetup()) {
        FHost.ShowMessage(kMsgNoNewSetup);
        return TUpdateOutcome::Failed;
    }
    if (!CreateUpdateScript()) {
        // the program stays open: closing it would throw away the kept entries
        FHost.ShowMessage(kMsgScriptFailed);
        return TUpdateOutcome::Failed;
    }
    RunUpdateScript();
    FHost.CloseProgram();
    return TUpdateOutcome::Installing;
}

std::uint8_t TUpdater::FetchVersionInfo() {
    FState.OwnVersion = FOwnVersion;
    std::uint8_t result = kCheckUnexpected;
    FState.LocalManifestPath = TempFolder() + kManifestName;
    const std::string& path = FState.LocalManifestPath;

    // Whatever stands there goes, a link included, without being followed;
    // the file is then made anew, so nothing planted there is written through.
    if (!RemoveAt(AT_FDCWD, path))
        return result;
    TFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Fd < 0)
        throw Exception(ErrnoText("Cannot create " + path, errno));

    THttpOptions options;
    options.CaFile = FSettings.CaFile;
    options.FollowRedirects = false;
    options.TotalTimeoutSeconds = 30;
    options.MaxBodyBytes = kMaxManifestBytes;
    options.TooLargeText = "The version information from the server is larger than 64 KiB";
    std::string body;  // what is read below: the bytes received, not the file again
    result = kCheckFetchFailed;
    try {
        FHost.FetchManifest({FSettings.Server + kManifestPath, options, [&](const char* data, std::size_t size) {
                                 WriteAll(fd.Fd, data, size, path);
                                 body.append(data, size);
                             }});
        result = kCheckNewer;
    } catch (const std::exception& e) {
        FHost.ShowMessage(e.what());
    }
    struct stat st {};
    const bool present = fstat(fd.Fd, &st) == 0 && st.st_nlink > 0;
    fd.Close();
    if (result == kCheckFetchFailed && present) {
        unlink(path.c_str());
        return kCheckFetchFailed;
    }
    if (!present)
        return kCheckUnexpected;

    const TIniFile ini(body);
    FState.NewVersion = TVersRec{};
    FState.NewVersion.Major = ini.ReadInteger("VersInfo", "Major", 0);
    FState.NewVersion.Minor = ini.ReadInteger("VersInfo", "Minor", 0);
    FState.NewVersion.Revision = ini.ReadInteger("VersInfo", "Revision", 0);
    FState.NewVersion.Build = ini.ReadInteger("VersInfo", "Build", 0);
    FState.RemoteFileName = ini.ReadString("Linux", "FileName", "");
    FState.NewVersion.Checksum = ini.ReadString("Linux", "Checksum", "");
    FState.NewVersion.FileSize = ini.ReadInt64("Linux", "FileSize", 0);
    return IsNewerRelease(FState.OwnVersion, FState.NewVersion) ? kCheckNewer : kCheckUpToDate;
}

void TUpdater::ShowNewVersionMessage() { FHost.ShowMessage(NewVersionMessage(FState.OwnVersion, FState.NewVersion)); }

bool TUpdater::OpenUpdateFolder() {
    if (FUpdateDir >= 0) {
        close(FUpdateDir);
        FUpdateDir = -1;
    }
    const auto refuse = [&](const std::string& why) {
        FHost.ShowMessage("Cannot use the update folder \"" + FPaths.UpdateFolder + "\": " + why);
        return false;
    };
    TFd program(open(FPaths.ProgramFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (program.Fd < 0)
        return refuse(std::strerror(errno));
    if (mkdirat(program.Fd, "update", 0700) != 0 && errno != EEXIST)
        return refuse(std::strerror(errno));
    TFd dir(openat(program.Fd, "update", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.Fd < 0) {
        const int err = errno;
        struct stat st {};
        if (fstatat(program.Fd, "update", &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(st.st_mode))
                return refuse("it is a symbolic link, not a folder");
            if (!S_ISDIR(st.st_mode))
                return refuse("it is not a folder");
        }
        return refuse(std::strerror(err));
    }
    struct stat st {};
    if (fstat(dir.Fd, &st) != 0)
        return refuse(std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return refuse("it is not a folder");
    if (st.st_uid != geteuid())
        return refuse("it belongs to another user");
    FUpdateDir = dir.Release();
    return true;
}

bool TUpdater::DownloadNewSetup() {
    FLocalChecksum.clear();
    const std::string& name = FState.RemoteFileName;
    if (!IsUsableRemoteFileName(name)) {
        FHost.ShowMessage(kMsgBadRemoteName);
        return false;
    }
    FState.LocalSetupPath = FPaths.UpdateFolder + "/" + name;
    FHost.ShowMessage(kMsgLocalSetup + FState.LocalSetupPath);
    if (!OpenUpdateFolder())
        return false;
    // an archive or a part file of an earlier run goes (not reported by itself)
    RemoveAt(FUpdateDir, name);
    RemoveAt(FUpdateDir, name + ".part");

    DownloadArchive();

    struct stat st {};
    if (fstatat(FUpdateDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        FHost.ShowMessage(kMsgFileNotFound + FState.LocalSetupPath);
        return false;
    }
    const std::string& remote = FState.NewVersion.Checksum;
    if (remote.empty() || FLocalChecksum != remote) {
        FHost.ShowMessage(ChecksumMismatchMessage(remote, FLocalChecksum));
        return false;  // the archive stays in the update folder
    }
    return true;
}

// The archive is received as "<name>.part" and hashed while it is written;
// only a complete 200 body is renamed to the archive's name. A failure is
// shown here, and the caller then finds no archive.
void TUpdater::DownloadArchive() {
    const std::string& name = FState.RemoteFileName;
    const std::string part = name + ".part";
    const std::string partPath = FState.LocalSetupPath + ".part";
    TFd fd(openat(FUpdateDir, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    try {
        if (fd.Fd < 0)
            throw Exception(ErrnoText("Cannot create " + partPath, errno));
        TSha256 sha;
        TDownload download;
        download.Url = FSettings.Server + kArchivePath + PercentEncodePathSegment(name);
        download.Options.CaFile = FSettings.CaFile;
        download.Options.FollowRedirects = true;
        download.Write = [&](const char* data, std::size_t size) {
            WriteAll(fd.Fd, data, size, partPath);
            sha.Update(data, size);
        };
        FHost.DownloadFile(kDownloadCaption, download);
        if (close(fd.Release()) != 0)
            throw Exception(ErrnoText("Cannot write " + partPath, errno));
        if (renameat(FUpdateDir, part.c_str(), FUpdateDir, name.c_str()) != 0)
            throw Exception(ErrnoText("Cannot rename " + partPath, errno));
        FLocalChecksum = sha.Hex();
    } catch (const std::exception& e) {
        fd.Close();
        unlinkat(FUpdateDir, part.c_str(), 0);
        FHost.ShowMessage(e.what());
    } catch (...) {
        fd.Close();
        unlinkat(FUpdateDir, part.c_str(), 0);
        throw;
    }
}

bool TUpdater::CreateUpdateScript() {
    FState.ScriptPath = FPaths.UpdateFolder + "/" + kScriptName;
    if (FUpdateDir < 0 && !OpenUpdateFolder())
        return false;
    if (!RemoveAt(FUpdateDir, kScriptName))
        return false;
    TFd fd(openat(FUpdateDir, kScriptName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (fd.Fd < 0)
        throw Exception(ErrnoText("Cannot create " + FState.ScriptPath, errno));
    const std::string text = UpdateScriptText(FPaths, FState.LocalSetupPath);
    WriteAll(fd.Fd, text.data(), text.size(), FState.ScriptPath);
    fchmod(fd.Fd, 0755);  // rwxr-xr-x whatever the umask
    if (close(fd.Release()) != 0)
        throw Exception(ErrnoText("Cannot write " + FState.ScriptPath, errno));
    return true;
}

pid_t TUpdater::RunUpdateScript() {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t files;
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&files);
    // its own process group, so that a Ctrl+C meant for us does not reach it;
    // no blocked or caught signals carried over
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // standard input, output and error are shared; nothing else is passed on
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    std::string shell = "/bin/bash";
    std::string script = FState.ScriptPath;
    char* argv[] = {shell.data(), script.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, shell.c_str(), &files, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        throw Exception(ErrnoText("Cannot start " + shell, rc));
    return pid;
}

} // namespace qm::update
