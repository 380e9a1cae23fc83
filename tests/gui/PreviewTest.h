// Shared support for the tests of the preview window: a preview shown on
// screen, and an answer for its file choosers.
#pragma once

#include "gui/GuiTest.h"

#include <gtkmm/filechooserdialog.h>

#include <functional>
#include <memory>
#include <string>

#include "preview/PreviewWindow.h"

namespace qm::test {

// A preview shown on screen, with its canvas laid out and drawn once.
class TShownPreview {
public:
    explicit TShownPreview(TfrxReport& report) : Window(report, nullptr) {
        Window.show();
        EXPECT_TRUE(RunUntil([this] {
            return Window.get_mapped() && Window.Canvas().get_allocated_height() > 200 &&
                   Window.Canvas().DrawCount() > 0;
        })) << "the preview was not shown and drawn";
        Pump();
    }
    ~TShownPreview() { Window.hide(); Pump(); }

    // Lets the canvas draw once more after a change and waits for it.
    void Redraw() {
        const std::size_t before = Window.Canvas().DrawCount();
        Window.Canvas().queue_draw();
        EXPECT_TRUE(RunUntil([&] { return Window.Canvas().DrawCount() > before; })) << "no draw";
    }

    TPreviewWindow Window;
};

// Answers the next file chooser: pick() sets it up (folder, name, file) and
// the chooser is accepted once it shows the wanted file (it loads folders in
// the background, and accepts only once it knows the target).
inline void AnswerChooser(const std::string& want, std::function<void(Gtk::FileChooserDialog&)> pick) {
    AnswerDialog([want, pick](Gtk::Dialog& d) {
        auto* chooser = dynamic_cast<Gtk::FileChooserDialog*>(&d);
        ASSERT_NE(chooser, nullptr);
        pick(*chooser);
        auto poll = std::make_shared<sigc::connection>();
        *poll = Glib::signal_timeout().connect(
            [chooser, want] {
                if (chooser->get_filename() != want) return true;
                chooser->response(Gtk::RESPONSE_ACCEPT);
                return false;
            },
            20);
        chooser->signal_hide().connect([poll] { poll->disconnect(); });
    });
}

} // namespace qm::test
