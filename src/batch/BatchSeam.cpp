/*
 * Swaps itself in as the UI seam when built and puts the previous one back when destroyed, so
 * nested seams have to end in reverse order.
 */
#include "batch/BatchSeam.h"

#include "batch/Printable.h"
#include "batch/ProgressLine.h"

namespace qm {

TBatchSeam::TBatchSeam(bool yes, TProgressLine& err) : FYes(yes), FErr(err), FPrevious(SetUi(this)) {}

TBatchSeam::~TBatchSeam() { SetUi(FPrevious); }

void TBatchSeam::ShowMessage(const std::string& text) {
    // The kept copy is the raw text; the one for stderr is escaped.
    FMessages.push_back(text);
    FErr.Message(Printable(text));
}

bool TBatchSeam::Confirm(const std::string& caption, const std::string& text) {
    FErr.Message(Printable(caption) + ": " + Printable(text) + (FYes ? " [Yes (--yes)]" : " [No]"));
    return FYes;
}

void TBatchSeam::ShowException(const std::string& text) { FErr.Message(Printable(text)); }

void TBatchSeam::ShowPreview(TfrxReport&) {}

} // namespace qm
