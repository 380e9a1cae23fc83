// The UI seam of quillmark-batch: nothing can wait for a person. Messages are
// kept (the caller decides what a refusal prints) and written to stderr,
// confirmations are answered by --yes (No without it) and the question is
// written to stderr, the preview is skipped: the output step works on the
// report as built once the kind's run has returned. What goes to stderr has
// its control characters escaped (batch/Printable.h), through the progress
// line so that the two never run into each other.
#pragma once

#include <string>
#include <vector>

#include "report/Seam.h"

namespace qm {

class TProgressLine;

class TBatchSeam : public TUiSeam {
public:
    // Installs itself for its lifetime.
    TBatchSeam(bool yes, TProgressLine& err);
    ~TBatchSeam() override;
    TBatchSeam(const TBatchSeam&) = delete;
    TBatchSeam& operator=(const TBatchSeam&) = delete;

    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& caption, const std::string& text) override;
    void ShowException(const std::string& text) override;
    void ShowPreview(TfrxReport& report) override;

    const std::vector<std::string>& Messages() const { return FMessages; }

private:
    bool FYes;
    TProgressLine& FErr;
    std::vector<std::string> FMessages;
    TUiSeam* FPrevious;
};

} // namespace qm
