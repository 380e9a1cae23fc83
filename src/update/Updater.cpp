#include "update/Updater.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "report/Errors.h"
#include "update/Files.h"
#include "update/IniFile.h"
#include "update/Install.h"
#include "update/Signature.h"

extern char** environ;

#ifndef QM_UPDATE_SERVER
#error "QM_UPDATE_SERVER must name the update server's base address"
#endif

namespace qm::update {

std::string BuiltInUpdateServer() { return QM_UPDATE_SERVER; }

TUpdateSettings& UpdateSettings() {
    static TUpdateSettings settings{BuiltInUpdateServer(), "", "", BuiltInUpdatePublicKey(), ""};
    return settings;
}

TUpdateState& UpdateState() {
    static TUpdateState state;
    return state;
}

void RunDownload(const TDownload& download, const TProgress& progress, TCancel& cancel) {
    HttpGet(download.Url, download.Options, download.Write, progress, &cancel);
}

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
    case kCheckNotSigned:
        FHost.ShowMessage(kMsgNotSigned);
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
    if (FHost.InstallsItself()) {
        // the program's file may be replaced while it runs: no script, no restart
        const TInstallResult r = InstallArchive(FPaths, FState.LocalSetupPath, FLocalChecksum);
        FHost.ShowMessage(r.Message);
        return r.Installed ? TUpdateOutcome::Installed : TUpdateOutcome::Failed;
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

namespace {

// An unnamed file in the folder of path (or, where the file system has no
// unnamed files, one of a temporary name), named path only once complete:
// an interrupted run leaves no partial file at path.
class TAtomicFile {
public:
    explicit TAtomicFile(const std::string& path) : FPath(path) {
        const std::string folder = FolderOf(path).empty() ? "." : FolderOf(path);
        Fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (Fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            FTemp = path + ".XXXXXX";
            Fd = mkostemp(FTemp.data(), O_CLOEXEC);  // mode 0600
            if (Fd < 0)
                FTemp.clear();
        }
        if (Fd < 0)
            throw Exception(ErrnoText("Cannot create " + path, errno));
    }
    ~TAtomicFile() {
        if (Fd >= 0)
            close(Fd);
        if (!FTemp.empty())
            unlink(FTemp.c_str());
    }
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Gives the whole file its name, replacing what stands there (a link is
    // replaced, not followed); false when that fails.
    bool Finish() {
        if (FTemp.empty() && !LinkUnnamed())
            return false;
        const bool closed = close(Fd) == 0;
        Fd = -1;
        if (!closed || rename(FTemp.c_str(), FPath.c_str()) != 0)
            return false;
        FTemp.clear();
        return true;
    }

    int Fd = -1;

private:
    std::string FPath;
    std::string FTemp;  // the file's temporary name, once it has one

    // The unnamed file gets a temporary name beside path.
    bool LinkUnnamed() {
        const std::string fdPath = "/proc/self/fd/" + std::to_string(Fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string temp = FPath + ".XXXXXX";
            const int probe = mkostemp(temp.data(), O_CLOEXEC);  // a name nobody uses
            if (probe < 0)
                return false;
            close(probe);
            unlink(temp.c_str());
            if (linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                FTemp = temp;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
};

} // namespace

std::uint8_t TUpdater::FetchVersionInfo() {
    FState.OwnVersion = FOwnVersion;
    FState.LocalManifestPath = TempFolder() + kManifestName;
    const std::string& path = FState.LocalManifestPath;

    // Whatever stands there goes, a link included, without being followed;
    // the new file takes the name only once it is whole (and, with a
    // publisher key, verified).
    if (!RemoveAt(AT_FDCWD, path))
        return kCheckUnexpected;
    TAtomicFile file(path);

    THttpOptions options;
    options.CaFile = FSettings.CaFile;
    options.FollowRedirects = false;
    options.TotalTimeoutSeconds = 30;
    options.MaxBodyBytes = kMaxManifestBytes;
    options.TooLargeText = "The version information from the server is larger than 64 KiB";
    std::string body;  // what is read below: the bytes received, not the file again
    try {
        FHost.FetchManifest({FSettings.Server + kManifestPath, options, [&](const char* data, std::size_t size) {
                                 WriteAll(file.Fd, data, size, path);
                                 body.append(data, size);
                             }});
    } catch (const std::exception& e) {
        FHost.ShowMessage(e.what());
        return kCheckFetchFailed;
    }
    if (!FSettings.PublicKey.empty()) {
        // the signature of these very bytes, or nothing of them is used
        std::string signature;
        THttpOptions sigOptions = options;
        sigOptions.MaxBodyBytes = 1024;
        sigOptions.TooLargeText = kMsgNotSigned;
        try {
            HttpGet(FSettings.Server + kManifestPath + kSignatureSuffix, sigOptions,
                    [&](const char* data, std::size_t size) { signature.append(data, size); });
        } catch (const std::exception&) {
            return kCheckNotSigned;
        }
        if (!VerifySignature(FSettings.PublicKey, body, signature))
            return kCheckNotSigned;
    }
    if (!file.Finish())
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
    std::string why;
    FUpdateDir = update::OpenUpdateFolder(FPaths, why);
    if (FUpdateDir < 0)
        FHost.ShowMessage("Cannot use the update folder \"" + FPaths.UpdateFolder + "\": " + why);
    return FUpdateDir >= 0;
}

bool TUpdater::DownloadNewSetup() {
    // A failed download leaves this empty, so a checksum from an earlier run is not compared by
    // mistake.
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
    // The results are ignored here: if a part file is still there, the exclusive create in
    // DownloadArchive fails and says so.
    RemoveAt(FUpdateDir, name + ".part");

    // DownloadArchive returns nothing; success is judged by the archive standing there as a
    // regular file, and a link does not count.
    DownloadArchive();

    struct stat st {};
    if (fstatat(FUpdateDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        FHost.ShowMessage(kMsgFileNotFound + FState.LocalSetupPath);
        return false;
    }
    const std::string& remote = FState.NewVersion.Checksum;
    // The comparison is exact, letter case included, and Hex writes lowercase, so the manifest has
    // to give lowercase digits. An empty checksum counts as a mismatch.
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
    // Made outside the try block so that both handlers can close it before they remove the part
    // file.
    TFd fd(openat(FUpdateDir, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    try {
        if (fd.Fd < 0)
            throw Exception(ErrnoText("Cannot create " + partPath, errno));
        TSha256 sha;
        TDownload download;
        download.Url = FSettings.Server + kArchivePath + PercentEncodePathSegment(name);
        download.Options.CaFile = FSettings.CaFile;
        download.Options.FollowRedirects = true;
        // The callback holds references to fd, sha and partPath, so DownloadFile must be done with
        // it before it returns.
        download.Write = [&](const char* data, std::size_t size) {
            WriteAll(fd.Fd, data, size, partPath);
            sha.Update(data, size);
        };
        FHost.DownloadFile(kDownloadCaption, download);
        // close can report a write error that came late, so its result is checked before the
        // rename. Release goes first, so that no handler closes the same number again.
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
    const std::string installer = FSettings.InstallerFile.empty() ? ThisProgramFile() : FSettings.InstallerFile;
    const std::string text = UpdateScriptText(FPaths, FState.LocalSetupPath, installer, FLocalChecksum);
    WriteAll(fd.Fd, text.data(), text.size(), FState.ScriptPath);
    fchmod(fd.Fd, 0755);  // rwxr-xr-x whatever the umask
    if (close(fd.Release()) != 0)
        throw Exception(ErrnoText("Cannot write " + FState.ScriptPath, errno));
    return true;
}

// Starts bash with the script as its argument and returns the process id without waiting for the
// script to end.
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
    // posix_spawn returns the error number instead of setting errno, so rc goes into the message;
    // the attributes and file actions are released before the throw.
    const int rc = posix_spawn(&pid, shell.c_str(), &files, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        throw Exception(ErrnoText("Cannot start " + shell, rc));
    return pid;
}

} // namespace qm::update
