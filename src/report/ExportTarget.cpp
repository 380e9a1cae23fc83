// The safe writing of an export's target (see ExportTarget.h).
#include "report/ExportTarget.h"

#include "report/Errors.h"
#include "report/ReportModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::exporting {

std::string CannotWrite(const std::string& what, int err) { return "Cannot write " + what + ": " + std::strerror(err); }
[[noreturn]] void ThrowErrno(const std::string& what, int err) { throw EReportError(CannotWrite(what, err)); }
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string FolderPrefix(const std::string& dir) { return dir.empty() || dir.back() == '/' ? dir : dir + "/"; }
std::string BaseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
bool IsDigits(const std::string& s, std::size_t from, std::size_t to) {
    to = std::min(to, s.size());
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

int CreateTemp(const std::string& folder, const std::string& name, std::string& temp, const std::string& what) {
    constexpr std::size_t kRoom = NAME_MAX - 1 - 7;   // "." before, ".XXXXXX" after
    std::string base = name;
    if (base.size() > kRoom) {
        std::size_t cut = kRoom;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = ".";
        for (int i = 0; i < 6; ++i) suffix += kChars[random() % (sizeof kChars - 1)];
        std::string name = folder + "." + base + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            temp = std::move(name);
            return fd;
        }
        if (errno != EEXIST) ThrowErrno(what, errno);
    }
    ThrowErrno(what, EEXIST);
}

bool WriteAll(int fd, const unsigned char* data, std::size_t length, int& err) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

void CheckMayWrite(const std::string& path, const std::string& what) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) ThrowErrno(what, errno);
    ::close(fd);
}

void KeepOwner(int fd, uid_t uid, gid_t gid) {
    if (uid == geteuid() && gid == getegid()) return;
    if (fchown(fd, uid, gid) != 0 && fchown(fd, static_cast<uid_t>(-1), gid) != 0) {
        // Neither: the new file stays this user's.
    }
}

void SyncFolder(int dirFd) {
    if (dirFd >= 0) fsync(dirFd);
}

namespace {

// What a target name leads to once its symbolic links are followed.
struct TTarget {
    enum TKind { kNew, kReplace, kInPlace, kDescriptor } Kind;
    std::string Path;       // the file itself
    mode_t Mode = 0;        // kReplace: the old file's mode
    int Fd = -1;            // kDescriptor: this process's descriptor the name stands for
    bool Truncate = false;  // kInPlace: a regular file reached through /proc
    uid_t Uid = 0;          // kReplace: the old file's owner and group
    gid_t Gid = 0;
};

TTarget ResolveTarget(const std::string& target) {
    const std::string what = Quoted(target);
    std::string p = target;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0) {
            // A missing folder is reported when the file is created in it.
            if (errno == ENOENT) return {TTarget::kNew, p};
            ThrowErrno(what, errno);
        }
        if (S_ISDIR(st.st_mode)) ThrowErrno(what, EISDIR);
        if (S_ISREG(st.st_mode)) {
            CheckMayWrite(p, what);
            return {TTarget::kReplace, p, st.st_mode, -1, false, st.st_uid, st.st_gid};
        }
        if (!S_ISLNK(st.st_mode)) return {TTarget::kInPlace, p};
        if (hops == 40) ThrowErrno(what, ELOOP);

        struct stat real;
        const bool exists = ::stat(p.c_str(), &real) == 0;
        if (exists && S_ISDIR(real.st_mode)) ThrowErrno(what, EISDIR);
        const std::string folder = FolderOf(p);
        if (exists) {
            // A link in /proc stands for an open file, not for a path
            // (/dev/stdout and /dev/fd/N lead there): written in place.
            char* canon = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
            const std::string dir = canon ? canon : "";
            std::free(canon);
            if (dir == "/proc" || dir.starts_with("/proc/")) {
                const std::string base = BaseOf(p);
                if (dir == "/proc/" + std::to_string(getpid()) + "/fd" && IsDigits(base) && base.size() < 9)
                    return {TTarget::kDescriptor, p, 0, std::stoi(base)};
                return {TTarget::kInPlace, p, 0, -1, S_ISREG(real.st_mode)};
            }
        }
        char buf[PATH_MAX];
        const ssize_t n = readlink(p.c_str(), buf, sizeof buf);
        if (n < 0) ThrowErrno(what, errno);
        if (n == 0 || static_cast<std::size_t>(n) >= sizeof buf) ThrowErrno(what, ENAMETOOLONG);
        const std::string link(buf, static_cast<std::size_t>(n));
        const std::string next = link[0] == '/' ? link : folder + link;
        if (exists) {
            // Where the link's text is not the way to the file the system
            // finds, it is no name to replace.
            struct stat there;
            if (::stat(next.c_str(), &there) != 0 || there.st_dev != real.st_dev || there.st_ino != real.st_ino)
                return {TTarget::kInPlace, p, 0, -1, S_ISREG(real.st_mode)};
        }
        p = next;
    }
}

// A file of this process's own in the temporary folder, gone once closed:
// where an export waits that goes to a pipe, a device or stdout.
int CreateSpool(const std::string& what) {
    const char* env = std::getenv("TMPDIR");
    const std::string dir = env && *env ? env : "/tmp";
    int fd = ::open(dir.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        std::string name = dir + "/quillmark-XXXXXX";
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) unlink(name.c_str());
    }
    if (fd < 0)
        throw EReportError("Cannot write " + what + ": cannot make a temporary file in " + Quoted(dir) + ": " +
                           std::strerror(errno));
    return fd;
}

// Copies the whole of spool to fd; 0 or the error.
int CopySpool(int spool, int fd) {
    std::vector<unsigned char> buf(1 << 18);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(spool, buf.data(), buf.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        int err = 0;
        if (!WriteAll(fd, buf.data(), static_cast<std::size_t>(n), err)) return err;
        at += n;
    }
}

} // namespace

TExportFile::TExportFile(const std::string& target) : FWhat(Quoted(target)) {
    const TTarget t = ResolveTarget(target);
    FPath = t.Path;
    switch (t.Kind) {
    case TTarget::kNew:
    case TTarget::kReplace:
        FReplace = t.Kind == TTarget::kReplace;
        FMode = t.Mode;
        FUid = t.Uid;
        FGid = t.Gid;
        FFd = CreateTemp(FolderOf(FPath), BaseOf(FPath), FTemp, FWhat);
        break;
    case TTarget::kInPlace:
        FFd = ::open(FPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (t.Truncate ? O_TRUNC : 0));
        if (FFd < 0) ThrowErrno(FWhat, errno);
        break;
    case TTarget::kDescriptor:
        FFd = t.Fd;
        FOwnFd = false;
        break;
    }
    RefuseTerminal();
    AttachWriter();
}

TExportFile::TExportFile(int fd, std::string name, bool terminal) : FWhat(std::move(name)), FFd(fd), FOwnFd(false) {
    if (!terminal) RefuseTerminal();
    AttachWriter();
}

TExportFile::~TExportFile() {
    if (FFd >= 0 && FOwnFd) ::close(FFd);
    if (FSpool >= 0) ::close(FSpool);
    if (!FTemp.empty()) unlink(FTemp.c_str());
}

void TExportFile::Fail(const std::string& why) {
    if (FWriter.Error()) ThrowErrno(FWhat, FWriter.Error());
    throw EReportError("Cannot write " + FWhat + ": " + why);
}

bool TExportFile::Commit(bool replace) {
    if (!FWriter.Flush()) Fail("");
    if (FSpool >= 0) {
        if (const int err = CopySpool(FSpool, FFd)) ThrowErrno(FWhat, err);
        ::close(FSpool);
        FSpool = -1;
    }
    if (FTemp.empty()) {
        // Pipes and most devices cannot be synced (EINVAL); that loses nothing.
        if (fsync(FFd) != 0 && errno != EINVAL && errno != EROFS) ThrowErrno(FWhat, errno);
        Close();
        return true;
    }
    // Only the permission bits carry over: a set-user-ID, set-group-ID or
    // sticky bit of the old file would be a surprise on a new one.
    if (FReplace) KeepOwner(FFd, FUid, FGid);
    if ((FReplace && fchmod(FFd, FMode & 0777) != 0) || fsync(FFd) != 0) ThrowErrno(FWhat, errno);
    Close();
    if (replace) {
        if (rename(FTemp.c_str(), FPath.c_str()) != 0) ThrowErrno(FWhat, errno);
    } else if (renameat2(AT_FDCWD, FTemp.c_str(), AT_FDCWD, FPath.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        // A file system without that kind of rename: a link fails as
        // well when the name is taken.
        if (errno != EINVAL && errno != ENOSYS) ThrowErrno(FWhat, errno);
        if (link(FTemp.c_str(), FPath.c_str()) != 0) {
            if (errno == EEXIST) return false;
            ThrowErrno(FWhat, errno);
        }
        unlink(FTemp.c_str());
    }
    FTemp.clear();
    const std::string folder = FolderOf(FPath);
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    SyncFolder(dirFd);
    if (dirFd >= 0) ::close(dirFd);
    return true;
}

void TExportFile::AttachWriter() {
    if (FTemp.empty()) {
        try {
            FSpool = CreateSpool(FWhat);
        } catch (...) {
            if (FOwnFd) ::close(FFd);
            throw;
        }
    }
    FWriter.Attach(FSpool >= 0 ? FSpool : FFd);
}

// A PDF's bytes on a terminal would be taken for control sequences.
void TExportFile::RefuseTerminal() {
    if (!FTemp.empty() || !isatty(FFd)) return;
    if (FOwnFd) ::close(FFd);
    FFd = -1;
    throw EReportError("Cannot write " + FWhat + ": it is a terminal.");
}

void TExportFile::Close() {
    const int fd = FFd;
    FFd = -1;
    if (FOwnFd && ::close(fd) != 0) ThrowErrno(FWhat, errno);
}

void CheckPaper(const TfrxReportPage& page, std::size_t index) {
    if (!(std::isfinite(page.PaperWidth) && std::isfinite(page.PaperHeight) && page.PaperWidth > 0 &&
          page.PaperHeight > 0))
        throw EReportError("Page " + std::to_string(index + 1) + " has no usable paper size.");
}

} // namespace qm::exporting
