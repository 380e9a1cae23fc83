// The PDF export: the pages drawn into one PDF as they come, each at its own
// paper size (or turned as a printer feeds it), written through the export
// target; a new file's name chosen beside others (quick export); TPdfStream.
#include "report/ReportExport.h"

#include "report/Errors.h"
#include "report/ExportTarget.h"
#include "report/PageRender.h"
#include "report/ReportModel.h"
#include "report/WorkCount.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <sys/stat.h>

namespace qm {

using namespace exporting;

namespace {

void CheckPdfPages(const TfrxReport& report, const std::vector<std::size_t>& pages, const std::string& what) {
    if (pages.empty()) throw EReportError("Cannot write " + what + ": the report has no pages.");
    for (std::size_t i : pages) {
        if (i >= report.PageCount())
            throw EReportError("Cannot write " + what + ": the report has no page " + std::to_string(i + 1) + ".");
        CheckPaper(report.Page(i), i);
    }
}

// Draws pages into one PDF as they come, each at its own size (the surface
// starts at the first one's). Given up before Finish, it writes nothing more:
// no end that would make the pages so far look like a whole document.
class TPdfPages {
public:
    TPdfPages(TExportFile& file, TPdfPaper paper) : FFile(file), FPaper(paper) {}
    ~TPdfPages() {
        if (!FSurface) return;
        FFile.Writer().Abandon();
        cairo_destroy(FCr);
        cairo_surface_destroy(FSurface);
    }
    TPdfPages(const TPdfPages&) = delete;
    TPdfPages& operator=(const TPdfPages&) = delete;

    std::size_t Count() const { return FCount; }

    void Add(const TfrxReportPage& page) {
        if (!FSurface) {
            FSurface = cairo_pdf_surface_create_for_stream(&TFdWriter::WriteFunc, &FFile.Writer(), PageWidthPt(page),
                                                           PageHeightPt(page));
            cairo_pdf_surface_set_metadata(FSurface, CAIRO_PDF_METADATA_CREATOR, "Quillmark");
            FCr = cairo_create(FSurface);
        }
        TRenderOptions opt;
        opt.Scale = 72.0 / 96.0;
        opt.PaintPaper = false;
        const bool turn = FPaper == TPdfPaper::AsFed && page.Orientation() == poLandscape;
        cairo_save(FCr);
        if (turn) {
            cairo_pdf_surface_set_size(FSurface, PageHeightPt(page), PageWidthPt(page));
            cairo_translate(FCr, 0, PageWidthPt(page));
            cairo_rotate(FCr, -M_PI / 2);
        } else {
            cairo_pdf_surface_set_size(FSurface, PageWidthPt(page), PageHeightPt(page));
        }
        RenderPage(FCr, page, opt);
        cairo_restore(FCr);
        cairo_show_page(FCr);
        ++FCount;
        CountOne(WorkCount().PagesOut);
    }

    // Ends the document and commits the file; false when replace is off and
    // the name was taken by the time the file was complete.
    bool Finish(bool replace = true) {
        cairo_status_t status = cairo_status(FCr);
        cairo_destroy(FCr);
        cairo_surface_finish(FSurface);
        if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(FSurface);
        cairo_surface_destroy(FSurface);
        FSurface = nullptr;
        FCr = nullptr;
        if (status != CAIRO_STATUS_SUCCESS) FFile.Fail(cairo_status_to_string(status));
        return FFile.Commit(replace);
    }

private:
    TExportFile& FFile;
    TPdfPaper FPaper;
    cairo_surface_t* FSurface = nullptr;
    cairo_t* FCr = nullptr;
    std::size_t FCount = 0;
};

// Writes the pages as one PDF; false when replace is off and the name was
// taken by the time the file was complete.
bool WritePdf(const TfrxReport& report, const std::vector<std::size_t>& pages, TPdfPaper paper, TExportFile& file,
              bool replace = true) {
    TPdfPages pdf(file, paper);
    for (std::size_t i : pages) pdf.Add(report.Page(i));
    return pdf.Finish(replace);
}

std::vector<std::size_t> AllPages(const TfrxReport& report) {
    std::vector<std::size_t> all(report.PageCount());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
}

} // namespace

void ExportPdfPages(const TfrxReport& report, const std::vector<std::size_t>& pages, const std::string& path,
                    TPdfPaper paper) {
    CheckPdfPages(report, pages, Quoted(path));
    TExportFile file(path);
    WritePdf(report, pages, paper, file);
}

void ExportPdf(const TfrxReport& report, const std::string& path) { ExportPdfPages(report, AllPages(report), path); }

std::string ExportPdfUnique(const TfrxReport& report, const std::string& dir, const std::string& stem) {
    const std::string head = FolderPrefix(dir);
    const std::vector<std::size_t> all = AllPages(report);
    CheckPdfPages(report, all, Quoted(head + stem + ".pdf"));
    constexpr int kTries = 10000;
    for (int n = 1; n <= kTries; ++n) {
        const std::string path = head + stem + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".pdf";
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) continue;   // taken (a dangling link too)
        TExportFile file(path);
        if (WritePdf(report, all, TPdfPaper::AsDesigned, file, false)) return path;
    }
    throw EReportError("Cannot write " + Quoted(head + stem + ".pdf") + ": that name and " +
                       std::to_string(kTries - 1) + " numbered ones are taken.");
}

void ExportPdfToFd(const TfrxReport& report, int fd, const std::string& name) {
    const std::vector<std::size_t> all = AllPages(report);
    CheckPdfPages(report, all, name);
    TExportFile file(fd, name);
    WritePdf(report, all, TPdfPaper::AsDesigned, file);
}

// ---------------------------------------------------------------- streams

struct TPdfStream::TImpl {
    TExportFile File;
    TPdfPages Pdf;
    TImpl(const std::string& path, TPdfPaper paper) : File(path), Pdf(File, paper) {}
    TImpl(int fd, const std::string& name) : File(fd, name), Pdf(File, TPdfPaper::AsDesigned) {}
};
TPdfStream::TPdfStream(const std::string& path, TPdfPaper paper) : F(std::make_unique<TImpl>(path, paper)) {}
TPdfStream::TPdfStream(int fd, const std::string& name) : F(std::make_unique<TImpl>(fd, name)) {}
TPdfStream::~TPdfStream() = default;
void TPdfStream::Page(const TfrxReportPage& page) {
    CheckPaper(page, F->Pdf.Count());
    F->Pdf.Add(page);
}
void TPdfStream::Finish() {
    if (F->Pdf.Count() == 0) F->File.Fail("the report has no pages.");
    F->Pdf.Finish();
}

} // namespace qm
