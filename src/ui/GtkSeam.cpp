/*
 * Shows the program's message boxes and turns exceptions that escape signal handlers into such
 * boxes. The three message methods of TGtkSeam pass their text to RunMessageBox, which asks
 * ActiveWindow for a parent and blocks until the user answers. The handler from
 * InstallExceptionHandler gets its text from CurrentExceptionText and shows it through Ui().
 */
#include "ui/GtkSeam.h"

#include <exception>

#include "ui/Forms.h"
#include "preview/PreviewWindow.h"

namespace qm {

namespace {

int RunMessageBox(const Glib::ustring& title, const Glib::ustring& text, Gtk::MessageType type,
                  Gtk::ButtonsType buttons) {
    Gtk::Window* parent = ActiveWindow();
    std::unique_ptr<Gtk::MessageDialog> box =
        parent ? std::make_unique<Gtk::MessageDialog>(*parent, text, false, type, buttons, true)
               : std::make_unique<Gtk::MessageDialog>(text, false, type, buttons, true);
    box->set_title(title);
    box->set_position(parent ? Gtk::WIN_POS_CENTER_ON_PARENT : Gtk::WIN_POS_CENTER);
    return box->run();
}

} // namespace

void TGtkSeam::ShowMessage(const std::string& text) {
    RunMessageBox("Quillmark", text, Gtk::MESSAGE_INFO, Gtk::BUTTONS_OK);
}

bool TGtkSeam::Confirm(const std::string& caption, const std::string& text) {
    // Closing the box without an answer gives a response other than YES and so counts as No.
    return RunMessageBox(caption, text, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_YES_NO) == Gtk::RESPONSE_YES;
}

void TGtkSeam::ShowException(const std::string& text) {
    RunMessageBox("Error", text, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK);
}

void TGtkSeam::ShowPreview(TfrxReport& report) { RunPreview(report, ActiveWindow()); }

Gtk::Window* ActiveWindow() {
    Gtk::Window* modal = nullptr;
    for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
        if (!w->get_visible() || w->get_window_type() != Gtk::WINDOW_TOPLEVEL)
            continue;
        if (w->is_active())
            return w;
        // Remembered, not returned, since a later window in the list may have the focus; of
        // several modal windows the last one listed wins.
        if (w->get_modal())
            modal = w;
    }
    if (modal)
        return modal;
    return (Main && Main->get_visible()) ? Main : nullptr;
}

std::string CurrentExceptionText() {
    try {
        // Rethrows the exception in flight so that its type picks the branch; with none in flight
        // this would end the program.
        throw;
    } catch (const Glib::Exception& e) {
        return e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

void InstallExceptionHandler() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    Glib::add_exception_handler([] {
        const std::string text = CurrentExceptionText();
        try {
            Ui().ShowException(text);
        } catch (...) {
            // the message box itself failed: nothing more can be shown
        }
    });
}

} // namespace qm
