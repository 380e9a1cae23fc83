// The GTK side of the UI seam: modal message boxes, the Yes/No confirmation,
// the application's exception message box and the report preview; and the
// application-wide handler for exceptions that escape an event handler.
#pragma once

#include <gtkmm.h>

#include "report/Seam.h"

namespace qm {

class TGtkSeam : public TUiSeam {
public:
    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& caption, const std::string& text) override;
    void ShowException(const std::string& text) override;
    void ShowPreview(TfrxReport& report) override;
};

// The window a new dialog belongs over: the visible window with the focus,
// else the topmost visible modal window, else the main window (may be null).
Gtk::Window* ActiveWindow();

// The text shown for the exception being handled (call inside a catch block).
std::string CurrentExceptionText();

// Makes every exception that escapes a signal handler appear in
// Ui().ShowException with its text; the program then goes on. Installed once,
// further calls do nothing.
void InstallExceptionHandler();

} // namespace qm
