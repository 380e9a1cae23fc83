// The GTK side of the label-job contract: a dialog made from its own layout,
// run modally and answered from the main loop, as a user would.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <stdexcept>

#include "dialogs/LabelDialog.h"
#include "labels/Labels.Types.h"
#include "gui/GuiTest.h"
#include "support/ScriptedSeam.h"

namespace qm {
namespace {

// The ids are a contract with the code: the dialog's id equals kClassName, and the children are
// fetched by the names used below. The layout sets no signals, no default button, no modal flag
// and no fixed size, so what the tests see of these comes from the dialog code.
const char* kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkDialog" id="TTestDialog">
    <property name="title">Test labels</property>
    <child internal-child="vbox">
      <object class="GtkBox">
        <property name="visible">True</property>
        <property name="orientation">vertical</property>
        <child>
          <object class="GtkEntry" id="edt_NodeID"><property name="visible">True</property></object>
        </child>
        <child internal-child="action_area">
          <object class="GtkButtonBox">
            <property name="visible">True</property>
            <child>
              <object class="GtkButton" id="btn_Cancel">
                <property name="visible">True</property><property name="label">Cancel</property>
              </object>
            </child>
            <child>
              <object class="GtkButton" id="btn_Ok">
                <property name="visible">True</property><property name="label">OK</property>
              </object>
            </child>
          </object>
        </child>
      </object>
    </child>
  </object>
</interface>
)";

// A global, because Execute makes the dialog itself and the test has no object of its own to count
// on. It is reset before each case.
int g_builds = 0;

// The smallest dialog that fills in the label-job steps: load the record into the controls, check,
// save back and build. The base class takes this class as a template argument, so its static
// Execute can create the right type.
class TTestDialog : public TLabelDialog<TTestDialog, TRec_ATN> {
public:
    // The unit name finds the layout resource, here uTestDialog.ui, and the class name finds the
    // object inside it.
    static constexpr const char* kUnitName = "uTestDialog";
    static constexpr const char* kClassName = "TTestDialog";
    using TLabelDialog::TLabelDialog;

    Gtk::Entry& Node() const { return Get<Gtk::Entry>("edt_NodeID"); }
    void LoadControls() override { Node().set_text(FRec.NodeID); }
    // Returning false stops the OK before anything is saved or built, and the dialog stays open
    // with the focus on the empty entry.
    bool CheckInput() override {
        if (Node().get_text().empty()) {
            Ui().ShowMessage("Node ID needs a value");
            FocusControl("edt_NodeID");
            return false;
        }
        return true;
    }
    void SaveControls() override { FRec.NodeID = Node().get_text(); }
    void BuildLabels() override {
        // Counted before the throw, so a build that fails still counts as one.
        ++g_builds;
        if (FRec.NodeID == "FAIL")
            throw Exception("\"FAIL\" is an invalid integer");
    }
};

// Throws when some other dialog is open, which gives a readable failure instead of a null pointer
// in the middle of a case.
TTestDialog& Open(Gtk::Dialog& d) {
    auto* t = dynamic_cast<TTestDialog*>(&d);
    if (!t) throw std::runtime_error("the open dialog is not the test dialog");
    return *t;
}

Gtk::Button& Button(Gtk::Dialog& d, const char* name) { return Open(d).Get<Gtk::Button>(name); }

// User acts on the open dialog; the remaining fields are what must hold after Execute has
// returned.
struct TCase {
    const char* Name;
    std::function<void(TTestDialog&)> User;
    int Result;
    const char* NodeIDAfter;
    int Builds;
    std::vector<std::string> Messages;
    std::vector<std::string> Exceptions;
};

class LabelDialog : public testing::Test {
protected:
    // The layout is registered under the path where forms look for theirs, and this has to happen
    // before a test creates the dialog.
    test::TTestResource layout{"/org/quillmark/ui", {{"uTestDialog.ui", kLayout}}};
    test::TScriptedSeam ui;
};

TEST_F(LabelDialog, ModalRunEndsOnlyThroughOkCancelCloseBoxAndKeys) {
    ASSERT_TRUE(layout.Ok());
    const TCase cases[] = {
        {"OK button", [](TTestDialog& d) { d.Node().set_text("CBG01"); Button(d, "btn_Ok").clicked(); },
         mrOk, "CBG01", 1, {}, {}},
        {"Enter in an entry presses OK",
         [](TTestDialog& d) { d.Node().set_text("CBG02"); test::PressKey(d.Node(), GDK_KEY_Return); },
         mrOk, "CBG02", 1, {}, {}},
        {"Cancel button", [](TTestDialog& d) { d.Node().set_text("X"); Button(d, "btn_Cancel").clicked(); },
         mrCancel, "KEPT", 0, {}, {}},
        {"close box", [](TTestDialog& d) { d.Node().set_text("X"); test::SendDelete(d); }, mrCancel, "KEPT", 0,
         {}, {}},
        {"Escape", [](TTestDialog& d) { d.Node().set_text("X"); test::PressKey(d, GDK_KEY_Escape); }, mrCancel,
         "KEPT", 0, {}, {}},
        {"failed check keeps the dialog open",
         [](TTestDialog& d) {
             // The refused OK must leave the same dialog usable: a second OK with a value goes
             // through and builds once. The pump in between lets the focus arrive before it is
             // checked.
             d.Node().set_text("");
             Button(d, "btn_Ok").clicked();
             test::Pump();
             EXPECT_TRUE(d.get_visible());
             EXPECT_TRUE(d.Node().has_focus());
             d.Node().set_text("LATER");
             Button(d, "btn_Ok").clicked();
         },
         mrOk, "LATER", 1, {"Node ID needs a value"}, {}},
        {"an exception under OK is shown and the dialog stays open",
         [](TTestDialog& d) {
             d.Node().set_text("FAIL");
             Button(d, "btn_Ok").clicked();
             test::Pump();
             EXPECT_TRUE(d.get_visible());
             // The exception leaves the modal loop running, so the case has to end it itself.
             Button(d, "btn_Cancel").clicked();
         },
         // SaveControls ran before the failure, so the copy handed back holds the entry
         mrCancel, "FAIL", 1, {}, {"\"FAIL\" is an invalid integer"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The seam serves all cases, so what an earlier case left in it must go.
        ui.Messages.clear();
        ui.Exceptions.clear();
        g_builds = 0;
        TRec_ATN rec;
        rec.NodeID = "KEPT";
        // The test dialog has no control for the shelf. The 7 must therefore come back untouched,
        // which shows that the whole record is carried and not only the fields on screen.
        rec.Shelf = 7;
        // Shows that the lambda ran at all; otherwise the checks inside it could be skipped
        // without notice.
        bool looked = false;
        test::AnswerDialog([&](Gtk::Dialog& d) {
            TTestDialog& t = Open(d);
            looked = true;
            EXPECT_EQ(t.Node().get_text(), "KEPT") << "opens with the kept entries";
            EXPECT_FALSE(t.get_resizable());
            EXPECT_TRUE(t.get_modal());
            c.User(t);
        });
        EXPECT_EQ(TTestDialog::Execute(rec), c.Result);
        EXPECT_TRUE(looked);
        EXPECT_EQ(rec.NodeID, c.NodeIDAfter);
        EXPECT_EQ(rec.Shelf, 7);
        EXPECT_EQ(g_builds, c.Builds);
        EXPECT_EQ(ui.Messages, c.Messages);
        EXPECT_EQ(ui.Exceptions, c.Exceptions);
        EXPECT_EQ(test::ModalDialog(), nullptr) << "the dialog is gone";
    }
}

// Dialogs open in the middle of the screen, wherever the window they belong
// over stands.
TEST_F(LabelDialog, OpensCentredOnTheScreenNotOnItsParent) {
    ASSERT_TRUE(layout.Ok());
    Gtk::Window parent;
    parent.set_modal(true);   // the window a new dialog belongs over
    // A small parent in the corner keeps the two possible centres far apart. For a dialog 200 wide
    // on a screen 1000 wide, the centre of the screen gives x = 400 and the centre of this parent
    // gives x = 50.
    parent.set_default_size(300, 200);
    parent.move(0, 0);
    parent.show();
    ASSERT_TRUE(test::RunUntil([&] { return parent.get_mapped(); }));

    int x = -1, y = -1, w = 0, h = 0, screenW = 0, screenH = 0;
    test::AnswerDialog([&](Gtk::Dialog& d) {
        // The position is read only after the pending events are handled, so that the placing has
        // taken effect.
        test::Pump();
        EXPECT_EQ(d.get_transient_for(), &parent);
        d.get_position(x, y);
        d.get_size(w, h);
        screenW = d.get_screen()->get_width();
        screenH = d.get_screen()->get_height();
        d.response(Gtk::RESPONSE_CANCEL);
    });
    TRec_ATN rec;
    EXPECT_EQ(TTestDialog::Execute(rec), mrCancel);
    // Two pixels of play allow for rounding when the space left over is odd.
    EXPECT_NEAR(x, (screenW - w) / 2, 2);
    EXPECT_NEAR(y, (screenH - h) / 2, 2);
    parent.hide();
}

TEST_F(LabelDialog, MissingControlIsAClearError) {
    ASSERT_TRUE(layout.Ok());
    auto d = TTestDialog::Create();
    // Caught by hand because the text matters too: it must name both the missing control and the
    // dialog it was looked for in.
    try {
        d->Control("edt_Nothing");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("edt_Nothing"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("TTestDialog"), std::string::npos) << e.what();
    }
    // This control exists but is an entry, so asking for it as a button has to fail in the same
    // way as a missing one.
    EXPECT_THROW(d->Get<Gtk::Button>("edt_NodeID"), Exception);
}

} // namespace
} // namespace qm
