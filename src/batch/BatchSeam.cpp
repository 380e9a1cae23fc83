#include "batch/BatchSeam.h"

#include "batch/Printable.h"

namespace qm {

TBatchSeam::TBatchSeam(bool yes, std::FILE* err) : FYes(yes), FErr(err), FPrevious(SetUi(this)) {}

TBatchSeam::~TBatchSeam() { SetUi(FPrevious); }

void TBatchSeam::ShowMessage(const std::string& text) {
    FMessages.push_back(text);
    std::fprintf(FErr, "%s\n", Printable(text).c_str());
}

bool TBatchSeam::Confirm(const std::string& caption, const std::string& text) {
    std::fprintf(FErr, "%s: %s [%s]\n", Printable(caption).c_str(), Printable(text).c_str(), FYes ? "Yes (--yes)" : "No");
    return FYes;
}

void TBatchSeam::ShowException(const std::string& text) { std::fprintf(FErr, "%s\n", Printable(text).c_str()); }

void TBatchSeam::ShowPreview(TfrxReport&) {}

} // namespace qm
