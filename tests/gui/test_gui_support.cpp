// The GUI test support itself: a hanging modal loop must end in a failure,
// not in a hung test run.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "gui/GuiTest.h"

namespace qm {
namespace {

TEST(GuiTestSupport, WatchdogFailsTheTestAndEndsAHangingDialog) {
    EXPECT_NONFATAL_FAILURE(
        {
            test::TWatchdog dog(0.3);
            Gtk::Dialog dialog("never answered");
            dialog.set_modal(true);
            dialog.add_button("OK", Gtk::RESPONSE_OK);
            const int r = dialog.run();  // would wait for a person forever
            EXPECT_NE(r, Gtk::RESPONSE_OK);
            EXPECT_TRUE(dog.Fired());
        },
        "watchdog");
}

TEST(GuiTestSupport, AnswerWithoutADialogIsReported) {
    EXPECT_NONFATAL_FAILURE(
        {
            test::AnswerDialog([](Gtk::Dialog& d) { d.response(Gtk::RESPONSE_OK); }, 0.2);
            bool done = false;
            Glib::signal_timeout().connect_once([&] { done = true; }, 400);
            test::RunUntil([&] { return done; });
            EXPECT_FALSE(test::AnswerWasGiven());
        },
        "no modal dialog appeared");
}

} // namespace
} // namespace qm
