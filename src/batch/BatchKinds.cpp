/*
 * Holds the registry of batch label kinds and the helpers their jobs share. For CSV input,
 * ForEachRow pulls rows one by one, joins each with the command line's fields and runs the job
 * under a temporary UI seam, so that messages and errors carry the row's number.
 */
#include "batch/BatchKinds.h"

#include <iterator>

#include "batch/Printable.h"
#include "report/Errors.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm {

std::vector<TBatchKind>& BatchKinds() {
    // Function-local, so registrars in other files may run first.
    static std::vector<TBatchKind> kinds;
    return kinds;
}

namespace {

// The seam in force while one row's job runs: what the job shows goes to the
// seam before it, after the row's number.
class TRowSeam : public TUiSeam {
public:
    // FNext takes the current seam before SetUi replaces it; the other way round, messages would
    // be forwarded to this object itself.
    explicit TRowSeam(std::string prefix) : FPrefix(std::move(prefix)), FNext(Ui()) { FPrevious = SetUi(this); }
    ~TRowSeam() override { SetUi(FPrevious); }
    TRowSeam(const TRowSeam&) = delete;
    TRowSeam& operator=(const TRowSeam&) = delete;

    void ShowMessage(const std::string& text) override { FNext.ShowMessage(FPrefix + text); }
    bool Confirm(const std::string& caption, const std::string& text) override {
        return FNext.Confirm(FPrefix + caption, text);
    }
    void ShowException(const std::string& text) override { FNext.ShowException(FPrefix + text); }
    void ShowPreview(TfrxReport& report) override { FNext.ShowPreview(report); }

private:
    std::string FPrefix;
    TUiSeam& FNext;
    TUiSeam* FPrevious = nullptr;
};

} // namespace

bool ForEachRow(const TBatchRequest& req, const std::function<bool(TFieldValues&)>& job) {
    // Without CSV input the job is not run at all, and this counts as success.
    if (!req.Rows) return true;
    TBatchRow row;
    TFieldValues fields;
    while (req.Rows->Next(row)) {
        const std::string prefix = "row " + std::to_string(row.Number) + ": ";
        // Copied afresh for each row, since the job may have moved the values out.
        fields = req.Fields;
        fields.insert(fields.end(), std::make_move_iterator(row.Cells.begin()),
                      std::make_move_iterator(row.Cells.end()));
        // Lives for one turn of the loop, so the earlier seam is back before the next row is read,
        // and also after a refusal or an exception.
        TRowSeam seam(prefix);
        try {
            if (!job(fields)) return false;
        } catch (const Exception& e) {
            // The new exception is a plain Exception, whatever derived type was caught. Errors
            // from Next arise outside the try and get no prefix.
            throw Exception(prefix + e.what());
        }
    }
    return true;
}

void CheckText(const std::string& text, const std::string& remedy) {
    const bool breaks = text.find_first_of("\r\n") != std::string::npos ||
                        text.find("\xe2\x80\xa8") != std::string::npos || text.find("\xe2\x80\xa9") != std::string::npos;
    if (breaks) throw Exception("the text " + Quoted(text) + " holds a line break; " + remedy);
}

std::string TooManyLabels() {
    return "More than " + std::to_string(TfrxReport::kMaxPages) + " labels: a job holds at most " +
           std::to_string(TfrxReport::kMaxPages) + " pages";
}

} // namespace qm
