// Help › Manual (F1): the program's manual page in the desktop's help
// viewer where one is installed, else that page (or, without one, the
// README) in a window of its own; when neither is there, a message says
// where the manual is to be had. F1 never does nothing.
#pragma once

#include <gtkmm.h>

#include <string>

namespace qm {

struct TManualPlace {
    std::string ManualPage;   // quillmark(1), or "" when not installed
    std::string Readme;       // README.md, or ""
};

// Where the manual is for the program file: the page built beside it
// (data/quillmark.1 of a build), the one of its install prefix
// (../share/man/man1/quillmark.1.gz), else the one man(1) finds; the README
// beside the build or the program's folder.
TManualPlace FindManual(const std::string& programFile);

// The manual page as plain text, as man(1) lays it out 80 columns wide
// ("" when man cannot).
std::string ManualPageText(const std::string& page);

// What F1 does, over parent (may be null).
void ShowManual(Gtk::Window* parent);

// The window of its own; a second F1 brings it to the front again.
class TManualWindow : public Gtk::Window {
public:
    static constexpr const char* kTitle = "Quillmark manual";
    TManualWindow(const std::string& title, const std::string& text);
    std::string Text() const { return FView.get_buffer()->get_text(); }

protected:
    bool on_key_press_event(GdkEventKey* event) override;

private:
    Gtk::ScrolledWindow FScroll;
    Gtk::TextView FView;
};

inline constexpr const char* kNoManualText =
    "No manual is installed with this copy of Quillmark. Once its package is installed, \"man quillmark\" "
    "and \"man quillmark-batch\" describe the programs; the README.md of its source folder describes "
    "building, installing and using it.";

} // namespace qm
