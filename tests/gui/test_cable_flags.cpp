// The cable flags dialog on a real display: its layout and keys, the list
// built with Add, Update and Delete as a user does it, and OK printing the
// listed cables only.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <gdk/gdkkeysyms.h>

#include <string>
#include <vector>

#include "dialogs/uCable_Flags.h"
#include "gui/DialogTest.h"
#include "gui/GuiTest.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

namespace qm {
namespace {

using test::dialogs::HasFocus;
using test::Pump;
using Rows = std::vector<std::string>;

// The rows as the list view shows them, cells joined by "|".
Rows Shown(TCable_Flags& d) {
    Rows rows;
    for (const Gtk::TreeModel::iterator& row : d.vstLabels.get_model()->children()) {
        std::string s;
        for (int c = 0; c < TCable_Flags::kColumns; ++c) s += (c ? "|" : "") + d.vstLabelsGetText(row, c);
        rows.push_back(s);
    }
    return rows;
}

// The fields as they stand, joined like a row.
std::string Fields(TCable_Flags& d) {
    TCableLabel c;
    d.SaveLabel(c);
    return c.PointA + "|" + c.PointB + "|" + c.PrintEnds + "|" + cableflags::MmText(c.CableDiameter) + "|" +
           cableflags::MmText(c.TextMargin) + "|" + (c.PrintBothSides ? "Y" : "N");
}

void Enter(TCable_Flags& d, const std::string& a, const std::string& b, const std::string& ends, int diameter,
           int margin, bool both) {
    d.edt_PointA.set_text(a);
    d.edt_PointB.set_text(b);
    SetComboText(d.cb_PrintEnds, ends);
    SetSpinValue(d.spin_CableDiameter, diameter);
    SetSpinValue(d.spin_TextMargin, margin);
    d.chbx_PrintBothSides.set_active(both);
}

void Select(TCable_Flags& d, std::initializer_list<int> rows) {
    auto sel = d.vstLabels.get_selection();
    sel->unselect_all();
    for (int r : rows) sel->select(Gtk::TreeModel::Path(std::to_string(r)));
    Pump();
}

std::size_t SelectedCount(TCable_Flags& d) { return d.vstLabels.get_selection()->count_selected_rows(); }

TEST(CableFlagsDialog, LayoutOpeningValuesAndKeys) {
    test::TScriptedSeam ui;
    test::dialogs::TShown<TCable_Flags> o;
    TCable_Flags& d = *o.Dlg;
    EXPECT_EQ(d.get_title(), "Cable Flags (Brother)");
    EXPECT_FALSE(d.get_resizable());
    EXPECT_EQ(d.get_width(), 978);
    EXPECT_EQ(test::dialogs::ControlsHeight(d), 320);
    EXPECT_TRUE(HasFocus(d, d.edt_PointA));

    struct { const char* Label; const char* Caption; Gtk::Widget* Control; } const labels[] = {
        {"lbl_PointA", "Point A", &d.edt_PointA},
        {"lbl_PointB", "Point B", &d.edt_PointB},
        {"lbl_PrintEnds", "Print Ends", &d.cb_PrintEnds},
        {"lbl_CableDiameter", "Cable Diameter", &d.spin_CableDiameter},
        {"lbl_TextMargin", "Text Margin", &d.spin_TextMargin},
    };
    for (const auto& l : labels) {
        auto& label = d.Get<Gtk::Label>(l.Label);
        EXPECT_EQ(label.get_text(), l.Caption) << l.Label;
        EXPECT_EQ(label.get_mnemonic_widget(), l.Control) << l.Label;
    }
    EXPECT_EQ(d.chbx_PrintBothSides.get_label(), "Print Both _Sides");
    // The caption stands left of the box.
    EXPECT_EQ(d.chbx_PrintBothSides.get_direction(), Gtk::TEXT_DIR_RTL);
    for (Gtk::Entry* e : {&d.edt_PointA, &d.edt_PointB}) EXPECT_EQ(e->get_placeholder_text(), "2a4s1c201p3");
    EXPECT_EQ(test::dialogs::Items(d.cb_PrintEnds), (Rows{"Both", "Point A", "Point B"}));
    EXPECT_FALSE(d.cb_PrintEnds.get_has_entry());
    // Millimetres in tenths, over the range of a 32-bit count of tenths.
    for (Gtk::SpinButton* s : {&d.spin_CableDiameter, &d.spin_TextMargin}) {
        double lo = 0, hi = 0;
        s->get_range(lo, hi);
        EXPECT_EQ(lo, INT32_MIN / 10.0);
        EXPECT_EQ(hi, INT32_MAX / 10.0);
        EXPECT_EQ(s->get_digits(), 1u);
    }
    EXPECT_EQ(d.spin_CableDiameter.get_text(), "6");
    EXPECT_EQ(static_cast<Gtk::Label&>(d.Control("lbl_CableDiameterUnit")).get_text(), "mm");
    EXPECT_EQ(static_cast<Gtk::Label&>(d.Control("lbl_TextMarginUnit")).get_text(), "mm");
    EXPECT_EQ(Fields(d), "||Both|6|1|N");
    EXPECT_EQ(Shown(d), Rows{});

    // The list view: six fixed columns with their headers, whole rows, several at once.
    const char* const headers[] = {"Point A", "Point B", "Print Ends", "Cable Diameter", "Text Margin", "Both Sides"};
    const int widths[] = {100, 100, 65, 65, 65, 65};
    ASSERT_EQ(d.vstLabels.get_n_columns(), 6u);
    for (int i = 0; i < 6; ++i) {
        Gtk::TreeViewColumn* col = d.vstLabels.get_column(i);
        EXPECT_EQ(col->get_title(), headers[i]);
        EXPECT_EQ(col->get_fixed_width(), widths[i]);
        EXPECT_FLOAT_EQ(col->get_alignment(), i < 2 ? 0.0f : 0.5f);
        EXPECT_TRUE(col->get_resizable());
        EXPECT_EQ(col->get_sort_column_id(), -1);   // a click on the header sorts nothing
        // Each header is shown whole within its column (wrapped at its blank
        // where it must), and its tooltip names it too.
        auto* header = dynamic_cast<Gtk::Label*>(col->get_widget());
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->get_text(), headers[i]);
        EXPECT_EQ(header->get_tooltip_text(), headers[i]);
        EXPECT_FALSE(header->get_layout()->is_ellipsized()) << headers[i];
        int lw = 0, lh = 0;
        header->get_layout()->get_pixel_size(lw, lh);
        EXPECT_LE(lw, header->get_allocated_width()) << headers[i];
        EXPECT_LE(lh, header->get_allocated_height()) << headers[i];
        // within the column's header button, in the list's coordinates
        int hx = 0, hy = 0, bx = 0, by = 0;
        ASSERT_TRUE(header->translate_coordinates(d.vstLabels, 0, 0, hx, hy));
        ASSERT_TRUE(col->get_button()->translate_coordinates(d.vstLabels, 0, 0, bx, by));
        EXPECT_GE(hx, bx) << headers[i];
        EXPECT_LE(hx + header->get_allocated_width(), bx + col->get_button()->get_allocated_width()) << headers[i];
        EXPECT_LE(hy + header->get_allocated_height(), by + col->get_button()->get_allocated_height()) << headers[i];
    }
    EXPECT_TRUE(d.vstLabels.get_headers_visible());
    // The header row is 38 pixels high: the first row starts below it.
    {
        int bx = 0, by = 0;
        d.vstLabels.convert_bin_window_to_widget_coords(0, 0, bx, by);
        EXPECT_EQ(by, 38);
    }
    EXPECT_FALSE(d.vstLabels.get_reorderable());
    EXPECT_EQ(d.vstLabels.get_selection()->get_mode(), Gtk::SELECTION_MULTIPLE);
    EXPECT_EQ(d.vstLabels.get_grid_lines(), Gtk::TREE_VIEW_GRID_LINES_BOTH);

    // The designations keep their case.
    EXPECT_EQ(test::dialogs::Typed(d.edt_PointA, "2a4s1c"), "2a4s1c");

    const std::vector<const char*> order{"edt_PointA", "edt_PointB", "cb_PrintEnds", "spin_CableDiameter",
                                         "spin_TextMargin", "chbx_PrintBothSides", "btn_Ok", "btn_Cancel",
                                         "btn_Add", "btn_Update", "btn_Delete", "vstLabels"};
    EXPECT_EQ(test::dialogs::TabWalk(d, order), std::vector<std::string>(order.begin(), order.end()));

    // OK is not the default button and Escape does not cancel.
    EXPECT_FALSE(d.Get<Gtk::Button>("btn_Ok").has_default());
    d.edt_PointB.set_text("B");
    d.edt_PointA.activate();
    test::PressKey(d, GDK_KEY_Escape);
    Pump();
    EXPECT_TRUE(d.get_visible());
    EXPECT_EQ(ui.Previews, 0);
}

TEST(CableFlagsDialog, AddUpdateDeleteWorkOnTheFirstSelectedRowAndRebuildTheList) {
    test::TScriptedSeam ui;
    test::dialogs::TShown<TCable_Flags> o;
    TCable_Flags& d = *o.Dlg;
    Enter(d, "a1", "b1", "Both", 6, 1, false);
    d.btn_Add.clicked();
    Enter(d, "a2", "b2", "Point A", 10, 2, true);
    d.btn_Add.clicked();
    Enter(d, "a3", "b3", "Point B", 40, -62, false);
    d.btn_Add.clicked();
    d.btn_Add.clicked();   // the fields stay: the same cable again
    EXPECT_EQ(Shown(d), (Rows{"a1|b1|Both|6|1|N", "a2|b2|Point A|10|2|Y", "a3|b3|Point B|40|-62|N",
                              "a3|b3|Point B|40|-62|N"}));
    EXPECT_EQ(SelectedCount(d), 0u);

    // Selecting a row fills all six fields; with rows 3 and 1 selected the
    // first in list order counts.
    Select(d, {1});
    EXPECT_EQ(Fields(d), "a2|b2|Point A|10|2|Y");
    Select(d, {2, 0});
    EXPECT_EQ(Fields(d), "a1|b1|Both|6|1|N");

    Enter(d, "A1", "B1", "Point B", 7, 0, true);
    d.btn_Update.clicked();
    EXPECT_EQ(Shown(d), (Rows{"A1|B1|Point B|7|0|Y", "a2|b2|Point A|10|2|Y", "a3|b3|Point B|40|-62|N",
                              "a3|b3|Point B|40|-62|N"}));
    EXPECT_EQ(SelectedCount(d), 0u);
    EXPECT_EQ(Fields(d), "A1|B1|Point B|7|0|Y");

    Select(d, {2, 1});
    d.btn_Delete.clicked();   // no question
    EXPECT_EQ(Shown(d), (Rows{"A1|B1|Point B|7|0|Y", "a3|b3|Point B|40|-62|N", "a3|b3|Point B|40|-62|N"}));
    EXPECT_EQ(SelectedCount(d), 0u);
    EXPECT_EQ(Fields(d), "a2|b2|Point A|10|2|Y");   // loaded by the selection, kept

    // With nothing selected Update and Delete change nothing.
    d.btn_Update.clicked();
    d.btn_Delete.clicked();
    EXPECT_EQ(Shown(d).size(), 3u);
    EXPECT_EQ(ui.Messages, Rows{});
}

TEST(CableFlagsDialog, RefusedFieldsChangeNothingAndFocusTheirControl) {
    test::TScriptedSeam ui;
    test::dialogs::TShown<TCable_Flags> o;
    TCable_Flags& d = *o.Dlg;
    Enter(d, "a1", "b1", "Both", 6, 1, false);
    d.btn_Add.clicked();
    const Rows before = Shown(d);

    struct {
        const char* A;
        const char* B;
        int Diameter, Margin;
        const char* Message;
        Gtk::Widget* Focus;
    } const cases[] = {
        {"X", "", 6, 1, "Point B needs a value", &d.edt_PointB},
        {"", "Y", 6, 1, "Point A needs a value", &d.edt_PointA},
        {"X", "Y", 0, 1, "Cable diameter must be more than 0", &d.spin_CableDiameter},
        {"X", "Y", -3, 1, "Cable diameter must be more than 0", &d.spin_CableDiameter},
        {"X", "Y", 40, -63, "Text margin is too small for the cable diameter", &d.spin_TextMargin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        for (Gtk::Button* b : {&d.btn_Add, &d.btn_Update}) {
            Enter(d, c.A, c.B, "Both", c.Diameter, c.Margin, false);
            d.edt_PointA.grab_focus();
            ui.Messages.clear();
            // Update shows the message even though no row is selected.
            b->clicked();
            Pump();
            EXPECT_EQ(ui.Messages, Rows{c.Message});
            EXPECT_TRUE(HasFocus(d, *c.Focus));
            EXPECT_EQ(Shown(d), before);
        }
    }
    // An emptied spin edit counts as 0: no diameter is refused, no margin is fine.
    Enter(d, "X", "Y", "Both", 6, 1, false);
    d.spin_CableDiameter.set_text("");
    ui.Messages.clear();
    d.btn_Add.clicked();
    EXPECT_EQ(ui.Messages, Rows{"Cable diameter must be more than 0"});
    Enter(d, "X", "Y", "Both", 6, 1, false);
    d.spin_TextMargin.set_text("");
    d.btn_Add.clicked();
    EXPECT_EQ(Shown(d).back(), "X|Y|Both|6|0|N");
    d.btn_Delete.clicked();   // nothing selected: stays
    Select(d, {1});
    d.btn_Delete.clicked();
    EXPECT_EQ(Shown(d), before);

        // A failing Update with a row selected leaves the row as it was.
    Select(d, {0});
    Enter(d, "X", "", "Both", 6, 1, false);
    d.btn_Update.clicked();
    EXPECT_EQ(Shown(d), before);
}

TEST(CableFlagsDialog, OkPrintsTheListedCablesOnlyAndEveryOpeningStartsAfresh) {
    test::TScriptedSeam ui;
    Rows printed;
    ui.OnPreview = [&printed](TfrxReport& r) {
        printed.clear();
        for (const auto& p : r.Pages()) printed.push_back(p->Memos()[0]->Text + "/" + p->Memos()[1]->Text);
    };
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TCable_Flags&>(dlg);
        Enter(d, "2a4s1c201p3", "2a5s2c101p1", "Both", 6, 1, false);
        d.btn_Add.clicked();
        Enter(d, "X1", "Y1", "Point B", 6, 1, false);
        d.btn_Add.clicked();
        Enter(d, "NOT", "LISTED", "Point A", 6, 1, false);   // in the fields only
        d.Get<Gtk::Button>("btn_Ok").clicked();
    });
    EXPECT_EQ(TCable_Flags::Execute(), mrOk);
    EXPECT_EQ(printed, (Rows{"2a4s1c201p3/2a5s2c101p1", "2a5s2c101p1/2a4s1c201p3", "Y1/X1"}));

    // The next opening has an empty list and the layout's values; OK on it
    // opens an empty preview.
    std::string fields;
    test::AnswerDialog([&fields](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TCable_Flags&>(dlg);
        fields = Fields(d) + " rows " + std::to_string(Shown(d).size());
        d.Get<Gtk::Button>("btn_Ok").clicked();
    });
    EXPECT_EQ(TCable_Flags::Execute(), mrOk);
    EXPECT_EQ(fields, "||Both|6|1|N rows 0");
    EXPECT_EQ(ui.Previews, 2);
    EXPECT_EQ(printed, Rows{});

    // Cancel: no preview.
    test::AnswerDialog([](Gtk::Dialog& dlg) { dynamic_cast<TCable_Flags&>(dlg).Get<Gtk::Button>("btn_Cancel").clicked(); });
    EXPECT_EQ(TCable_Flags::Execute(), mrCancel);
    EXPECT_EQ(ui.Previews, 2);
}

// Typed into the spin edits: tenths with a point or a comma in the cable's
// millimetres, whole numbers elsewhere; a character an edit cannot take is
// refused (the bell) and the edit keeps its text.
TEST(CableFlagsDialog, SpinEditsTakeWhatTheyCanAndRefuseTheRest) {
    test::TScriptedSeam ui;
    test::dialogs::TShown<TCable_Flags> o;
    TCable_Flags& d = *o.Dlg;
    struct { const char* Typed; const char* Shown; double Mm; } const cases[] = {
        {"6.5", "6.5", 6.5}, {"6,5", "6,5", 6.5}, {"12", "12", 12}, {"6x5", "65", 65}, {"-1.5", "-1.5", -1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        d.spin_CableDiameter.grab_focus();
        d.spin_CableDiameter.select_region(0, -1);
        Pump();
        test::TypeKeys(d, c.Typed);
        EXPECT_EQ(d.spin_CableDiameter.get_text(), c.Shown);
        EXPECT_EQ(SpinMm(d.spin_CableDiameter), c.Mm);
    }
    // Shown again as the list shows it.
    EXPECT_EQ(d.spin_CableDiameter.get_text(), "-1.5");
    d.spin_CableDiameter.set_value(6.5);
    EXPECT_EQ(d.spin_CableDiameter.get_text(), "6.5");
    // A text that is no number: the value stays.
    d.spin_CableDiameter.set_text("6..5");
    EXPECT_EQ(SpinMm(d.spin_CableDiameter), 6.5);
}

} // namespace
} // namespace qm
