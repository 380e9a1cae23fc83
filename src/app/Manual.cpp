/*
 * Finds the program's manual and puts it on the screen. ShowManual asks FindManual for the page
 * and the README, tries yelp with the page first, and otherwise loads text through man or from the
 * README into a TManualWindow. Failures in the helpers come back as empty strings, and each one
 * moves ShowManual on to its next source, ending in a message. OpenWindow holds the single window
 * between calls.
 */
#include "app/Manual.h"

#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <glibmm/spawn.h>

#include <memory>
#include <vector>

#include "report/Seam.h"
#include "update/UpdatePaths.h"

namespace qm {

namespace {

bool IsFile(const std::string& path) { return !path.empty() && Glib::file_test(path, Glib::FILE_TEST_IS_REGULAR); }

// Runs argv and returns what it wrote on stdout; "" when it could not run or failed.
std::string Output(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    std::string out, err;
    int status = 0;
    try {
        // The list given to spawn_sync replaces the child's whole environment, so the current
        // variables are copied in first as NAME=value. listenv returns the names only.
        std::vector<std::string> environment = Glib::listenv();
        for (std::string& name : environment) name += "=" + Glib::getenv(name);
        environment.insert(environment.end(), env.begin(), env.end());
        // Blocks until the child has exited, so the window does not respond meanwhile.
        Glib::spawn_sync("", argv, environment, Glib::SPAWN_SEARCH_PATH | Glib::SPAWN_STDERR_TO_DEV_NULL, {}, &out,
                         nullptr, &status);
    } catch (const Glib::Error&) {
        return "";
    }
    // A non-zero exit status or a death by signal discards the output, even if some was written.
    return g_spawn_check_wait_status(status, nullptr) ? out : "";
}

std::string ReadAll(const std::string& path) {
    try {
        return Glib::file_get_contents(path);
    } catch (const Glib::Error&) {
        return "";
    }
}

// Null while no manual window is open; ShowManual alone sets and clears it.
TManualWindow* OpenWindow = nullptr;

} // namespace

TManualPlace FindManual(const std::string& programFile) {
    TManualPlace place;
    const std::string dir = Glib::path_get_dirname(programFile);
    for (const std::string& page : {Glib::build_filename(dir, "data", "quillmark.1"),
                                    Glib::build_filename(dir, "..", "share", "man", "man1", "quillmark.1.gz")})
        if (IsFile(page)) {
            place.ManualPage = page;
            break;
        }
    if (place.ManualPage.empty()) {
        // man -w ends the path with a newline, which has to go before the file test can match.
        std::string found = Output({"man", "-w", "quillmark"});
        while (!found.empty() && (found.back() == '\n' || found.back() == ' ')) found.pop_back();
        if (IsFile(found)) place.ManualPage = found;
    }
    for (const std::string& readme : {Glib::build_filename(dir, "..", "README.md"), Glib::build_filename(dir, "README.md")})
        if (IsFile(readme)) {
            place.Readme = readme;
            break;
        }
    return place;
}

std::string ManualPageText(const std::string& page) {
    // -l makes man read page as a file instead of searching for a name.
    return Output({"man", "-l", page}, {"MANWIDTH=80", "MANPAGER=cat", "PAGER=cat", "MAN_KEEP_FORMATTING="});
}

TManualWindow::TManualWindow(const std::string& title, const std::string& text) {
    set_title(title);
    set_default_size(760, 600);
    FView.set_editable(false);
    FView.set_cursor_visible(false);
    // man lines its columns up with spaces, which needs a fixed-width font.
    FView.set_monospace(true);
    FView.set_left_margin(8);
    FView.set_top_margin(8);
    FView.get_buffer()->set_text(text);
    FView.get_accessible()->set_name("Manual");
    FScroll.add(FView);
    add(FScroll);
    show_all_children();
}

bool TManualWindow::on_key_press_event(GdkEventKey* event) {
    if (event->keyval == GDK_KEY_Escape) {
        // Hiding is also what frees the window, through the hide handler that ShowManual connects.
        hide();
        return true;
    }
    return Gtk::Window::on_key_press_event(event);
}

void ShowManual(Gtk::Window* parent) {
    const TManualPlace place = FindManual(update::ThisProgramFile());
    // The desktop's help viewer reads manual pages itself.
    if (!place.ManualPage.empty()) {
        if (char* yelp = g_find_program_in_path("yelp")) {
            // Copied so that the C string can be freed at once, before anything below can throw.
            const std::string viewer = yelp;
            g_free(yelp);
            try {
                // Returns as soon as the viewer has started; a problem yelp meets later is not
                // noticed here.
                Glib::spawn_async("", std::vector<std::string>{viewer, "man:" + place.ManualPage},
                                  Glib::SPAWN_STDOUT_TO_DEV_NULL | Glib::SPAWN_STDERR_TO_DEV_NULL);
                return;
            } catch (const Glib::Error&) {
                // shown in our own window below
            }
        }
    }
    std::string text;
    if (!place.ManualPage.empty()) text = ManualPageText(place.ManualPage);
    // Also reached when a page was found but man could not lay it out.
    if (text.empty() && !place.Readme.empty()) text = ReadAll(place.Readme);
    if (text.empty()) {
        Ui().ShowMessage(kNoManualText);
        return;
    }
    // While a window is open its text stays as it is, and the call only brings it to the front.
    if (!OpenWindow) {
        OpenWindow = new TManualWindow(TManualWindow::kTitle, text);
        // The window is still emitting its own signal here, so deleting it has to wait for the
        // main loop. The idle callback copies the pointer, which must happen before OpenWindow is
        // cleared.
        OpenWindow->signal_hide().connect([] {
            // freed once it is closed; the next F1 makes a new one
            Glib::signal_idle().connect_once([w = OpenWindow] { delete w; });
            OpenWindow = nullptr;
        });
    }
    // a window of its own, beside the main window rather than over it
    static_cast<void>(parent);
    OpenWindow->present();
}

} // namespace qm
