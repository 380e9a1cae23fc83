/*
 * Writes a report as one PDF or as one PNG per page. Both exports check the paper size first, then
 * let RenderPage draw onto a cairo surface whose output streams through TAtomicFile into a partial
 * file. The surface must have delivered its last byte, and its status been read, before Commit
 * gives the file its final name. Errors leave as EReportError, and the file object's destructor
 * then removes the partial file.
 */
#include "report/ReportExport.h"

#include "report/Errors.h"
#include "report/PageRender.h"
#include "report/ReportModel.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

std::string CannotWrite(const std::string& path, int err) {
    return "Cannot write \"" + path + "\": " + std::strerror(err);
}

// A file written beside its target and renamed onto it only when complete.
// Until Commit the target is untouched; a failure removes the partial file.
class TAtomicFile {
public:
    explicit TAtomicFile(const std::string& target) : FTarget(target) {
        const auto slash = target.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        // The partial file lies in the target's own folder because rename cannot cross file
        // systems. For "out/a.pdf" the pattern is "out/.a.pdf.XXXXXX", whose last six characters
        // mkstemp replaces in place, so FTemp then holds the real name.
        FTemp = dir + "." + base + ".XXXXXX";
        FFd = mkstemp(FTemp.data());
        if (FFd < 0) throw EReportError(CannotWrite(FTarget, errno));
    }
    ~TAtomicFile() {
        if (FFd >= 0) close(FFd);
        // Runs for an exception from any step up to the rename; after it the partial name no
        // longer exists.
        if (!FCommitted) unlink(FTemp.c_str());
    }
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    static cairo_status_t WriteFunc(void* closure, const unsigned char* data, unsigned int length) {
        return static_cast<TAtomicFile*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                       : CAIRO_STATUS_WRITE_ERROR;
    }

    // Cairo hands over its output in small pieces; they are gathered here
    // and written in large blocks.
    bool Write(const unsigned char* data, std::size_t length) {
        if (FError) return false;
        // Flushing first keeps the bytes in order, also for a large piece that then bypasses the
        // buffer. With 60000 bytes gathered, a piece of 10000 would pass 65536, so the 60000 go
        // out and the 10000 start the next block.
        if (FBuffer.size() + length > kBufferSize && !Flush()) return false;
        if (length >= kBufferSize) return WriteOut(data, length);
        FBuffer.insert(FBuffer.end(), data, data + length);
        return true;
    }

    // Called when the writer reported a failure of its own.
    [[noreturn]] void Fail(const std::string& why) {
        // Cairo knows only that a write failed, so the system's own error, where there is one,
        // takes the place of why.
        if (FError) throw EReportError(CannotWrite(FTarget, FError));
        throw EReportError("Cannot write \"" + FTarget + "\": " + why);
    }

    void Commit() {
        if (!Flush()) Fail("");
        // The finished file gets the permissions a newly created file would
        // have, or those of the file it replaces.
        struct stat st;
        mode_t mode;
        if (stat(FTarget.c_str(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else {
            // The mask can be read only by setting it, so it is put back at once. A mask of 022
            // gives 0666 & ~022 = 0644; without this step the file would keep the 0600 of mkstemp.
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        // The contents are synced before the rename, so that the target's name does not come to
        // stand for data that has not reached the disk.
        if (fchmod(FFd, mode) != 0 || fsync(FFd) != 0) throw EReportError(CannotWrite(FTarget, errno));
        const int fd = FFd;
        // Cleared before the close, so that the destructor does not close the descriptor a second
        // time if an error is thrown.
        FFd = -1;
        if (close(fd) != 0) throw EReportError(CannotWrite(FTarget, errno));
        if (rename(FTemp.c_str(), FTarget.c_str()) != 0) throw EReportError(CannotWrite(FTarget, errno));
        FCommitted = true;
    }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;

    bool Flush() {
        if (FError) return false;
        const bool ok = WriteOut(FBuffer.data(), FBuffer.size());
        FBuffer.clear();
        return ok;
    }

    bool WriteOut(const unsigned char* data, std::size_t length) {
        // write may take fewer bytes than asked for, so the loop goes on from where it stopped. A
        // signal before anything was written just repeats the call. An empty buffer writes nothing
        // and succeeds.
        while (length > 0) {
            const ssize_t n = ::write(FFd, data, length);
            if (n < 0) {
                if (errno == EINTR) continue;
                FError = errno;
                return false;
            }
            data += n;
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }

    std::vector<unsigned char> FBuffer;
    std::string FTarget, FTemp;
    int FFd = -1;
    // The first errno of a failed write; once set, Write and Flush refuse further work, so nothing
    // is added after a gap.
    int FError = 0;
    bool FCommitted = false;
};

void CheckPaper(const TfrxReportPage& page, std::size_t index) {
    if (!(std::isfinite(page.PaperWidth) && std::isfinite(page.PaperHeight) && page.PaperWidth > 0 &&
          page.PaperHeight > 0))
        throw EReportError("Page " + std::to_string(index + 1) + " has no usable paper size.");
}

} // namespace

void ExportPdfPages(const TfrxReport& report, const std::vector<std::size_t>& pages, const std::string& path,
                    TPdfPaper paper) {
    if (pages.empty()) throw EReportError("Cannot write \"" + path + "\": the report has no pages.");
    // Every page is checked before the file is created, so a bad page number or paper size fails
    // without touching the folder. Indices count from 0, messages from 1.
    for (std::size_t i : pages) {
        if (i >= report.PageCount())
            throw EReportError("Cannot write \"" + path + "\": the report has no page " + std::to_string(i + 1) +
                               ".");
        CheckPaper(report.Page(i), i);
    }

    TAtomicFile file(path);
    const TfrxReportPage& first = report.Page(pages.front());
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(&TAtomicFile::WriteFunc, &file,
                                                                   PageWidthPt(first), PageHeightPt(first));
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Quillmark");
    cairo_t* cr = cairo_create(surface);
    TRenderOptions opt;
    // A report unit is 1/96 inch and a PDF unit 1/72 inch, so 96 units become 72 points.
    opt.Scale = 72.0 / 96.0;
    opt.PaintPaper = false;
    for (std::size_t i : pages) {
        const TfrxReportPage& page = report.Page(i);
        const bool turn = paper == TPdfPaper::AsFed && page.Orientation() == poLandscape;
        cairo_save(cr);
        if (turn) {
            // The size must be set before anything is drawn on the page. A page 842 points wide
            // and 595 high gets a sheet of 595 by 842; the shift and the quarter turn send a point
            // (x, y) to (y, 842 - x), so the paper's top-left corner lands at the sheet's bottom
            // left.
            cairo_pdf_surface_set_size(surface, PageHeightPt(page), PageWidthPt(page));
            cairo_translate(cr, 0, PageWidthPt(page));
            cairo_rotate(cr, -M_PI / 2);
        } else {
            cairo_pdf_surface_set_size(surface, PageWidthPt(page), PageHeightPt(page));
        }
        RenderPage(cr, page, opt);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF through WriteFunc, so a write error may show only now;
    // the surface's status is therefore read after it, and the file must still be open.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) file.Fail(cairo_status_to_string(status));
    file.Commit();
}

void ExportPdf(const TfrxReport& report, const std::string& path) {
    // A report without pages gives an empty list, which ExportPdfPages refuses.
    std::vector<std::size_t> all(report.PageCount());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    ExportPdfPages(report, all, path);
}

std::vector<std::string> ExportPng(const TfrxReport& report, const std::string& dir, double dpi,
                                   const std::string& prefix) {
    if (!(std::isfinite(dpi) && dpi > 0)) throw EReportError("The resolution must be more than 0 dpi.");
    if (report.PageCount() == 0) throw EReportError("Cannot write PNG files to \"" + dir + "\": the report has no pages.");
    const std::string head = dir.empty() ? std::string() : (dir.back() == '/' ? dir : dir + "/");

    std::vector<std::string> written;
    for (std::size_t i = 0; i < report.PageCount(); ++i) {
        const TfrxReportPage& page = report.Page(i);
        CheckPaper(page, i);
        char number[32];
        std::snprintf(number, sizeof number, "%04zu", i + 1);
        // The number counts from 1 and is padded to four digits, so the first page ends in
        // "0001.png".
        const std::string path = head + prefix + number + ".png";

        // A page 210 mm wide at 150 dpi gives 1240.16, rounded to 1240 pixels. The limits below
        // reject an empty image and sides longer than a cairo image surface can have, and keep the
        // casts to int in range.
        const double w = std::round(page.PaperWidth / 25.4 * dpi);
        const double h = std::round(page.PaperHeight / 25.4 * dpi);
        if (w < 1 || h < 1 || w > 32767 || h > 32767)
            throw EReportError("Cannot write \"" + path + "\": the page is too large or too small at " +
                               std::to_string(static_cast<long>(dpi)) + " dpi.");

        TAtomicFile file(path);
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
        cairo_t* cr = cairo_create(surface);
        TRenderOptions opt;
        opt.Scale = dpi / 96.0;
        // An RGB24 image has no transparency and starts out black, so the paper has to be painted.
        opt.PaintPaper = true;
        RenderPage(cr, page, opt);
        cairo_status_t status = cairo_status(cr);
        cairo_destroy(cr);
        if (status == CAIRO_STATUS_SUCCESS)
            status = cairo_surface_write_to_png_stream(surface, &TAtomicFile::WriteFunc, &file);
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) file.Fail(cairo_status_to_string(status));
        // Each page is committed on its own: if page 3 fails, the files of pages 1 and 2 stay.
        file.Commit();
        written.push_back(path);
    }
    return written;
}

} // namespace qm
