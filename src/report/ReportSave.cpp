// The saved report: the report as its JSON document and a line break, page
// by page, written through the export target (SaveReport, TJsonStream).
#include "report/ReportExport.h"

#include "report/Errors.h"
#include "report/ExportTarget.h"
#include "report/ReportJson.h"
#include "report/ReportModel.h"

namespace qm {

using namespace exporting;

void SaveReport(const TfrxReport& report, const std::string& path) {
    if (report.PageCount() == 0) throw EReportError("Cannot write " + Quoted(path) + ": the report has no pages.");
    // The same bytes as quillmark-batch --json writes to its output, page by
    // page, without the whole document in memory.
    TJsonStream json(path);
    for (const auto& page : report.Pages()) json.Page(*page);
    json.Finish();
}

struct TJsonStream::TImpl {
    TExportFile File;
    TReportJsonWriter Json;
    std::size_t Pages = 0;
    template <class... A>
    explicit TImpl(A&&... a) : File(std::forward<A>(a)...), Json([this](const char* data, std::size_t size) { Write(data, size); }) {}
    void Write(const char* data, std::size_t size) {
        if (!File.Writer().Write(reinterpret_cast<const unsigned char*>(data), size)) File.Fail("");
    }
};
TJsonStream::TJsonStream(const std::string& path) : F(std::make_unique<TImpl>(path)) {}
TJsonStream::TJsonStream(int fd, const std::string& name) : F(std::make_unique<TImpl>(fd, name, true)) {}
TJsonStream::~TJsonStream() = default;
void TJsonStream::Page(const TfrxReportPage& page) {
    F->Json.Page(page);
    ++F->Pages;
}
void TJsonStream::Finish() {
    if (F->Pages == 0) F->File.Fail("the report has no pages.");
    F->Json.Finish();
    F->Write("\n", 1);
    F->File.Commit();
}

} // namespace qm
