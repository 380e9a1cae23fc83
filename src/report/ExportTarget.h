// The safe writing of an export's target, which the PDF and PNG exports and
// the saved report share: a symbolic link followed, a device, a FIFO or an
// open file written in place (once the export is whole), a regular file
// written beside itself and renamed onto it, a write-protected one refused,
// the replaced file's mode, owner and group kept (ReportExport.h says what
// users see of it). Messages name the target ("Cannot write \"/x/y.pdf\":
// Permission denied"); failures throw EReportError.
#pragma once

#include <cairo.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

namespace qm {
class TfrxReportPage;
}

namespace qm::exporting {

// what: the target as messages show it, a quoted path or a name like "stdout".
std::string CannotWrite(const std::string& what, int err);
[[noreturn]] void ThrowErrno(const std::string& what, int err);
std::string Quoted(const std::string& path);

// "a/b/c" gives "a/b/", "c" gives "": the folder as a prefix for names in it.
std::string FolderOf(const std::string& path);
// "a/b" and "a/b/" give "a/b/", "" gives "": a folder as a prefix for names in it.
std::string FolderPrefix(const std::string& dir);
std::string BaseOf(const std::string& path);
bool IsDigits(const std::string& s, std::size_t from = 0, std::size_t to = std::string::npos);

// Creates a new, empty file in folder named after name, ".<name>.XXXXXX",
// and stores its path in temp. The name is shortened at a character boundary
// where the whole would pass the file name limit. Its mode is 0666 less the
// umask, as for any new file.
int CreateTemp(const std::string& folder, const std::string& name, std::string& temp, const std::string& what);

// Writes all of data, or sets err.
bool WriteAll(int fd, const unsigned char* data, std::size_t length, int& err);

// Gathers cairo's output, which comes in small pieces, into large writes to
// one descriptor, and keeps the first error.
class TFdWriter {
public:
    void Attach(int fd) { FFd = fd; }
    int Error() const { return FError; }

    static cairo_status_t WriteFunc(void* closure, const unsigned char* data, unsigned int length) {
        return static_cast<TFdWriter*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }
    bool Write(const unsigned char* data, std::size_t length) {
        if (FError) return false;
        if (FBuffer.size() + length > kBufferSize && !Flush()) return false;
        if (length >= kBufferSize) return WriteOut(data, length);
        FBuffer.insert(FBuffer.end(), data, data + length);
        return true;
    }
    bool Flush() {
        if (FError) return false;
        const bool ok = WriteOut(FBuffer.data(), FBuffer.size());
        FBuffer.clear();
        return ok;
    }
    // Nothing more goes out: an export given up half-way writes no end
    // that would make what it wrote look whole.
    void Abandon() {
        if (!FError) FError = ECANCELED;
        FBuffer.clear();
    }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    bool WriteOut(const unsigned char* data, std::size_t length) { return WriteAll(FFd, data, length, FError); }
    std::vector<unsigned char> FBuffer;
    int FFd = -1;
    int FError = 0;
};

// A file is replaced only where the user may write it: one that is not
// theirs to write (read-only, another user's) is refused with the system's
// reason, as cp or the shell's > refuse it, though the folder would let a
// new file take its name.
void CheckMayWrite(const std::string& path, const std::string& what);

// The new file of a replaced one keeps its owner and group where this
// process may give them (root may: another user's file stays theirs); a
// user who may not, owns the new file, as with any file they write.
void KeepOwner(int fd, uid_t uid, gid_t gid);

// The folder's entries made durable; a file system that cannot sync a
// folder loses nothing by it.
void SyncFolder(int dirFd);

// The file an export writes. A regular file, or a new one, is written
// beside its target and renamed onto it by Commit; until then the target is
// untouched and a failure removes the partial file. A device, a FIFO or an
// open file (stdout) cannot be written beside: the export waits in a spool
// file and goes out whole at Commit, so that one given up half-way leaves
// nothing there either.
class TExportFile {
public:
    explicit TExportFile(const std::string& target);
    // An open descriptor, left open; a terminal only where allowed.
    TExportFile(int fd, std::string name, bool terminal = false);
    ~TExportFile();
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;

    TFdWriter& Writer() { return FWriter; }

    // The writer reported a failure of its own.
    [[noreturn]] void Fail(const std::string& why);

    // With replace false a file that took the target's name in the meantime
    // is kept, and false returned (the name is then to be chosen again).
    bool Commit(bool replace = true);

private:
    void AttachWriter();
    void RefuseTerminal();
    void Close();

    std::string FWhat;   // the target as messages name it
    std::string FPath;   // the file written in the end
    std::string FTemp;   // the partial file, until it is renamed onto FPath
    mode_t FMode = 0;
    uid_t FUid = 0;
    gid_t FGid = 0;
    bool FReplace = false;
    int FFd = -1;
    bool FOwnFd = true;
    int FSpool = -1;     // where an export to FFd waits until Commit
    TFdWriter FWriter;
};

// A page with a usable paper size (finite, more than 0), else "Page 3 has
// no usable paper size."; index is the page's, 0-based.
void CheckPaper(const TfrxReportPage& page, std::size_t index);

} // namespace qm::exporting
