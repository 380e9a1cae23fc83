// The PNG export: one 8-bit grey PNG per page, compressed by a pool of
// workers while the pages are drawn on the caller's thread, a page too large
// to draw at once drawn and written in bands; the files moved into their
// folder all together, or none of them; TPngStream.
#include "report/ReportExport.h"

#include "report/Errors.h"
#include "report/ExportTarget.h"
#include "report/PageRender.h"
#include "report/ReportModel.h"
#include "report/WorkCount.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace qm {

using namespace exporting;

namespace {

// ---------------------------------------------------------------- PNG encoding

void PngWriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}
void PngWriteFd(png_structp png, png_bytep data, png_size_t length) {
    if (!static_cast<TFdWriter*>(png_get_io_ptr(png))->Write(data, length)) png_error(png, "write error");
}
void PngFlushData(png_structp) {}
[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
    *static_cast<const char**>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void PngWarn(png_structp, png_const_charp) {}

// One row of drawn pixels (CAIRO_FORMAT_RGB24) as 8-bit grey: Rec. 601 luma
// in 8.8 fixed point, exact for grey; most of a label is white paper.
void GrayRow(const unsigned char* pixels, int width, png_byte* row) {
    const auto* px = reinterpret_cast<const std::uint32_t*>(pixels);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = px[x] & 0xffffff;
        row[x] = p == 0xffffff ? 255
                               : static_cast<png_byte>(((p >> 16) * 77 + ((p >> 8) & 0xff) * 150 + (p & 0xff) * 29 + 128) >> 8);
    }
}

// One PNG file written by libpng, row by row: an 8-bit grayscale image (the
// labels are black on white, and a third of the data compresses three
// times as fast). The fastest compression without row filters keeps the
// files small (a 9 mm label at 300 dpi takes about 9 KB) at a fraction of
// the default's time. The file says its resolution (pixels per metre), so
// that image programs show the label at its real size. Each step returns
// nullptr, or what went wrong.
class TPngWrite {
public:
    TPngWrite() {
        FPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &FWhy, PngFail, PngWarn);
        if (FPng) FInfo = png_create_info_struct(FPng);
    }
    ~TPngWrite() { png_destroy_write_struct(&FPng, &FInfo); }
    TPngWrite(const TPngWrite&) = delete;
    TPngWrite& operator=(const TPngWrite&) = delete;

    const char* Begin(int width, int height, png_uint_32 pixelsPerMetre, png_rw_ptr write, void* io) {
        if (!FPng || !FInfo) return FWhy;
        if (setjmp(png_jmpbuf(FPng))) return FWhy;
        png_set_write_fn(FPng, io, write, PngFlushData);
        png_set_IHDR(FPng, FInfo, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_pHYs(FPng, FInfo, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
        png_set_filter(FPng, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(FPng, 1);
        png_write_info(FPng, FInfo);
        return nullptr;
    }
    // count rows of grey bytes, stride bytes apart.
    const char* Rows(const png_byte* rows, std::size_t stride, int count) {
        if (setjmp(png_jmpbuf(FPng))) return FWhy;
        for (int y = 0; y < count; ++y) png_write_row(FPng, rows + static_cast<std::size_t>(y) * stride);
        return nullptr;
    }
    const char* End() {
        if (setjmp(png_jmpbuf(FPng))) return FWhy;
        png_write_end(FPng, FInfo);
        return nullptr;
    }

private:
    const char* FWhy = "out of memory";
    png_structp FPng = nullptr;
    png_infop FInfo = nullptr;
};

// A page drawn whole as a PNG in out. Returns nullptr, or what went wrong.
const char* EncodePng(cairo_surface_t* surface, png_uint_32 pixelsPerMetre, std::vector<unsigned char>& out,
                      std::vector<png_byte>& row) {
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    row.resize(static_cast<std::size_t>(width));
    out.clear();
    TPngWrite png;
    if (const char* why = png.Begin(width, height, pixelsPerMetre, PngWriteData, &out)) return why;
    for (int y = 0; y < height; ++y) {
        GrayRow(pixels + static_cast<std::ptrdiff_t>(y) * stride, width, row.data());
        if (const char* why = png.Rows(row.data(), 0, 1)) return why;
    }
    return png.End();
}

// The widest and tallest image cairo draws into.
constexpr int kMaxDrawnSide = 32767;
// A page up to this size in drawn pixels (a 300 dpi A4 page takes 35 MB) is
// drawn whole and compressed by a worker; a larger one is drawn in bands.
constexpr std::size_t kWholePageBytes = 40u << 20;
// What one band of a larger page takes while drawn.
constexpr std::size_t kBandBytes = 16u << 20;

bool DrawnWhole(int width, int height) {
    return width <= kMaxDrawnSide && height <= kMaxDrawnSide &&
           static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height) <= kWholePageBytes;
}

// A page too large to draw at once, written as a PNG to fd while it is drawn
// in bands of rows (each band, where the page is wider than cairo draws, in
// tiles across), so that it takes about kBandBytes whatever its size.
// Returns nullptr, or what went wrong (the writer's error is its own).
const char* WritePngInBands(const TfrxReportPage& page, int width, int height, double dpi, TFdWriter& writer) {
    const int tiles = (width + kMaxDrawnSide - 1) / kMaxDrawnSide;
    const int tileW = (width + tiles - 1) / tiles;
    const std::size_t perRow = static_cast<std::size_t>(tileW) * 4 + static_cast<std::size_t>(width);
    const int bandH = static_cast<int>(std::clamp<std::size_t>(kBandBytes / perRow, 1, static_cast<std::size_t>(height)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, tileW, bandH);
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> own(surface, cairo_surface_destroy);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(cairo_surface_status(surface));
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<png_byte> band(static_cast<std::size_t>(width) * static_cast<std::size_t>(bandH));
    TPngWrite png;
    if (const char* why = png.Begin(width, height, static_cast<png_uint_32>(std::lround(dpi / 0.0254)), PngWriteFd, &writer))
        return why;
    TRenderOptions opt;
    opt.Scale = dpi / 96.0;
    opt.PaintPaper = true;
    for (int y0 = 0; y0 < height; y0 += bandH) {
        const int rows = std::min(bandH, height - y0);
        for (int x0 = 0; x0 < width; x0 += tileW) {
            const int w = std::min(tileW, width - x0);
            cairo_t* cr = cairo_create(surface);
            cairo_translate(cr, -x0, -y0);
            RenderPage(cr, page, opt);
            const cairo_status_t status = cairo_status(cr);
            cairo_destroy(cr);
            if (status != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(status);
            cairo_surface_flush(surface);
            const unsigned char* pixels = cairo_image_surface_get_data(surface);
            for (int r = 0; r < rows; ++r)
                GrayRow(pixels + static_cast<std::ptrdiff_t>(r) * stride, w,
                        band.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x0));
        }
        if (const char* why = png.Rows(band.data(), static_cast<std::size_t>(width), rows)) return why;
    }
    if (const char* why = png.End()) return why;
    return writer.Flush() ? nullptr : "write error";
}

// A page's PNG file: its name in the folder, its path, its size in pixels,
// and the permissions of the earlier export's file it replaces (-1: none).
struct TPngPage {
    std::size_t Index;
    std::string Name, Path;
    int Width, Height;
    int OldMode = -1;
    uid_t OldUid = 0;   // where OldMode is set: the old file's owner and group
    gid_t OldGid = 0;
};

// Compresses drawn pages into new files on worker threads: compression
// costs several times the drawing, which stays on the caller's thread (text
// layout is not shared between threads). The pages handed over and not yet
// written are bounded in number (two for each worker keep them all busy)
// and in memory. The destructor stops and joins the workers; a page not
// written by then is dropped.
class TPngEncoder {
public:
    // head: the folder the files go into, as a prefix of their names.
    TPngEncoder(double dpi, std::string head)
        : FPixelsPerMetre(static_cast<png_uint_32>(std::lround(dpi / 0.0254))), FHead(std::move(head)),
          FMaxWorkers(std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8)) {}
    ~TPngEncoder() {
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_all();
        for (std::thread& t : FWorkers) t.join();
        for (TJob& j : FQueue) cairo_surface_destroy(j.Surface);
    }
    TPngEncoder(const TPngEncoder&) = delete;
    TPngEncoder& operator=(const TPngEncoder&) = delete;

    // Takes over the drawing of page, to be written to a new file beside
    // the page's file, whose name is stored in temp; page and temp must
    // outlive the encoder. Waits while too much is held.
    void Add(const TPngPage& page, cairo_surface_t* surface, std::string& temp) {
        TJob job{&page, surface, &temp,
                 static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
                     static_cast<std::size_t>(cairo_image_surface_get_height(surface))};
        // One more worker for each page, up to the most.
        if (FWorkers.size() < FMaxWorkers) FWorkers.emplace_back([this] { Work(); });
        std::unique_lock lock(FMutex);
        FRoom.wait(lock, [&] {
            return FFailed || FHeld == 0 ||
                   (FHeld + job.Bytes <= kMaxHeldBytes && FHeldPages < 2 * FWorkers.size());
        });
        if (FFailed) {
            cairo_surface_destroy(job.Surface);
            return;
        }
        FHeld += job.Bytes;
        ++FHeldPages;
        FQueue.push_back(std::move(job));
        FWake.notify_one();
    }
    bool Failed() {
        std::lock_guard lock(FMutex);
        return FFailed;
    }
    // Waits until every page is written; throws the failure of the first
    // page that failed.
    void Finish() {
        std::unique_lock lock(FMutex);
        FRoom.wait(lock, [&] { return FQueue.empty() && FBusy == 0; });
        if (FFailed) throw EReportError(FFailure);
    }

private:
    // Drawn pages held, queued or being compressed.
    static constexpr std::size_t kMaxHeldBytes = 128u << 20;
    struct TJob {
        const TPngPage* Page;
        cairo_surface_t* Surface;
        std::string* Temp;
        std::size_t Bytes;
    };

    // The page's file, written and closed; returns what went wrong, or "".
    std::string Write(const TJob& job, std::vector<unsigned char>& out, std::vector<png_byte>& row) const {
        const TPngPage& page = *job.Page;
        const std::string what = Quoted(page.Path);
        if (const char* why = EncodePng(job.Surface, FPixelsPerMetre, out, row)) return "Cannot write " + what + ": " + why;
        int fd;
        try {
            fd = CreateTemp(FHead, page.Name, *job.Temp, what);
        } catch (const EReportError& e) {
            return e.what();
        }
        int err = 0;
        if (page.OldMode >= 0) KeepOwner(fd, page.OldUid, page.OldGid);
        if (page.OldMode >= 0 && fchmod(fd, static_cast<mode_t>(page.OldMode)) != 0) err = errno;
        if (!err) WriteAll(fd, out.data(), out.size(), err);
        if (::close(fd) != 0 && !err) err = errno;
        return err ? CannotWrite(what, err) : std::string();
    }

    void Work() {
        std::vector<unsigned char> out;
        std::vector<png_byte> row;
        std::unique_lock lock(FMutex);
        for (;;) {
            FWake.wait(lock, [&] { return FStop || !FQueue.empty(); });
            if (FStop) return;
            TJob job = std::move(FQueue.front());
            FQueue.pop_front();
            ++FBusy;
            lock.unlock();

            const std::string failure = Write(job, out, row);
            cairo_surface_destroy(job.Surface);
            if (failure.empty()) CountOne(WorkCount().PagesOut);

            lock.lock();
            --FBusy;
            FHeld -= job.Bytes;
            --FHeldPages;
            if (!failure.empty() && (!FFailed || job.Page->Index < FFailedIndex)) {
                FFailed = true;
                FFailedIndex = job.Page->Index;
                FFailure = failure;
            }
            FRoom.notify_all();
        }
    }

    const png_uint_32 FPixelsPerMetre;
    const std::string FHead;
    std::mutex FMutex;
    std::condition_variable FWake, FRoom;
    std::deque<TJob> FQueue;
    std::size_t FHeld = 0, FHeldPages = 0, FBusy = 0;
    const std::size_t FMaxWorkers;
    bool FStop = false, FFailed = false;
    std::size_t FFailedIndex = 0;
    std::string FFailure;
    std::vector<std::thread> FWorkers;
};

// ---------------------------------------------------------------- PNG folder

// A page's file name: the prefix, the page's number of at least four digits
// (leading zeros up to four), ".png".
std::string PngPageName(const std::string& prefix, std::size_t page) {
    char number[32];
    std::snprintf(number, sizeof number, "%04zu", page);
    return prefix + number + ".png";
}

// Only names that an export writes: the prefix, then exactly the digits it
// writes for a page number of 1 to the most pages a report holds, ".png";
// "label-0000.png", "label-00001.png" or a number past any report's pages
// are someone else's files.
bool IsPngExportName(const std::string& name, const std::string& prefix) {
    constexpr std::size_t kExt = 4;   // ".png"
    if (name.size() < prefix.size() + 4 + kExt || name.size() > prefix.size() + 9 + kExt || !name.starts_with(prefix) ||
        !name.ends_with(".png") || !IsDigits(name, prefix.size(), name.size() - kExt))
        return false;
    const std::size_t page = std::stoul(name.substr(prefix.size(), name.size() - kExt - prefix.size()));
    return page >= 1 && page <= TfrxReport::kMaxPages && name == PngPageName(prefix, page);
}

struct TOldFile {
    bool IsDir = false;
    mode_t Mode = 0;
    uid_t Uid = 0;
    gid_t Gid = 0;
};

struct TDirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using TDirPtr = std::unique_ptr<DIR, TDirCloser>;

// The earlier exports' entries in an open folder, by name.
std::unordered_map<std::string, TOldFile> ScanPngExports(DIR* d, const std::string& prefix) {
    std::unordered_map<std::string, TOldFile> found;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (!IsPngExportName(name, prefix)) continue;
        struct stat st;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;   // gone meanwhile
        found[name] = {S_ISDIR(st.st_mode), st.st_mode, st.st_uid, st.st_gid};
    }
    return found;
}

// The moves of one PNG export into its folder, undone by the destructor
// unless Commit was reached: every file goes in, or none does.
class TPngMoves {
public:
    TPngMoves() = default;
    ~TPngMoves() {
        if (FCommitted) return;
        for (auto it = FSteps.rbegin(); it != FSteps.rend(); ++it) {
            if (it->Aside.empty()) unlink(it->Name.c_str());
            else rename(it->Aside.c_str(), it->Name.c_str());
        }
        for (const std::string& t : FTemps)
            if (!t.empty()) unlink(t.c_str());
    }
    TPngMoves(const TPngMoves&) = delete;
    TPngMoves& operator=(const TPngMoves&) = delete;

    // Where the pages' files wait beside their targets, by page; set by
    // the writers, empty for a file not (yet) written. (A deque: a writer
    // holds on to its page's entry while more pages come.)
    std::deque<std::string>& Temps() { return FTemps; }

    // Temp i onto target; an old file there is kept aside until Commit.
    void MoveIn(std::size_t i, const std::string& target, bool replaces, const std::string& what) {
        const std::string temp = FTemps[i];
        if (replaces) {
            if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
                // The temporary name now holds the old file.
                FTemps[i].clear();
                FSteps.push_back({target, temp});
                return;
            }
            if (errno != ENOENT && !Unsupported(errno)) ThrowErrno(what, errno);
            if (errno != ENOENT) {
                // No swapping on this file system: the old file moves aside first.
                MoveAside(target, what);
                if (rename(temp.c_str(), target.c_str()) != 0) ThrowErrno(what, errno);
                FTemps[i].clear();
                return;
            }
        }
        if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0 ||
            (Unsupported(errno) && rename(temp.c_str(), target.c_str()) == 0)) {
            FTemps[i].clear();
            FSteps.push_back({target, ""});
            return;
        }
        if (errno == EEXIST) return MoveIn(i, target, true, what);   // appeared meanwhile
        ThrowErrno(what, errno);
    }

    // An earlier export's file out of the way, kept until Commit.
    void MoveAside(const std::string& name, const std::string& what) {
        std::string aside;
        ::close(CreateTemp(FolderOf(name), BaseOf(name), aside, what));
        if (rename(name.c_str(), aside.c_str()) != 0) {
            const int err = errno;
            unlink(aside.c_str());
            ThrowErrno(what, err);
        }
        FSteps.push_back({name, aside});
    }

    // Everything is in place: the old files go.
    void Commit() {
        FCommitted = true;
        // Freeing a file's blocks takes longer than renaming it: several
        // threads share the work.
        const std::size_t n = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < n && t < FSteps.size(); ++t)
            threads.emplace_back([this, t, n] {
                for (std::size_t i = t; i < FSteps.size(); i += n)
                    if (!FSteps[i].Aside.empty()) unlink(FSteps[i].Aside.c_str());
            });
        for (std::thread& t : threads) t.join();
    }

private:
    static bool Unsupported(int err) { return err == EINVAL || err == ENOSYS || err == ENOTSUP; }
    struct TStep {
        std::string Name;    // the name changed
        std::string Aside;   // where its old file waits; empty: there was none
    };
    std::deque<std::string> FTemps;
    std::vector<TStep> FSteps;
    bool FCommitted = false;
};

// One PNG export into a folder, page by page: each page is drawn and handed
// to the encoder, or, too large for that, written as it is drawn. Finish
// moves the files in; until then the folder is as it was, and an export
// given up (destroyed before Finish) removes the files it wrote.
class TPngExport {
public:
    TPngExport(const std::string& dir, double dpi, const std::string& prefix)
        : FDpi(dpi), FPrefix(prefix), FDir(dir), FHead(FolderPrefix(dir)), FFolderWhat("PNG files to " + Quoted(dir)) {
        if (!(std::isfinite(dpi) && dpi > 0)) throw EReportError("The resolution must be more than 0 dpi.");
    }

    const std::string& FolderWhat() const { return FFolderWhat; }

    // Opens the folder and finds the earlier exports' files in it (once).
    void Open() {
        if (FFolder) return;
        FFolder.reset(opendir(FDir.empty() ? "." : FDir.c_str()));
        if (!FFolder) ThrowErrno(Quoted(FHead + NameOf(0)), errno);
        // Each page takes the mode of the file it replaces; what is left in
        // FOld at the end are the files of an earlier, longer export.
        FOld = ScanPngExports(FFolder.get(), FPrefix);
        FEncoder.emplace(FDpi, FHead);
    }

    // Page index's file as it would be written; throws EReportError for a
    // page that cannot be (no usable paper size, too large or too small).
    TPngPage Plan(const TfrxReportPage& page, std::size_t index) const {
        CheckPaper(page, index);
        const std::string name = NameOf(index);
        const double w = std::round(page.PaperWidth / 25.4 * FDpi);
        const double h = std::round(page.PaperHeight / 25.4 * FDpi);
        if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
            throw EReportError("Cannot write \"" + FHead + name + "\": the page is too large or too small at " +
                               std::to_string(static_cast<long>(FDpi)) + " dpi.");
        return {index, name, FHead + name, static_cast<int>(w), static_cast<int>(h)};
    }
    // Notes the permissions, owner and group of the earlier file p replaces
    // (OldMode -1: none); throws EReportError where a folder takes its name
    // or the user may not write the file. After Open.
    void TakeOld(TPngPage& p) const {
        const auto it = FOld.find(p.Name);
        if (it == FOld.end()) return;
        if (it->second.IsDir) ThrowErrno(Quoted(p.Path), EISDIR);
        if (S_ISREG(it->second.Mode)) CheckMayWrite(p.Path, Quoted(p.Path));
        p.OldMode = static_cast<int>(it->second.Mode & 0777);
        p.OldUid = it->second.Uid;
        p.OldGid = it->second.Gid;
    }

    void Add(const TfrxReportPage& page) {
        Open();
        if (FEncoder->Failed()) FEncoder->Finish();   // throws the failure
        TPngPage planned = Plan(page, FPages.size());
        TakeOld(planned);
        TPngPage& p = FPages.emplace_back(std::move(planned));
        FOld.erase(p.Name);
        std::string& temp = FMoves.Temps().emplace_back();
        if (!DrawnWhole(p.Width, p.Height)) return WriteInBands(page, p, temp);
        TRenderOptions opt;
        opt.Scale = FDpi / 96.0;
        opt.PaintPaper = true;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.Width, p.Height);
        cairo_t* cr = cairo_create(surface);
        RenderPage(cr, page, opt);
        const cairo_status_t status = cairo_status(cr);
        cairo_destroy(cr);
        if (status != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            throw EReportError("Cannot write " + Quoted(p.Path) + ": " + cairo_status_to_string(status));
        }
        FEncoder->Add(p, surface, temp);
    }

    std::vector<std::string> Finish() {
        if (FPages.empty()) throw EReportError("Cannot write " + FFolderWhat + ": the report has no pages.");
        Open();
        FEncoder->Finish();
        FEncoder.reset();
        // One sync for all of them, then they move in and the files of an
        // earlier, longer export move out.
        const int dirFd = dirfd(FFolder.get());
        if (syncfs(dirFd) != 0) ThrowErrno(FFolderWhat, errno);
        for (std::size_t i = 0; i < FPages.size(); ++i)
            FMoves.MoveIn(i, FPages[i].Path, FPages[i].OldMode >= 0, Quoted(FPages[i].Path));
        std::vector<std::string> earlier;
        for (const auto& [name, file] : FOld)
            if (!file.IsDir) earlier.push_back(name);
        std::sort(earlier.begin(), earlier.end());
        for (const std::string& name : earlier) FMoves.MoveAside(FHead + name, Quoted(FHead + name));
        SyncFolder(dirFd);
        FMoves.Commit();

        std::vector<std::string> written;
        written.reserve(FPages.size());
        for (const TPngPage& p : FPages) written.push_back(p.Path);
        return written;
    }

private:
    // The most pixels a side may have (libpng's own limit for readers).
    static constexpr double kMaxSide = 1000000;

    std::string NameOf(std::size_t index) const { return PngPageName(FPrefix, index + 1); }

    void WriteInBands(const TfrxReportPage& page, const TPngPage& p, std::string& temp) {
        const std::string what = Quoted(p.Path);
        const int fd = CreateTemp(FHead, p.Name, temp, what);
        TFdWriter writer;
        writer.Attach(fd);
        int err = 0;
        const char* why = nullptr;
        if (p.OldMode >= 0) KeepOwner(fd, p.OldUid, p.OldGid);
        if (p.OldMode >= 0 && fchmod(fd, static_cast<mode_t>(p.OldMode)) != 0) err = errno;
        if (!err) why = WritePngInBands(page, p.Width, p.Height, FDpi, writer);
        if (::close(fd) != 0 && !err && !why) err = errno;
        if (!err && writer.Error()) err = writer.Error();
        if (err) ThrowErrno(what, err);
        if (why) throw EReportError("Cannot write " + what + ": " + why);
        CountOne(WorkCount().PagesOut);
    }

    const double FDpi;
    const std::string FPrefix, FDir, FHead, FFolderWhat;
    TDirPtr FFolder;
    std::unordered_map<std::string, TOldFile> FOld;
    // Declared before the encoder, whose workers write into its entries.
    TPngMoves FMoves;
    std::deque<TPngPage> FPages;
    std::optional<TPngEncoder> FEncoder;
};

} // namespace

std::vector<std::string> PngExportsIn(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    TDirPtr d(opendir(dir.empty() ? "." : dir.c_str()));
    if (!d) return names;
    for (const auto& [name, old] : ScanPngExports(d.get(), prefix))
        if (!old.IsDir) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ExportPng(const TfrxReport& report, const std::string& dir, double dpi,
                                   const std::string& prefix) {
    TPngExport png(dir, dpi, prefix);
    if (report.PageCount() == 0) throw EReportError("Cannot write " + png.FolderWhat() + ": the report has no pages.");
    // Everything that can be checked is checked before the first file is written.
    std::vector<TPngPage> pages;
    pages.reserve(report.PageCount());
    for (std::size_t i = 0; i < report.PageCount(); ++i) pages.push_back(png.Plan(report.Page(i), i));
    png.Open();
    for (TPngPage& p : pages) png.TakeOld(p);
    pages.clear();
    for (const auto& page : report.Pages()) png.Add(*page);
    return png.Finish();
}

struct TPngStream::TImpl : TPngExport {
    using TPngExport::TPngExport;
};
TPngStream::TPngStream(const std::string& dir, double dpi, const std::string& prefix)
    : F(std::make_unique<TImpl>(dir, dpi, prefix)) {
    F->Open();
}
TPngStream::~TPngStream() = default;
void TPngStream::Page(const TfrxReportPage& page) { F->Add(page); }
std::vector<std::string> TPngStream::Finish() { return F->Finish(); }

} // namespace qm
