// The block-strip dialogs (General 2 Mbps, Tie cable, Martis subs ties) on a
// real display: their layouts, which key presses OK or closes them, their
// refusals in order with the focus on the refused control, and the kept
// record through OK, Cancel and Escape.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs/uBlocks_MartisSubs.h"
#include "dialogs/uE1s_General.h"
#include "dialogs/uE1s_TieCable.h"
#include "gui/DialogTest.h"
#include "gui/GuiTest.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

namespace qm {
namespace {

using test::Pump;
using namespace test::dialogs;

struct TLabel {
    const char* Id;
    const char* Caption;   // as shown
    const char* Control;
};

// Every label shows its caption, names its control and stands right-aligned
// to the left of it; "&" is shown as it stands.
template <class TDialog>
void ExpectLabels(TDialog& d, const std::vector<TLabel>& labels) {
    for (const TLabel& l : labels) {
        SCOPED_TRACE(l.Id);
        auto& label = d.template Get<Gtk::Label>(l.Id);
        EXPECT_EQ(label.get_text(), l.Caption);
        EXPECT_EQ(label.get_mnemonic_widget(), &d.Control(l.Control));
        EXPECT_EQ(label.get_xalign(), 1.0f);
        int lx = 0, ly = 0, cx = 0, cy = 0;
        label.translate_coordinates(d, 0, 0, lx, ly);
        d.Control(l.Control).translate_coordinates(d, 0, 0, cx, cy);
        EXPECT_LT(lx + label.get_allocated_width(), cx + 1);
        EXPECT_LT(std::abs((ly + label.get_allocated_height() / 2) -
                           (cy + d.Control(l.Control).get_allocated_height() / 2)), 4);
    }
}

// Presses OK on entries it refuses; what was said and where the focus went.
template <class TDialog>
std::string PressOk(TDialog& d, test::TScriptedSeam& ui, const std::vector<const char*>& names) {
    const std::size_t before = ui.Messages.size();
    d.template Get<Gtk::Button>("btn_Ok").clicked();
    Pump();
    const std::string said = ui.Messages.size() > before ? ui.Messages.back() : "(nothing said)";
    return said + " -> " + Focused(d, names);
}

// The texts of every page of the previewed report, one string per page.
std::vector<std::string> PageTexts(const TfrxReport& r) {
    std::vector<std::string> pages;
    for (const auto& p : r.Pages()) {
        std::string s;
        for (const auto& m : p->Memos()) s += (s.empty() ? "" : "|") + m->Text;
        pages.push_back(s);
    }
    return pages;
}

// ---------------------------------------------------------------- General 2 Mbps

const std::vector<const char*> kGeneralOrder = {"edt_SysName",     "edt_SysPos",       "spin_Card",
                                                "spin_PortsPerCard", "spin_TotalPorts", "cb_PortsCountFrom",
                                                "cb_BlockType",    "spin_FirstRxiPos", "spin_FirstTxoPos",
                                                "btn_Ok",          "btn_Cancel"};

auto GeneralFields(const TRec_E1sGeneral& r) {
    return std::make_tuple(r.SysName, r.SysPos, r.FirstCard, r.PortsPerCard, r.TotalPorts, r.PortsCountFrom,
                           r.BlockType, r.FirstRxiPos, r.FirstTxoPos);
}

TEST(GeneralDialog, LayoutHoldsTheControlsWithTheirTextsItemsAndTabOrder) {
    TShown<TE1s_General> o;
    TE1s_General& d = *o.Dlg;
    EXPECT_EQ(d.get_title(), "E1's General");
    EXPECT_FALSE(d.get_resizable());
    EXPECT_EQ(d.get_width(), 379);
    EXPECT_EQ(test::dialogs::ControlsHeight(d), 485);
    EXPECT_TRUE(HasFocus(d, d.edt_SysName));
    ExpectLabels(d, {{"lbl_SysName", "System Name", "edt_SysName"},
                     {"lbl_SysPos", "System Position", "edt_SysPos"},
                     {"lbl_Card", "First Card No", "spin_Card"},
                     {"lbl_PortsPerCard", "Ports/Card", "spin_PortsPerCard"},
                     {"lbl_TotalPorts", "Number of Ports", "spin_TotalPorts"},
                     {"lbl_PortsCountFrom", "Ports Count From", "cb_PortsCountFrom"},
                     {"lbl_BlockType", "Block Type", "cb_BlockType"},
                     {"lbl_FirstRxiPos", "First RXI Position", "spin_FirstRxiPos"},
                     {"lbl_FirstTxoPos", "First TXO Position", "spin_FirstTxoPos"}});
    EXPECT_EQ(d.edt_SysName.get_placeholder_text(), "HZL+001 (HIT 7025)");
    EXPECT_EQ(d.edt_SysPos.get_placeholder_text(), "2A4S6");
    const std::pair<Gtk::Widget*, const char*> hints[] = {
        {&d.edt_SysName, "System Name e.g. HZL+0001 (HIT 7025)\nAdding the system type is very helpful."},
        {&d.edt_SysPos, "Just the rack and shelf number. Card entered below."},
        {&d.spin_Card, "The first card on which the first port is located."},
        {&d.spin_PortsPerCard, "The number of ports each card contains."},
        {&d.spin_TotalPorts, "The total number of ports wired ."},
        {&d.cb_PortsCountFrom, "Some system ports count from 0 and others count from 1."},
        {&d.cb_BlockType, "The type of block.\n(NC) Norther Cape wire RXI and TXO on the same block."},
        {&d.spin_FirstRxiPos, "First position of the first port RXI.\n(NC) This will just be the first position."},
        {&d.spin_FirstTxoPos, ""},
    };
    for (const auto& [w, hint] : hints) EXPECT_EQ(w->get_tooltip_text(), hint) << w->get_name();
    EXPECT_EQ(Items(d.cb_PortsCountFrom), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Items(d.cb_BlockType), (std::vector<std::string>{"Krone", "Krone (NC)", "Quante", "Quante (NC)"}));
    EXPECT_FALSE(d.cb_PortsCountFrom.get_has_entry() || d.cb_BlockType.get_has_entry());
    SpinsAreUnlimited({&d.spin_Card, &d.spin_PortsPerCard, &d.spin_TotalPorts, &d.spin_FirstRxiPos, &d.spin_FirstTxoPos});
    EXPECT_EQ(Typed(d.edt_SysName, "hzl+001 (hit 7025)"), "HZL+001 (HIT 7025)");
    EXPECT_EQ(Typed(d.edt_SysPos, "2a4s6"), "2A4S6");
    EXPECT_EQ(TabWalk(d, kGeneralOrder), std::vector<std::string>(kGeneralOrder.begin(), kGeneralOrder.end()));
    // The groups stand apart: a wider gap above the card and the block type.
    auto top = [&](Gtk::Widget& w) { int x = 0, y = 0; w.translate_coordinates(d, 0, 0, x, y); return y; };
    const int row = top(d.spin_PortsPerCard) - top(d.spin_Card);
    EXPECT_GT(top(d.spin_Card) - top(d.edt_SysPos), row + 4);
    EXPECT_GT(top(d.cb_BlockType) - top(d.cb_PortsCountFrom), row + 4);
    // OK is not the default button.
    EXPECT_EQ(d.get_default_widget(), nullptr);
}

TEST(GeneralDialog, LayoutsPreselectedBlockTypeIsNeverSeen) {
    std::unique_ptr<TE1s_General> fresh = TE1s_General::Create();
    EXPECT_EQ(ComboText(fresh->cb_BlockType), "Krone (NC)");   // as the layout stands
    fresh.reset();

    test::TScriptedSeam ui;
    TRec_E1sGeneral kept;
    std::string shown;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        shown = ComboText(dynamic_cast<TE1s_General&>(dlg).cb_BlockType);
        dlg.response(Gtk::RESPONSE_CANCEL);
    });
    EXPECT_EQ(TE1s_General::Execute(kept), mrCancel);
    EXPECT_EQ(shown, "Krone");
}

TEST(GeneralDialog, RefusalsInOrderEnterDoesNotPrintOkBuildsEscapeKeepsTheLastOk) {
    test::TScriptedSeam ui;
    std::vector<std::string> preview;
    ui.OnPreview = [&](TfrxReport& r) { preview = PageTexts(r); };
    TRec_E1sGeneral kept;
    kept.TotalPorts = 3;
    const auto start = GeneralFields(kept);

    std::vector<std::string> said;
    std::size_t strips = 0;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TE1s_General&>(dlg);
        SetSpinValue(d.spin_TotalPorts, 100001);
        said.push_back(PressOk(d, ui, kGeneralOrder));
        d.edt_SysName.set_text("HZL+001");
        said.push_back(PressOk(d, ui, kGeneralOrder));
        d.edt_SysPos.set_text("2A4S6");
        said.push_back(PressOk(d, ui, kGeneralOrder));
        // Nothing stored by a refusal: Enter in an edit does not press OK.
        SetSpinValue(d.spin_TotalPorts, 5);
        d.cb_BlockType.set_active(btQuanteNC);
        d.edt_SysPos.grab_focus();
        Pump();
        test::SendKey(d, GDK_KEY_Return);
        Pump();
        said.push_back(std::to_string(ui.Previews) + " previews, " + (d.get_visible() ? "open" : "closed"));
        d.Get<Gtk::Button>("btn_Ok").clicked();
        strips = d.FBlocks.size();
    });
    EXPECT_EQ(TE1s_General::Execute(kept), mrOk);
    EXPECT_EQ(said, (std::vector<std::string>{"System Name needs a value -> edt_SysName",
                                              "System Position needs a value -> edt_SysPos",
                                              "Number of ports cannot be more than 100000 -> spin_TotalPorts",
                                              "0 previews, open"}));
    EXPECT_EQ(strips, 2u);
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_EQ(preview[0].substr(0, 40), "RXI/TXO T&P Labels|RXI|HZL+001|2A4S6|TXO");
    EXPECT_NE(GeneralFields(kept), start);
    EXPECT_EQ(kept.BlockType, btQuanteNC);
    EXPECT_EQ(kept.TotalPorts, 5);

    // Changes, then Escape: the record stays as the OK left it.
    const auto afterOk = GeneralFields(kept);
    test::AnswerDialog([](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TE1s_General&>(dlg);
        EXPECT_EQ(d.edt_SysName.get_text(), "HZL+001");
        d.edt_SysName.set_text("OTHER");
        SetSpinValue(d.spin_TotalPorts, 99);
        test::SendKey(d, GDK_KEY_Escape);
    });
    EXPECT_EQ(TE1s_General::Execute(kept), mrCancel);
    EXPECT_EQ(GeneralFields(kept), afterOk);
    EXPECT_EQ(ui.Previews, 1);
}

// ---------------------------------------------------------------- Tie cable

const std::vector<const char*> kTieOrder = {"edt_RackA",     "spin_PosA",    "edt_CableName", "spin_NumTies",
                                            "spin_FirstTie", "cb_BlockType", "edt_RackB",     "spin_PosB",
                                            "btn_Ok",        "btn_Cancel"};

TEST(TieCableDialog, LayoutHoldsThreeColumnsWithTheirTextsItemsAndTabOrder) {
    TShown<TE1s_TieCable> o;
    TE1s_TieCable& d = *o.Dlg;
    EXPECT_EQ(d.get_title(), "Tie Cable");
    EXPECT_FALSE(d.get_resizable());
    EXPECT_EQ(d.get_width(), 728);
    EXPECT_EQ(test::dialogs::ControlsHeight(d), 255);
    EXPECT_TRUE(HasFocus(d, d.edt_RackA));
    ExpectLabels(d, {{"lbl_RackA", "Rack A", "edt_RackA"},
                     {"lbl_PosA", "Position Side A", "spin_PosA"},
                     {"lbl_CableName", "Cable Name", "edt_CableName"},
                     {"lbl_NumTies", "Number of Ties", "spin_NumTies"},
                     {"lbl_FirstTie", "First Tie", "spin_FirstTie"},
                     {"lbl_BlockType", "Block Type", "cb_BlockType"},
                     {"lbl_RackB", "Rack B", "edt_RackB"},
                     {"lbl_PosB", "Position Side B", "spin_PosB"}});
    for (Gtk::Entry* e : {&d.edt_RackA, &d.edt_RackB}) {
        EXPECT_EQ(e->get_placeholder_text(), "2A4S6V1");
        EXPECT_EQ(e->get_tooltip_text(), "All but the position");
    }
    EXPECT_EQ(d.edt_CableName.get_placeholder_text(), "TC-01");
    EXPECT_EQ(d.edt_CableName.get_tooltip_text(), "Tie Cable Name e.g. TC-01");
    EXPECT_EQ(d.spin_NumTies.get_tooltip_text(), "The total number of ports/ties.");
    EXPECT_EQ(d.spin_FirstTie.get_tooltip_text(), "");
    EXPECT_EQ(d.cb_BlockType.get_tooltip_text(), "The type of block.");
    for (Gtk::Widget* w : {&d.spin_PosA, &d.spin_PosB})
        EXPECT_EQ(w->get_tooltip_text(), "First position of the first port on the frame/rack.");
    EXPECT_EQ(Items(d.cb_BlockType), (std::vector<std::string>{"Krone", "Quante"}));
    SpinsAreUnlimited({&d.spin_PosA, &d.spin_NumTies, &d.spin_FirstTie, &d.spin_PosB});
    for (Gtk::Entry* e : {&d.edt_RackA, &d.edt_CableName, &d.edt_RackB}) EXPECT_EQ(Typed(*e, "tc-01"), "TC-01");

    // Side A on the left, the cable in the middle, side B on the right; the
    // buttons centred below the middle column.
    auto at = [&](Gtk::Widget& w) { int x = 0, y = 0; w.translate_coordinates(d, 0, 0, x, y); return std::pair{x, y}; };
    EXPECT_LT(at(d.edt_RackA).first, at(d.edt_CableName).first);
    EXPECT_LT(at(d.edt_CableName).first, at(d.edt_RackB).first);
    EXPECT_EQ(at(d.edt_RackA).second, at(d.edt_CableName).second);
    EXPECT_EQ(at(d.spin_NumTies).second, at(d.spin_PosB).second);
    Gtk::Widget& middle = d.Control("grid_Cable");
    auto& ok = d.Get<Gtk::Button>("btn_Ok");
    auto& cancel = d.Get<Gtk::Button>("btn_Cancel");
    const int buttonsMid = (at(ok).first + at(cancel).first + cancel.get_allocated_width()) / 2;
    EXPECT_NEAR(buttonsMid, at(middle).first + middle.get_allocated_width() / 2, 12);
    EXPECT_GT(at(ok).second, at(d.cb_BlockType).second);
    EXPECT_EQ(TabWalk(d, kTieOrder), std::vector<std::string>(kTieOrder.begin(), kTieOrder.end()));
    // OK is the default button.
    EXPECT_EQ(d.get_default_widget(), &ok);
}

TEST(TieCableDialog, RefusalsInOrderEnterPressesOkAndFirstTieIsOneAtEveryOpening) {
    test::TScriptedSeam ui;
    std::vector<std::string> preview;
    ui.OnPreview = [&](TfrxReport& r) { preview = PageTexts(r); };
    TRec_TieCable kept;
    kept.NumTies = 0;

    std::vector<std::string> said;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TE1s_TieCable&>(dlg);
        EXPECT_EQ(SpinValue(d.spin_FirstTie), 1);
        said.push_back(PressOk(d, ui, kTieOrder));
        d.edt_RackA.set_text("2A4S6V1");
        said.push_back(PressOk(d, ui, kTieOrder));
        d.edt_RackB.set_text("3B1S2V1");
        said.push_back(PressOk(d, ui, kTieOrder));
        d.edt_CableName.set_text("TC-01");
        said.push_back(PressOk(d, ui, kTieOrder));
        SetSpinValue(d.spin_NumTies, 100001);
        said.push_back(PressOk(d, ui, kTieOrder));
        SetSpinValue(d.spin_NumTies, 3);
        SetSpinValue(d.spin_FirstTie, 101);
        SetSpinValue(d.spin_PosA, 41);
        d.cb_BlockType.set_active(1);
        // Enter in an edit presses OK.
        d.edt_CableName.grab_focus();
        Pump();
        test::SendKey(d, GDK_KEY_Return);
    });
    EXPECT_EQ(TE1s_TieCable::Execute(kept), mrOk);
    EXPECT_EQ(said, (std::vector<std::string>{"Rack A needs a value -> edt_RackA", "Rack B needs a value -> edt_RackB",
                                              "Cable name needs a value -> edt_CableName",
                                              "Number of ties cannot be 0 -> spin_NumTies",
                                              "Number of ties cannot be more than 100000 -> spin_NumTies"}));
    EXPECT_EQ(preview, (std::vector<std::string>{
                           "Side A Labels|TIE|TC-01|3B1S2V1|TIE|101|102|103||||||||41|42|43|44|45|46|47|48|49|50|"
                           "Side B Labels|TIE|TC-01|2A4S6V1|TIE|101|102|103||||||||1|2|3|4|5|6|7|8|9|10"}));
    EXPECT_EQ(std::make_tuple(kept.RackA, kept.PosA, kept.CableName, kept.NumTies, kept.BlockType, kept.PosB, kept.RackB),
              std::make_tuple("2A4S6V1", 41, "TC-01", 3, 1, 1, "3B1S2V1"));

    // The next opening shows the last OK's entries, but the first tie at 1
    // again; Escape leaves the record as it was.
    tiecable::TControls shown;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TE1s_TieCable&>(dlg);
        shown = d.ReadControls();
        d.edt_RackA.set_text("OTHER");
        test::SendKey(d, GDK_KEY_Escape);
    });
    EXPECT_EQ(TE1s_TieCable::Execute(kept), mrCancel);
    EXPECT_EQ(shown.spin_FirstTie, 1);
    EXPECT_EQ(std::make_tuple(shown.edt_RackA, shown.spin_PosA, shown.spin_NumTies, shown.cb_BlockType),
              std::make_tuple("2A4S6V1", 41, 3, 1));
    EXPECT_EQ(kept.RackA, "2A4S6V1");
    EXPECT_EQ(ui.Previews, 1);
}

// ---------------------------------------------------------------- Martis subs ties

const std::vector<const char*> kMartisOrder = {"edt_Node",     "edt_MdfPos",   "spin_TpPos", "spin_StartTie",
                                               "spin_NumTies", "cb_BlockType", "btn_Ok",     "btn_Cancel"};

TEST(MartisSubsDialog, LayoutShowsTheAmpersandAsItStands) {
    TShown<TBlocks_MartisSubs> o;
    TBlocks_MartisSubs& d = *o.Dlg;
    EXPECT_EQ(d.get_title(), "Martis Subs Ties");
    EXPECT_FALSE(d.get_resizable());
    EXPECT_EQ(d.get_width(), 316);
    EXPECT_EQ(test::dialogs::ControlsHeight(d), 294);
    EXPECT_TRUE(HasFocus(d, d.edt_Node));
    ExpectLabels(d, {{"lbl_Node", "Node", "edt_Node"},
                     {"lbl_MdfPos", "MDF Position", "edt_MdfPos"},
                     {"lbl_TpPos", "T&P Position", "spin_TpPos"},
                     {"lbl_StartTie", "Start Tie No", "spin_StartTie"},
                     {"lbl_NumTies", "Number of Ties", "spin_NumTies"},
                     {"lbl_BlockType", "Block Type", "cb_BlockType"}});
    // "&" is no mnemonic: the T&P label's key is its T.
    EXPECT_EQ(d.Get<Gtk::Label>("lbl_TpPos").get_mnemonic_keyval(), GDK_KEY_t);
    EXPECT_EQ(d.edt_Node.get_placeholder_text(), "HZL+001 (HIT 7025)");
    EXPECT_EQ(d.edt_MdfPos.get_placeholder_text(), "2A4S6");
    EXPECT_EQ(d.edt_Node.get_tooltip_text(),
              "System Name e.g. HZL+0001 (HIT 7025)\nAdding the system type is very helpful.");
    EXPECT_EQ(d.spin_NumTies.get_tooltip_text(), "The total number of ports wired .");
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&d.edt_MdfPos, &d.spin_TpPos, &d.spin_StartTie, &d.cb_BlockType})
        EXPECT_EQ(w->get_tooltip_text(), "") << w->get_name();
    EXPECT_EQ(Items(d.cb_BlockType), (std::vector<std::string>{"Krone", "Quante"}));
    SpinsAreUnlimited({&d.spin_TpPos, &d.spin_StartTie, &d.spin_NumTies});
    EXPECT_EQ(Typed(d.edt_Node, "hzl+001"), "HZL+001");
    EXPECT_EQ(Typed(d.edt_MdfPos, "2a4s6"), "2A4S6");
    EXPECT_EQ(TabWalk(d, kMartisOrder), std::vector<std::string>(kMartisOrder.begin(), kMartisOrder.end()));
    // OK and Cancel side by side below the fields; OK is not the default.
    auto& ok = d.Get<Gtk::Button>("btn_Ok");
    auto& cancel = d.Get<Gtk::Button>("btn_Cancel");
    int ox = 0, oy = 0, cx = 0, cy = 0, bx = 0, by = 0;
    ok.translate_coordinates(d, 0, 0, ox, oy);
    cancel.translate_coordinates(d, 0, 0, cx, cy);
    d.cb_BlockType.translate_coordinates(d, 0, 0, bx, by);
    EXPECT_EQ(oy, cy);
    EXPECT_LT(ox, cx);
    EXPECT_GT(oy, by);
    EXPECT_EQ(d.get_default_widget(), nullptr);
}

TEST(MartisSubsDialog, RefusalsInOrderEnterDoesNotPrintEscapeClosesAsTheCloseBox) {
    test::TScriptedSeam ui;
    std::vector<std::string> preview;
    ui.OnPreview = [&](TfrxReport& r) { preview = PageTexts(r); };
    TRec_MartisSubs kept;
    kept.NumTies = INT32_MAX;

    std::vector<std::string> said;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TBlocks_MartisSubs&>(dlg);
        said.push_back(PressOk(d, ui, kMartisOrder));
        d.edt_Node.set_text("HZL+001");
        said.push_back(PressOk(d, ui, kMartisOrder));
        d.edt_MdfPos.set_text("2A4S6");
        said.push_back(PressOk(d, ui, kMartisOrder));
        SetSpinValue(d.spin_NumTies, 2);
        SetSpinValue(d.spin_StartTie, 201);
        SetSpinValue(d.spin_TpPos, 31);
        d.edt_Node.grab_focus();
        Pump();
        test::SendKey(d, GDK_KEY_Return);
        Pump();
        said.push_back(std::to_string(ui.Previews) + " previews, " + (d.get_visible() ? "open" : "closed"));
        d.Get<Gtk::Button>("btn_Ok").clicked();
    });
    EXPECT_EQ(TBlocks_MartisSubs::Execute(kept), mrOk);
    EXPECT_EQ(said, (std::vector<std::string>{"Node needs a value -> edt_Node", "MDF position needs a value -> edt_MdfPos",
                                              "Number of ties cannot be more than 100000 -> spin_NumTies",
                                              "0 previews, open"}));
    EXPECT_EQ(preview, (std::vector<std::string>{"T&P Subs Ties|TIE|HZL+001|2A4S6|TIE|201|202|||||||||"
                                                 "31|32|33|34|35|36|37|38|39|40"}));

    // Escape, and the close box, close the dialog with the record as it was.
    const auto record = [](const TRec_MartisSubs& r) {
        return std::make_tuple(r.Node, r.MdfPos, r.TpPos, r.StartTie, r.NumTies, r.BlockType);
    };
    const auto afterOk = record(kept);
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        test::AnswerDialog([escape](Gtk::Dialog& dlg) {
            auto& d = dynamic_cast<TBlocks_MartisSubs&>(dlg);
            EXPECT_EQ(SpinValue(d.spin_StartTie), 201);
            d.edt_Node.set_text("OTHER");
            d.cb_BlockType.set_active(1);
            if (escape) test::SendKey(d, GDK_KEY_Escape);
            else test::SendDelete(d);
        });
        EXPECT_EQ(TBlocks_MartisSubs::Execute(kept), mrCancel);
        EXPECT_TRUE(test::AnswerWasGiven());
        EXPECT_EQ(record(kept), afterOk);
    }
    EXPECT_EQ(ui.Previews, 1);
}

} // namespace
} // namespace qm
