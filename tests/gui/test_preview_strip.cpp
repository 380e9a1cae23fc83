// The preview strip under the label dialogs: it follows what is typed, says
// what OK would refuse or ask, draws the labels as the preview does, and can
// be hidden without moving the dialog's own controls.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>
#include <string>

#include "dialogs/uCable_Flags.h"
#include "dialogs/uE1s_TieCable.h"
#include "dialogs/uFiber_3MDrawer.h"
#include "dialogs/uSimple_Labels.h"
#include "gui/DialogTest.h"
#include "gui/GuiTest.h"
#include "preview/PreviewCanvas.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"

namespace qm {
namespace {

using test::Pump;
using test::RunUntil;
using test::dialogs::TShown;

// Shows strips for the length of a test (the GUI tests run with them hidden).
struct TStripsShown {
    bool Was = TPreviewStrip::Shown();
    TStripsShown() { TPreviewStrip::SetShown(true); }
    ~TStripsShown() { TPreviewStrip::SetShown(Was); }
};

// Waits until the strip shows the newest snapshot of the entries.
void Settle(TDialogForm& d) {
    ASSERT_NE(d.Strip(), nullptr);
    Pump();
    EXPECT_TRUE(RunUntil([&] {
        Pump();
        return d.Strip()->ShownGeneration() == d.Strip()->LastGeneration();
    }));
    Pump();
}

std::string Summary(TDialogForm& d) { return d.Strip()->Summary().get_text(); }
std::string Refusal(TDialogForm& d) {
    TPreviewStrip& s = *d.Strip();
    // The refusal is drawn in place of the labels and is what a screen
    // reader hears beside them.
    return s.Result().Refusal.empty() ? std::string() : std::string(s.Summary().get_text());
}

TEST(PreviewStrip, FollowsTypingAndSaysWhatOkWouldRefuseOrAsk) {
    TStripsShown shown;
    test::TScriptedSeam ui;
    TShown<TFiber_3MDrawer> o;
    TFiber_3MDrawer& d = *o.Dlg;
    Settle(d);
    // The start record has no sites: OK's own words, in OK's order.
    EXPECT_EQ(Refusal(d), "Stac A needs a value");
    d.edt_StacA.grab_focus();
    test::TypeKeys(d, "kbtx");
    Settle(d);
    EXPECT_EQ(Refusal(d), "Stac B needs a value");
    d.edt_StacB.grab_focus();
    test::TypeKeys(d, "cbg");
    d.edt_RemStac.grab_focus();
    test::TypeKeys(d, "ptb");
    Settle(d);
    // Distance 0: the labels, and the question OK will put.
    EXPECT_EQ(Refusal(d), "");
    ASSERT_TRUE(d.Strip()->Result().Report);
    const TfrxReport& r = *d.Strip()->Result().Report;
    ASSERT_EQ(r.PageCount(), 4u);
    EXPECT_EQ(r.Page(0).Memos()[0]->Text, "CBG-KBTX OFSO 0001 (24)");
    double mm = 0;
    for (const auto& p : r.Pages()) mm += p->PaperWidth;
    char metres[32];
    std::snprintf(metres, sizeof metres, "%.2f", mm / 1000);
    EXPECT_EQ(Summary(d), std::string("4 labels \u00b7 ") + metres + " m of 9 mm tape\nOK will ask: Distance is 0 Is this correct?");
    // Nothing went to the user, and the dialog's own entries stand as typed
    // (the sites are sorted only by OK, in the record).
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_TRUE(ui.Confirms.empty());
    EXPECT_EQ(ui.Previews, 0);
    EXPECT_EQ(d.edt_StacA.get_text(), "KBTX");
    // A spin edit being typed is read, not rewritten.
    d.spin_RemFibers.grab_focus();
    d.spin_RemFibers.select_region(0, -1);
    test::TypeKeys(d, "-");
    Settle(d);
    EXPECT_EQ(d.spin_RemFibers.get_text(), "-");
    test::TypeKeys(d, "5");
    Settle(d);
    EXPECT_EQ(Refusal(d), "Fibers must be more than 0");
    EXPECT_EQ(d.spin_RemFibers.get_text(), "-5");
}

TEST(PreviewStrip, DrawsTheLabelsAsThePreviewDoes) {
    TStripsShown shown;
    test::TScriptedSeam ui;
    TShown<TCable_Flags> o;
    TCable_Flags& d = *o.Dlg;
    d.edt_PointA.set_text("2a4s1c201p3");
    d.edt_PointB.set_text("2a5s2c101p1");
    d.spin_CableDiameter.set_value(6.5);
    d.act_AddExecute();
    Settle(d);
    EXPECT_EQ(Summary(d).substr(0, 11), "2 labels \u00b7");
    const TfrxReport& report = *d.Strip()->Result().Report;
    ASSERT_EQ(report.PageCount(), 2u);
    EXPECT_EQ(d.Strip()->Scale(), 1.0);

    // The strip's pixels of the first flag ...
    Gtk::DrawingArea& area = d.Strip()->Area();
    const Gdk::Rectangle s = d.Strip()->PageRect(0);
    auto strip = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, area.get_allocated_width(), area.get_allocated_height());
    d.Strip()->DrawTo(Cairo::Context::create(strip));
    // ... and the preview's at 100 %, for the same job.
    TfrxReport shownReport;
    cableflags::AddPages(d.Labels(), shownReport);
    TPreviewCanvas canvas(shownReport);
    Gtk::OffscreenWindow host;
    host.add(canvas);
    canvas.set_size_request(1200, 300);
    host.show_all();
    Pump();
    canvas.SetZoom(1.0, 0);
    Pump();
    const Gdk::Rectangle p = canvas.PageRect(0);
    auto preview = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, canvas.get_allocated_width(), canvas.get_allocated_height());
    gtk_widget_draw(GTK_WIDGET(canvas.gobj()), Cairo::Context::create(preview)->cobj());
    strip->flush();
    preview->flush();

    ASSERT_EQ(s.get_width(), p.get_width());
    ASSERT_EQ(s.get_height(), p.get_height());
    ASSERT_GT(s.get_width(), 100);
    int differing = 0, inked = 0;
    // The last row and column are shared with what lies around the paper
    // (the preview's shadow, the strip's plain ground).
    for (int y = 0; y + 1 < s.get_height(); ++y)
        for (int x = 0; x + 1 < s.get_width(); ++x) {
            auto px = [](const Cairo::RefPtr<Cairo::ImageSurface>& img, int x, int y) {
                return *reinterpret_cast<const std::uint32_t*>(img->get_data() + y * img->get_stride() + 4 * x) & 0xffffff;
            };
            const std::uint32_t a = px(strip, s.get_x() + x, s.get_y() + y);
            const std::uint32_t b = px(preview, p.get_x() + x, p.get_y() + y);
            differing += a != b;
            inked += (a & 0xff) < 0x80;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 50);   // there is text in what was compared
    if (const char* dir = std::getenv("QM_STRIP_SHOT")) {
        strip->write_to_png(std::string(dir) + "/strip.png");
        preview->write_to_png(std::string(dir) + "/preview.png");
        Gdk::Pixbuf::create(d.get_window(), 0, 0, d.get_width(), d.get_height())->save(std::string(dir) + "/dialog.png", "png");
    }
}

TEST(PreviewStrip, HiddenForTheSessionAndLargeJobsDoNotBlockTyping) {
    test::TScriptedSeam ui;
    {
        TStripsShown shown;
        TShown<TE1s_TieCable> o;
        TE1s_TieCable& d = *o.Dlg;
        d.edt_RackA.set_text("R1");
        d.edt_RackB.set_text("R2");
        d.edt_CableName.set_text("TIE");
        // 100,000 ties: typing goes on while the strip builds.
        d.spin_NumTies.set_value(100000);
        Pump();
        d.edt_CableName.set_text("TIE2");
        EXPECT_EQ(d.edt_CableName.get_text(), "TIE2");
        Settle(d);
        EXPECT_NE(Summary(d).find(" strips \u00b7 "), std::string::npos) << Summary(d);
        // Hidden from the toggle: the next dialog opens with it hidden too.
        d.Strip()->Toggle().set_active(false);
        EXPECT_FALSE(TPreviewStrip::Shown());
    }
    TShown<TFiber_3MDrawer> o;
    ASSERT_NE(o.Dlg->Strip(), nullptr);
    EXPECT_FALSE(o.Dlg->Strip()->Toggle().get_active());
    EXPECT_EQ(o.Dlg->get_width(), 322);
    EXPECT_FALSE(o.Dlg->Strip()->Area().get_mapped());
}

// Closing the preview without printing, exporting or saving returns to the
// dialog as it was; once the labels went somewhere, OK closes it.
TEST(PreviewClosed, UnprintedReturnsToTheDialogWithItsEntriesAndLists) {
    test::TScriptedSeam ui;
    ui.CloseUnprinted = true;
    std::vector<bool> open;
    std::vector<std::string> kept;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TCable_Flags&>(dlg);
        d.edt_PointA.set_text("A1");
        d.edt_PointB.set_text("B1");
        d.act_AddExecute();
        d.Get<Gtk::Button>("btn_Ok").clicked();
        Pump();
        open.push_back(d.get_visible());
        for (const TCableLabel& c : d.Labels()) kept.push_back(c.PointA + "/" + c.PointB);
        ui.CloseUnprinted = false;   // printed this time
        d.Get<Gtk::Button>("btn_Ok").clicked();
    });
    EXPECT_EQ(TCable_Flags::Execute(), mrOk);
    EXPECT_EQ(open, std::vector<bool>{true});
    EXPECT_EQ(kept, std::vector<std::string>{"A1/B1"});
    EXPECT_EQ(ui.Previews, 2);

    // A kind with a record: the entries stand as typed, and the record went
    // back as OK saved it.
    ui.CloseUnprinted = true;
    TRec_3MDrawer rec;
    rec.StacA = "KBTX";
    rec.StacB = "CBG";
    rec.RemStac = "PTB";
    ui.Answers = {true};   // distance 0 is right
    std::string shown;
    test::AnswerDialog([&](Gtk::Dialog& dlg) {
        auto& d = dynamic_cast<TFiber_3MDrawer&>(dlg);
        d.Get<Gtk::Button>("btn_Ok").clicked();
        Pump();
        shown = d.get_visible() ? d.edt_StacA.get_text() + "-" + d.edt_StacB.get_text() : "closed";
        d.Get<Gtk::Button>("btn_Cancel").clicked();
    });
    EXPECT_EQ(TFiber_3MDrawer::Execute(rec), mrCancel);
    EXPECT_EQ(shown, "KBTX-CBG");
    EXPECT_EQ(rec.StacA, "CBG");
    EXPECT_EQ(ui.Previews, 3);
}

} // namespace
} // namespace qm
