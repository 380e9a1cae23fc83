// The one seam through which the program talks to the user: message boxes,
// Yes/No confirmations, the exception message box and the report preview.
// The GUI installs its GTK implementation, quillmark-batch its own, tests a
// scripted one, so that nothing ever blocks a test.
#pragma once

#include <string>

namespace qm {

class TfrxReport;

class TUiSeam {
public:
    virtual ~TUiSeam() = default;
    // A plain message box (ShowMessage).
    virtual void ShowMessage(const std::string& text) = 0;
    // A confirmation box with Yes and No; true for Yes.
    virtual bool Confirm(const std::string& caption, const std::string& text) = 0;
    // The application's standard exception message box.
    virtual void ShowException(const std::string& text) = 0;
    // The modal report preview; returns when it is closed.
    virtual void ShowPreview(TfrxReport& report) = 0;
};

// The seam in force. Until one is installed a headless default is used that
// writes messages to stderr, answers No and shows no preview.
TUiSeam& Ui();
// Installs a seam (not owned); nullptr restores the headless default.
// Returns the one that was installed before.
TUiSeam* SetUi(TUiSeam* seam);
// Installs a seam for the calling thread only, in force there over the one of
// SetUi (a worker that builds a job's pages to look at, not to show); nullptr
// removes it. Returns the thread's one before.
TUiSeam* SetThreadUi(TUiSeam* seam);

} // namespace qm
