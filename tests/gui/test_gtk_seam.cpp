// The GTK message boxes behind the UI seam, answered as a user would.
#include <gtest/gtest.h>

#include "ui/GtkSeam.h"
#include "gui/GuiTest.h"

namespace qm {
namespace {

// Puts up the message boxes of the GTK seam from a table of cases and answers each from code. The
// answer callback is handed over first; the seam call then runs its dialog until that callback has
// copied out the title, text and message type and sent the case's response. The copies are
// compared once the call has returned, when the dialog can no longer be asked.
TEST(GtkSeam, MessageBoxesShowTheirTextAndReturnTheAnswer) {
    struct TCase {
        const char* Name;
        std::function<bool(TGtkSeam&)> Ask;
        int Response;
        bool Result;
        const char* Title;
        const char* Text;
        Gtk::MessageType Type;
    };
    // The closed case sends the response GTK gives when a dialog is dismissed without a button,
    // and it must count as No. Cases without an answer return a fixed false to fit the table.
    const TCase cases[] = {
        {"message", [](TGtkSeam& s) { s.ShowMessage("Fibers must be more than 0"); return false; },
         Gtk::RESPONSE_OK, false, "Quillmark", "Fibers must be more than 0", Gtk::MESSAGE_INFO},
        {"confirm yes", [](TGtkSeam& s) { return s.Confirm("Update", "Install version 1.0.2?"); },
         Gtk::RESPONSE_YES, true, "Update", "Install version 1.0.2?", Gtk::MESSAGE_QUESTION},
        {"confirm no", [](TGtkSeam& s) { return s.Confirm("Update", "Install?"); }, Gtk::RESPONSE_NO, false,
         "Update", "Install?", Gtk::MESSAGE_QUESTION},
        {"confirm closed", [](TGtkSeam& s) { return s.Confirm("Update", "Install?"); },
         Gtk::RESPONSE_DELETE_EVENT, false, "Update", "Install?", Gtk::MESSAGE_QUESTION},
        {"exception", [](TGtkSeam& s) { s.ShowException("\"x\" is an invalid integer"); return false; },
         Gtk::RESPONSE_OK, false, "Error", "\"x\" is an invalid integer", Gtk::MESSAGE_ERROR},
    };
    TGtkSeam seam;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string title, text;
        // No case expects this value, so a dialog that is not a Gtk::MessageDialog fails the type
        // check.
        Gtk::MessageType type = Gtk::MESSAGE_OTHER;
        test::AnswerDialog([&](Gtk::Dialog& d) {
            title = d.get_title();
            text = test::MessageText(d);
            if (auto* box = dynamic_cast<Gtk::MessageDialog*>(&d))
                type = box->property_message_type().get_value();
            d.response(c.Response);
        });
        EXPECT_EQ(c.Ask(seam), c.Result);
        EXPECT_TRUE(test::AnswerWasGiven());
        EXPECT_EQ(title, c.Title);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(type, c.Type);
        EXPECT_EQ(test::ModalDialog(), nullptr);
    }
}

} // namespace
} // namespace qm
