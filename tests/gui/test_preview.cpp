// The report preview window, driven as a user would and through the
// functions its buttons call.
#include "gui/PreviewTest.h"

#include <cairo.h>
#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "labels/Labels.Pages.h"
#include "preview/PreviewWindow.h"
#include "report/PageRender.h"
#include "report/ReportModel.h"
#include "support/ScriptedSeam.h"
#include "support/TempDir.h"
#include "preview/RecentReports.h"

#include <filesystem>

namespace qm {
namespace {

using test::RunUntil;
using test::TScriptedSeam;

constexpr double kGap = TPageLayout::kGap;

// Hands an event straight to the widget's own handlers, as GTK does with
// what the X server sends; fill() sets the kind's own fields.
void Deliver(Gtk::Widget& widget, GdkEventType type, bool keyboard, const std::function<void(GdkEvent&)>& fill) {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkEvent* ev = gdk_event_new(type);
    ev->any.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
    ev->any.send_event = TRUE;
    fill(*ev);
    gdk_event_set_device(ev, keyboard ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat));
    gtk_widget_event(widget.gobj(), ev);
    gdk_event_free(ev);
}

using test::SendKey;

// A click of the first mouse button at a point of the widget.
void Click(Gtk::Widget& widget, double x, double y) {
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE})
        Deliver(widget, type, false, [&](GdkEvent& ev) {
            ev.button.time = GDK_CURRENT_TIME;
            ev.button.x = x;
            ev.button.y = y;
            ev.button.button = 1;
        });
}

using test::TShownPreview;

void AddLabels(TfrxReport& report, const std::vector<std::string>& texts) {
    for (const auto& t : texts) AddTextLabel9mm(report, t, 16);
}

void AddA4Pages(TfrxReport& report, int n) {
    for (int i = 0; i < n; ++i) {
        TfrxReportPage& p = report.NewPage();
        TfrxMemoView& m = p.AddMemo();
        m.SetBounds(0, 0, 300, 40);
        m.Text = "Strip " + std::to_string(i + 1);
    }
}

// ---------------------------------------------------------------- navigator

TEST(Preview, OpensModalAtRealSizeOnThePageCount) {
    TfrxReport report;
    AddTwoLineLabel(report, "ODF 1", "ODF 2");   // 40 x 9 mm
    AddTwoLineLabel(report, "ODF 3", "ODF 4");
    TShownPreview p(report);
    EXPECT_TRUE(p.Window.get_modal());
    EXPECT_TRUE(p.Window.Canvas().has_focus());
    EXPECT_EQ(p.Window.NavigatorText(), "Page 1 of 2");
    EXPECT_DOUBLE_EQ(p.Window.Zoom(), 1.0);
    // 100 %: one report unit to one pixel, so 40 mm are 151 pixels.
    const Gdk::Rectangle r = p.Window.Canvas().PageRect(0);
    EXPECT_NEAR(r.get_width(), 40 * fr01cm, 1.0);
    EXPECT_NEAR(r.get_height(), 9 * fr01cm, 1.0);
    // The window opens as large as the screen's work area, and its toolbar
    // does not make it wider than the screen.
    EXPECT_GT(p.Window.get_width(), 1000);
    EXPECT_LE(p.Window.get_width(), p.Window.get_screen()->get_width());
}

TEST(Preview, NavigatorMovesAndScrollsToThePage) {
    TfrxReport report;
    AddA4Pages(report, 4);   // each taller than the view, so each move scrolls
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;

    struct TStep {
        const char* What;
        std::function<void()> Do;
        std::size_t Page;
        bool BackEnabled, ForwardEnabled;
    };
    const TStep steps[] = {
        {"next", [&] { w.GoNext(); }, 1, true, true},
        {"last", [&] { w.GoLast(); }, 3, true, false},
        {"next at the end", [&] { w.GoNext(); }, 3, true, false},
        {"previous", [&] { w.GoPrior(); }, 2, true, true},
        {"first", [&] { w.GoFirst(); }, 0, false, true},
        {"previous at the start", [&] { w.GoPrior(); }, 0, false, true},
        {"Page Down key", [&] { SendKey(w, GDK_KEY_Page_Down); }, 1, true, true},
        {"End key", [&] { SendKey(w, GDK_KEY_End); }, 3, true, false},
        {"Page Up key", [&] { SendKey(w, GDK_KEY_Page_Up); }, 2, true, true},
        {"Home key", [&] { SendKey(w, GDK_KEY_Home); }, 0, false, true},
        {"outline row", [&] { w.ShowOutline(true); }, 0, false, true},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.What);
        s.Do();
        test::Pump();
        EXPECT_EQ(w.CurrentPage(), s.Page);
        EXPECT_EQ(w.NavigatorText(), "Page " + std::to_string(s.Page + 1) + " of 4");
        // The page stands at the top of the view, one gap below its edge.
        EXPECT_NEAR(w.Canvas().PageRect(s.Page).get_y(), kGap, 1.0);
    }

    // The outline lists every page by its text and size; picking a row moves there.
    ASSERT_TRUE(w.OutlineShown());
    EXPECT_TRUE(RunUntil([&] { return w.OutlineView().get_mapped(); }));
    const auto entries = w.OutlineEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2], "Strip 3 · 210.0 × 297.0 mm");
    w.OutlineView().get_selection()->select(Gtk::TreePath("2"));
    EXPECT_EQ(w.NavigatorText(), "Page 3 of 4");
    EXPECT_NEAR(w.Canvas().PageRect(2).get_y(), kGap, 1.0);
}

TEST(Preview, OutlineNamesEachPageByItsLabelTextAndSize) {
    TfrxReport report;
    AddTwoLineLabel(report, "ODF 1", "ODF 2");
    AddIfcLabel(report, "IFC 1", "up", "down");
    AddTextLabel9mm(report, "CBG-KBTX  OFSO\n0001 (24)", 16);
    AddTextLabel9mm(report, std::string(80, 'W'), 16);
    report.NewPage();                                      // no text at all
    AddTextLabel9mm(report, "BAD \xff BYTE", 16);
    struct TCase { std::size_t Page; std::string Text; };
    const TCase cases[] = {
        {0, "ODF 1 / ODF 2 · 40.0 × 9.0 mm"},
        {1, "IFC 1 / up / down · 66.0 × 9.0 mm"},
        {2, "CBG-KBTX OFSO 0001 (24)"},                     // blanks and line breaks made single blanks
        {3, std::string(TPreviewWindow::kOutlineTextChars - 1, 'W') + "…"},
        {4, "Page 5 · 210.0 × 297.0 mm"},
        {5, "BAD \uFFFD BYTE"},                            // repaired, never passed on broken
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page);
        const std::string entry = TPreviewWindow::OutlineEntry(report, c.Page);
        EXPECT_EQ(entry.substr(0, c.Text.size()), c.Text);
        EXPECT_TRUE(g_utf8_validate(entry.c_str(), -1, nullptr));
    }
    // The row's tooltip holds what the row cuts off.
    const std::string tooltip = TPreviewWindow::OutlineTooltip(report, 3);
    EXPECT_TRUE(tooltip.starts_with("Page 4 (")) << tooltip;
    EXPECT_TRUE(tooltip.ends_with(" × 9.0 mm): " + std::string(80, 'W'))) << tooltip;

    // The list shows the page number beside the text. F9 opens it, as in
    // other GNOME programs.
    TShownPreview p(report);
    SendKey(p.Window, GDK_KEY_F9);
    EXPECT_TRUE(p.Window.OutlineShown());
    ASSERT_TRUE(RunUntil([&] { return p.Window.OutlineView().get_mapped(); }));
    auto model = p.Window.OutlineView().get_model();
    Glib::ustring number, text;
    model->children()[1]->get_value(1, number);
    model->children()[1]->get_value(2, text);
    EXPECT_EQ(number, "2");
    EXPECT_EQ(text, TPreviewWindow::OutlineEntry(report, 1));
    // Its toolbar button's mnemonic closes it again.
    SendKey(p.Window, GDK_KEY_t, GDK_MOD1_MASK);
    EXPECT_FALSE(p.Window.OutlineShown());
}

TEST(Preview, ClickingAPageMakesItTheCurrentOne) {
    TfrxReport report;
    AddLabels(report, std::vector<std::string>(20, "DRAWER 4"));
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;
    const Gdk::Rectangle r = w.Canvas().PageRect(4);
    Click(w.Canvas(), r.get_x() + r.get_width() / 2.0, r.get_y() + r.get_height() / 2.0);
    EXPECT_EQ(w.NavigatorText(), "Page 5 of 20");
    // The view does not jump: the page stays where it was clicked.
    EXPECT_EQ(w.Canvas().PageRect(4).get_y(), r.get_y());
    // A click on the grey between pages changes nothing.
    Click(w.Canvas(), r.get_x() + r.get_width() / 2.0, r.get_y() + r.get_height() + kGap / 2);
    EXPECT_EQ(w.NavigatorText(), "Page 5 of 20");
}

// The page counter is an entry: a typed page number and Enter go there.
TEST(Preview, PageCounterTakesATypedPageNumber) {
    TfrxReport report;
    AddA4Pages(report, 20);   // each taller than the view, so each move scrolls
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;
    Gtk::Entry& entry = w.PageEntry();
    EXPECT_EQ(entry.get_text(), "1");
    EXPECT_EQ(entry.get_accessible()->get_name(), "Page number");

    struct TCase { const char* Typed; std::size_t Page; };
    const TCase cases[] = {
        {"7", 6}, {" 12 ", 11}, {"20", 19},
        // refused: the counter shows the page it stays on
        {"0", 19}, {"21", 19}, {"3x", 19}, {"", 19}, {"-2", 19}, {"99999999999999999999999", 19},
        {"1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.Typed + "\"");
        entry.grab_focus();
        entry.set_text("");
        test::TypeKeys(w, c.Typed);
        SendKey(w, GDK_KEY_Return);
        EXPECT_EQ(w.CurrentPage(), c.Page);
        EXPECT_EQ(entry.get_text(), std::to_string(c.Page + 1));
        EXPECT_EQ(w.NavigatorText(), "Page " + std::to_string(c.Page + 1) + " of 20");
        EXPECT_NEAR(w.Canvas().PageRect(c.Page).get_y(), kGap, 1.0);
    }
    // While it has the focus, Home and End move in the entry, not the pages.
    entry.grab_focus();
    SendKey(w, GDK_KEY_End);
    EXPECT_EQ(w.CurrentPage(), 0u);
    // Typing without Enter, then leaving: the counter shows the page again.
    test::TypeKeys(w, "9");
    SendKey(w, GDK_KEY_Escape);
    EXPECT_TRUE(w.get_visible());
    EXPECT_TRUE(w.Canvas().has_focus());
    EXPECT_EQ(entry.get_text(), "1");
    EXPECT_EQ(w.CurrentPage(), 0u);
}

// Pages of very different lengths: each page stands in the middle of the
// view, so a label metres long does not push the others out of sight.
TEST(Preview, EachPageIsCentredOnTheViewWhateverTheLongestLabel) {
    TfrxReport report;
    AddTwoLineLabel(report, "ODF 1", "ODF 2");   // 40 mm
    TfrxReportPage& longPage = report.NewPage();  // 1.8 m of tape
    longPage.SetOrientation(poLandscape);
    longPage.PaperWidth = 1800;
    longPage.PaperHeight = 9;
    AddIfcLabel(report, "IFC 1", "up", "down");   // 66 mm
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;
    TPreviewCanvas& c = w.Canvas();
    const int vw = c.get_allocated_width();
    ASSERT_GT(1800 * fr01cm, vw);

    auto centred = [&](std::size_t page) {
        const Gdk::Rectangle r = c.PageRect(page);
        EXPECT_NEAR(r.get_x() + r.get_width() / 2.0, vw / 2.0, 1.0) << "page " << page;
        EXPECT_GE(r.get_x(), 0);
        EXPECT_LE(r.get_x() + r.get_width(), vw);
    };
    // What the screen shows just inside a page's left edge, halfway down:
    // white paper (a tape page's edges are tinted where the printer cannot
    // print).
    auto paperShown = [&](std::size_t page) {
        auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, vw, c.get_allocated_height());
        c.DrawView(Cairo::Context::create(surface), 0, 0, vw, c.get_allocated_height());
        surface->flush();
        const Gdk::Rectangle r = c.PageRect(page);
        const int x = std::clamp(r.get_x() + 2, 0, vw - 1), y = r.get_y() + r.get_height() / 2;
        const uint32_t px = reinterpret_cast<const uint32_t*>(surface->get_data() + y * surface->get_stride())[x];
        return (px & 0xffffff) == 0xffffff;
    };

    for (std::size_t page : {0u, 2u}) {
        centred(page);
        EXPECT_TRUE(paperShown(page)) << page;
    }
    EXPECT_EQ(c.PageRect(1).get_x(), static_cast<int>(kGap));
    EXPECT_TRUE(RunUntil([&] { return c.HAdjustment()->get_upper() > vw + 1000; }));

    // Scrolled across to the end of the long label, the others stay in view.
    auto h = c.HAdjustment();
    h->set_value(h->get_upper() - h->get_page_size());
    test::Pump();
    EXPECT_NEAR(c.PageRect(1).get_x() + c.PageRect(1).get_width(), vw - kGap, 1.0);
    for (std::size_t page : {0u, 2u}) {
        centred(page);
        EXPECT_TRUE(paperShown(page)) << page;
    }
    // Going to the long label shows it from its start.
    w.GoToPage(1);
    EXPECT_EQ(c.PageRect(1).get_x(), static_cast<int>(kGap));
}

// At 1024 pixels wide every toolbar control is still inside the window.
TEST(Preview, FitsAScreen1024PixelsWide) {
    TfrxReport report;
    AddLabels(report, std::vector<std::string>(200, "CBG-KBTX OFSO 0001 (24)"));
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;
    w.FindNext();
    w.Find("0001");   // the find count at its widest so far
    int minimum = 0, natural = 0;
    w.get_preferred_width(minimum, natural);
    RecordProperty("MinimumWidth", minimum);
    RecordProperty("NaturalToolbarWidth", [&] { int m = 0, n = 0; w.Toolbar().get_preferred_width(m, n); return n; }());
    EXPECT_LE(minimum, 1024);
    w.unmaximize();
    w.resize(1024, 700);
    ASSERT_TRUE(RunUntil([&] { return w.get_allocated_width() == 1024; }));
    test::Pump();
    for (Gtk::Widget* child : w.Toolbar().get_children()) {
        int x = 0, y = 0;
        child->translate_coordinates(w, 0, 0, x, y);
        EXPECT_LE(x + child->get_allocated_width(), 1024) << G_OBJECT_TYPE_NAME(child->gobj());
        EXPECT_GT(child->get_allocated_width(), 0) << G_OBJECT_TYPE_NAME(child->gobj());
    }
}

// ---------------------------------------------------------------- zoom

TEST(Preview, FittingZoomsFitTheCurrentPageIntoTheView) {
    struct TCase {
        const char* What;
        std::function<void(TfrxReport&)> Build;
        bool Whole;
        bool WidthBinds;   // the page's width, not its height, limits the zoom
    };
    const TCase cases[] = {
        {"tape label, page width", [](TfrxReport& r) { AddTwoLineLabel(r, "A", "B"); }, false, true},
        {"tape label, whole page", [](TfrxReport& r) { AddTwoLineLabel(r, "A", "B"); }, true, true},
        {"A4, page width", [](TfrxReport& r) { AddA4Pages(r, 2); }, false, true},
        {"A4, whole page", [](TfrxReport& r) { AddA4Pages(r, 2); }, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TfrxReport report;
        c.Build(report);
        TShownPreview p(report);
        TPreviewWindow& w = p.Window;
        const double vw = w.Canvas().get_allocated_width(), vh = w.Canvas().get_allocated_height();
        const TfrxReportPage& page = report.Page(0);
        c.Whole ? w.ZoomWholePage() : w.ZoomPageWidth();
        test::Pump();
        const double byWidth = (vw - 2 * kGap) / (page.PaperWidth * fr01cm);
        const double byHeight = (vh - 2 * kGap) / (page.PaperHeight * fr01cm);
        EXPECT_NEAR(w.Zoom(), c.WidthBinds ? byWidth : byHeight, 1e-9);
        const Gdk::Rectangle r = w.Canvas().PageRect(0);
        if (c.WidthBinds) { EXPECT_NEAR(r.get_width(), vw - 2 * kGap, 1.0); }
        if (c.Whole) {
            EXPECT_GE(r.get_x(), 0);
            EXPECT_GE(r.get_y(), 0);
            EXPECT_LE(r.get_x() + r.get_width(), vw);
            EXPECT_LE(r.get_y() + r.get_height(), vh);
        }
        p.Redraw();   // draws at the new size without trouble
        // The zoom in use stands between - and +, on screen, as its name says.
        const std::string percent = std::to_string(std::lround(w.Zoom() * 100)) + " %";
        EXPECT_EQ(w.ZoomText().get_text(), percent);
        EXPECT_EQ(w.ZoomButton().get_child(), &w.ZoomText());
        EXPECT_TRUE(w.ZoomText().get_mapped());
        EXPECT_GT(w.ZoomText().get_allocated_width(), 0);
        EXPECT_EQ(w.ZoomButton().get_accessible()->get_name(), "Zoom " + percent);

        // The fit holds when the view narrows (the outline opens beside it).
        w.ShowOutline(true);
        ASSERT_TRUE(RunUntil([&] { return w.Canvas().get_allocated_width() < vw; }));
        const double narrower = w.Canvas().get_allocated_width();
        const Gdk::Rectangle after = w.Canvas().PageRect(0);
        if (c.WidthBinds) { EXPECT_NEAR(after.get_width(), narrower - 2 * kGap, 1.0); }
        EXPECT_LE(after.get_x() + after.get_width(), narrower);
    }
}

TEST(Preview, ZoomStepsAndKeysKeepTheCurrentPage) {
    TfrxReport report;
    AddLabels(report, std::vector<std::string>(60, "PATCH 01"));
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;
    w.GoToPage(30);
    struct TStep { const char* What; std::function<void()> Do; int Direction; };
    const TStep steps[] = {
        {"zoom in", [&] { w.ZoomIn(); }, +1},
        {"+ key", [&] { SendKey(w, GDK_KEY_plus); }, +1},
        {"zoom out", [&] { w.ZoomOut(); }, -1},
        {"- key", [&] { SendKey(w, GDK_KEY_minus); }, -1},
        {"- key on the keypad", [&] { SendKey(w, GDK_KEY_KP_Subtract); }, -1},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.What);
        const double before = w.Zoom();
        s.Do();
        test::Pump();
        EXPECT_EQ(s.Direction > 0, w.Zoom() > before);
        EXPECT_NE(w.Zoom(), before);
        EXPECT_EQ(w.CurrentPage(), 30u);
        // The current page stays in view.
        const Gdk::Rectangle r = w.Canvas().PageRect(30);
        EXPECT_GE(r.get_y(), 0);
        EXPECT_LT(r.get_y(), w.Canvas().get_allocated_height());
    }
    w.ZoomActualSize();
    EXPECT_DOUBLE_EQ(w.Zoom(), 1.0);
    // Zoom stops at its limits instead of running away.
    for (int i = 0; i < 40; ++i) w.ZoomOut();
    EXPECT_DOUBLE_EQ(w.Zoom(), TPreviewCanvas::kMinZoom);
    for (int i = 0; i < 40; ++i) w.ZoomIn();
    EXPECT_DOUBLE_EQ(w.Zoom(), TPreviewCanvas::kMaxZoom);
}

// ---------------------------------------------------------------- find

// The number of highlight-yellow pixels inside a page's rectangle on screen.
int YellowPixelsOn(TPreviewWindow& w, std::size_t page) {
    TPreviewCanvas& c = w.Canvas();
    const int vw = c.get_allocated_width(), vh = c.get_allocated_height();
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, vw, vh);
    auto cr = Cairo::Context::create(surface);
    c.DrawView(cr, 0, 0, vw, vh);
    surface->flush();
    const Gdk::Rectangle r = c.PageRect(page);
    int yellow = 0;
    for (int y = std::max(0, r.get_y()); y < std::min(vh, r.get_y() + r.get_height()); ++y)
        for (int x = std::max(0, r.get_x()); x < std::min(vw, r.get_x() + r.get_width()); ++x) {
            const auto* px = reinterpret_cast<const uint32_t*>(surface->get_data() + y * surface->get_stride()) + x;
            const int red = (*px >> 16) & 0xff, green = (*px >> 8) & 0xff, blue = *px & 0xff;
            if (red > 200 && green > 150 && blue < 80) ++yellow;
        }
    return yellow;
}

TEST(Preview, FindHighlightsHitsAndMovesBetweenTheirPages) {
    std::vector<std::string> texts(40, "PATCH 07");
    texts[5] = "RACK NEEDLE 5";
    texts[22] = "the needle";
    texts[31] = "Needles";
    TfrxReport report;
    AddLabels(report, texts);
    TScriptedSeam ui;
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;

    // Typed into the search field and confirmed with Enter, as a user does.
    SendKey(w, GDK_KEY_f, GDK_CONTROL_MASK);
    EXPECT_TRUE(w.SearchEntry().has_focus());
    w.SearchEntry().set_text("nEEdle");
    w.SearchEntry().activate();
    EXPECT_EQ(w.FindHits(), (std::vector<std::size_t>{5, 22, 31}));
    EXPECT_EQ(w.CurrentPage(), 5u);
    EXPECT_EQ(w.FindStatusText(), "1 of 3");
    EXPECT_GT(YellowPixelsOn(w, 5), 100);
    EXPECT_EQ(YellowPixelsOn(w, 6), 0);

    struct TStep { const char* What; std::function<void()> Do; std::size_t Page; const char* Status; };
    const TStep steps[] = {
        {"Enter again", [&] { w.SearchEntry().activate(); }, 22, "2 of 3"},
        {"next", [&] { w.FindNext(); }, 31, "3 of 3"},
        {"next wraps to the first hit", [&] { w.FindNext(); }, 5, "1 of 3"},
        {"previous wraps to the last hit", [&] { w.FindPrior(); }, 31, "3 of 3"},
        {"Shift+Enter", [&] { SendKey(w, GDK_KEY_Return, GDK_SHIFT_MASK); }, 22, "2 of 3"},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.What);
        s.Do();
        EXPECT_EQ(w.CurrentPage(), s.Page);
        EXPECT_EQ(w.FindStatusText(), s.Status);
        // Scrolled into view (near the end the view cannot bring it to the top).
        const Gdk::Rectangle r = w.Canvas().PageRect(s.Page);
        EXPECT_GE(r.get_y(), kGap - 1);
        EXPECT_LE(r.get_y() + r.get_height(), w.Canvas().get_allocated_height());
    }

    // Away from the hits the count stays.
    w.GoToPage(10);
    EXPECT_EQ(w.FindStatusText(), "3 found");
    // A search from the middle starts at the next hit from there on.
    EXPECT_TRUE(w.Find("NEEDLE"));
    EXPECT_EQ(w.CurrentPage(), 22u);
    EXPECT_EQ(w.FindStatusText(), "2 of 3");

    // No hit: said so, nothing highlighted, the view stays where it was.
    EXPECT_FALSE(w.Find("fibre"));
    EXPECT_TRUE(w.FindHits().empty());
    EXPECT_EQ(w.FindStatusText(), "Not found");
    EXPECT_EQ(w.CurrentPage(), 22u);
    EXPECT_EQ(YellowPixelsOn(w, 22), 0);
    w.FindNext();
    EXPECT_EQ(w.CurrentPage(), 22u);
    EXPECT_TRUE(ui.Messages.empty());

    // Clearing the field clears the state.
    EXPECT_FALSE(w.Find(""));
    EXPECT_EQ(w.FindStatusText(), "");
}

// Escape in the find field clears it and goes back to the pages; only the
// next Escape closes the preview.
TEST(Preview, EscapeLeavesTheFindFieldFirstAndThenCloses) {
    TfrxReport report;
    AddLabels(report, {"NEEDLE 1", "HAY", "NEEDLE 2"});
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;
    SendKey(w, GDK_KEY_f, GDK_CONTROL_MASK);
    test::TypeKeys(w, "needle");
    SendKey(w, GDK_KEY_Return);
    ASSERT_EQ(w.FindHits().size(), 2u);
    EXPECT_EQ(w.FindStatusText(), "1 of 2");

    SendKey(w, GDK_KEY_Escape);
    // and once the field's delayed search would have run
    bool later = false;
    Glib::signal_timeout().connect_once([&] { later = true; }, 400);
    RunUntil([&] { return later; });
    EXPECT_TRUE(w.get_visible());
    EXPECT_EQ(w.SearchEntry().get_text(), "");
    EXPECT_TRUE(w.FindHits().empty());
    EXPECT_EQ(w.FindStatusText(), "");
    EXPECT_EQ(w.Canvas().Highlight(), "");
    EXPECT_TRUE(w.Canvas().has_focus());
    // Escape with the focus on the pages closes.
    SendKey(w, GDK_KEY_Escape);
    EXPECT_FALSE(w.get_visible());
}

// ---------------------------------------------------------------- long reports

TEST(Preview, ALongReportRendersOnlyTheVisiblePages) {
    TfrxReport report;
    std::vector<std::string> texts;
    for (int i = 1; i <= 500; ++i) texts.push_back("CBG-KBTX OFSO " + std::to_string(i));
    AddLabels(report, texts);
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;
    TPreviewCanvas& c = w.Canvas();
    // Pages that fit into the view, plus one cut at each edge.
    const double pitch = c.Layout().Top(1) - c.Layout().Top(0);
    const std::size_t visible = static_cast<std::size_t>(std::ceil(c.get_allocated_height() / pitch)) + 2;
    ASSERT_LT(visible, 60u);

    constexpr long kAny = -1;
    struct TStep { const char* What; std::function<void()> Do; long First, Last; };
    const TStep steps[] = {
        {"top", [] {}, 0, kAny},
        {"end", [&] { SendKey(w, GDK_KEY_End); }, kAny, 500},
        {"middle", [&] { w.GoToPage(250); }, 250, kAny},
        {"first again", [&] { w.GoFirst(); }, 0, kAny},
        {"scroll bar dragged to the end", [&] { c.VAdjustment()->set_value(c.VAdjustment()->get_upper()); }, kAny, 500},
    };
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.What);
        s.Do();
        c.ResetRenderedPageCount();
        const std::size_t drawsBefore = c.DrawCount();
        p.Redraw();
        const auto [first, last] = c.LastDrawnPages();
        EXPECT_LE(last - first, visible);
        EXPECT_GE(last - first, visible - 3);
        if (s.First != kAny) { EXPECT_EQ(first, static_cast<std::size_t>(s.First)); }
        if (s.Last != kAny) { EXPECT_EQ(last, static_cast<std::size_t>(s.Last)); }
        EXPECT_LE(c.RenderedPageCount(), (c.DrawCount() - drawsBefore) * visible);
    }
    EXPECT_EQ(w.NavigatorText(), "Page " + std::to_string(c.PageAtTop() + 1) + " of 500");
}

// ---------------------------------------------------------------- tape edges

// What the canvas shows of one page, as pixels of the page's own rectangle.
class TShownPage {
public:
    TShownPage(TPreviewCanvas& c, std::size_t page) {
        c.ScrollToPage(page);
        const int vw = c.get_allocated_width(), vh = c.get_allocated_height();
        FView = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, vw, vh);
        c.DrawView(Cairo::Context::create(FView), 0, 0, vw, vh);
        FView->flush();
        FRect = c.PageRect(page);
        FZoom = c.Zoom();
    }
    // The pixel at a point of the page, mm from its top-left corner (0
    // where the view does not show it).
    uint32_t At(double xMm, double yMm) const {
        return Pixel(FRect.get_x() + static_cast<int>(xMm * fr01cm * FZoom),
                     FRect.get_y() + static_cast<int>(yMm * fr01cm * FZoom));
    }
    uint32_t Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= FView->get_width() || y >= FView->get_height()) return 0;
        return reinterpret_cast<const uint32_t*>(FView->get_data() + y * FView->get_stride())[x] & 0xffffff;
    }
    // Rows of the page with dark pixels (text), from the page's top edge.
    std::pair<int, int> InkRows() const {
        int first = -1, last = -1;
        for (int y = 0; y < FRect.get_height(); ++y)
            for (int x = 0; x < FRect.get_width(); ++x) {
                const uint32_t px = Pixel(FRect.get_x() + x, FRect.get_y() + y);
                if (px != 0 && ((px >> 8) & 0xff) < 100) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
            }
        return {first, last};
    }
    int Height() const { return FRect.get_height(); }

private:
    Cairo::RefPtr<Cairo::ImageSurface> FView;
    Gdk::Rectangle FRect;
    double FZoom = 1;
};

bool Tinted(uint32_t rgb) {
    const int red = (rgb >> 16) & 0xff, green = (rgb >> 8) & 0xff, blue = rgb & 0xff;
    return rgb != 0xffffff && red > green + 15 && red > blue + 15 && green > 150;
}

// A tape page shows faintly, along its edges, the strips that the tape
// printer cannot print (it prints the middle 70 pins of 12 mm tape, 50 of
// 9 mm tape, at 180 dpi); its text stands where print and export put it.
// An A4 page has no such strips.
TEST(Preview, TapePagesShowTheEdgesTheirPrinterCannotPrint) {
    TfrxReport report;
    AddTextLabel9mm(report, "DRAWER 02 24", 16);
    AddTextLabel12mm(report, "DRAWER 02 24", 30);
    AddA4Pages(report, 1);
    TShownPreview p(report);
    TPreviewCanvas& c = p.Window.Canvas();
    c.SetZoom(4, 0);
    const struct { double Tape, Edge; } tapes[] = {{9, (9 - 50 * 25.4 / 180) / 2}, {12, (12 - 70 * 25.4 / 180) / 2}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::to_string(tapes[i].Tape) + " mm tape");
        const TShownPage shown(c, i);
        const double edge = tapes[i].Edge;   // 0.97 and 1.06 mm
        for (double y : {0.1, edge - 0.1, tapes[i].Tape - edge + 0.1, tapes[i].Tape - 0.1})
            EXPECT_TRUE(Tinted(shown.At(2, y))) << y << " mm: " << std::hex << shown.At(2, y);
        for (double y : {edge + 0.1, tapes[i].Tape / 2, tapes[i].Tape - edge - 0.1})
            EXPECT_EQ(shown.At(2, y), 0xffffffu) << y << " mm";

        // The same rows of ink as the page drawn on its own at this zoom.
        const TfrxReportPage& page = report.Page(i);
        auto alone = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, static_cast<int>(page.PaperWidth * fr01cm * 4) + 1,
                                                 shown.Height());
        TRenderOptions opt;
        opt.Scale = 4;
        RenderPage(Cairo::Context::create(alone)->cobj(), page, opt);
        alone->flush();
        int first = -1, last = -1;
        for (int y = 0; y < alone->get_height(); ++y)
            for (int x = 0; x < alone->get_width(); ++x)
                if (((reinterpret_cast<const uint32_t*>(alone->get_data() + y * alone->get_stride())[x] >> 8) & 0xff) < 100) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        ASSERT_GE(first, 0);
        EXPECT_NEAR(shown.InkRows().first, first, 1);
        EXPECT_NEAR(shown.InkRows().second, last, 1);
    }
    const TShownPage a4(c, 2);
    for (double y : {0.1, 0.9, 5.0}) EXPECT_EQ(a4.At(2, y), 0xffffffu) << y << " mm";
}

TEST(Preview, LayoutFindsPagesByBinarySearch) {
    TfrxReport report;
    AddA4Pages(report, 3);
    TPageLayout layout;
    layout.Build(report, 0.5);
    const double h = 297 * fr01cm * 0.5;
    struct TCase { double Y0, Y1; std::size_t First, Last; };
    const TCase cases[] = {
        {0, kGap - 1, 0, 0},                              // the gap above the first page
        {0, kGap, 0, 1},
        {kGap + h + 1, kGap + h + kGap - 1, 0, 0},        // between two pages
        {kGap + h / 2, kGap + h + kGap + 1, 0, 2},
        {layout.ContentHeight() - 1, layout.ContentHeight() + 500, 0, 0},
        {-100, layout.ContentHeight() + 100, 0, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Y0) + ".." + std::to_string(c.Y1));
        const auto r = layout.PagesIn(c.Y0, c.Y1);
        EXPECT_EQ(r.second - r.first, c.Last - c.First);
        if (c.Last > c.First) { EXPECT_EQ(r.first, c.First); }
    }
}

// A page wider than the window brings up the horizontal scroll bar while
// GTK lays the window out; shown then, GTK gave the bar a size it had never
// worked out (valgrind: an uninitialised value; Gtk-CRITICAL "allocate
// widget with width 1280 and height -1926443241"). Every GTK warning fails
// a GUI test; these pages are shown again and again, zoomed in and out.
TEST(Preview, WideAndLongPagesBringUpTheScrollBarsWithoutAGtkWarning) {
    struct TCase { const char* name; double lengthMm; int pages; };
    const TCase cases[] = {{"an 890 mm label", 890, 1}, {"a 5000 mm label", 5000, 1}, {"400 labels of 890 mm", 890, 400}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        for (int i = 0; i < c.pages; ++i) {
            TfrxReportPage& page = report.NewPage();
            page.SetOrientation(poLandscape);
            page.PaperHeight = 9;
            page.PaperWidth = c.lengthMm;
            page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 1;
            TfrxMemoView& m = page.AddMemo();
            m.SetBounds(0, 0, (c.lengthMm - 2) * fr01cm, 7 * fr01cm);
            m.Text = "WIDE " + std::to_string(i + 1);
        }
        for (int round = 0; round < 3; ++round) {
            TShownPreview p(report);
            EXPECT_TRUE(RunUntil([&] { return p.Window.Canvas().HAdjustment()->get_upper() > p.Window.get_width(); }));
            p.Window.ZoomOut();
            p.Redraw();
            p.Window.ZoomIn();
            p.Window.ZoomIn();
            p.Redraw();
        }
    }
}

TEST(Preview, OddPagesAreShownWithoutTrouble) {
    TfrxReport report;
    AddTextLabel9mm(report, std::string(900, 'W'), 16);   // a label metres long
    const double nan = std::nan(""), inf = INFINITY;
    const std::pair<double, double> sizes[] = {{nan, 9}, {-5, 9}, {1e300, 9}, {40, inf}, {0, 0}};
    for (auto [width, height] : sizes) {
        TfrxReportPage& page = report.NewPage();
        page.PaperWidth = width;
        page.PaperHeight = height;
    }
    AddTwoLineLabel(report, "LAST", "PAGE");
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;
    for (std::size_t i = 0; i < report.PageCount(); ++i) {
        SCOPED_TRACE(i);
        w.GoToPage(i);
        for (auto zoom : {&TPreviewWindow::ZoomWholePage, &TPreviewWindow::ZoomPageWidth, &TPreviewWindow::ZoomIn}) {
            (w.*zoom)();
            EXPECT_GE(w.Zoom(), TPreviewCanvas::kMinZoom);
            EXPECT_LE(w.Zoom(), TPreviewCanvas::kMaxZoom);
        }
        p.Redraw();
        EXPECT_EQ(w.CurrentPage(), i);
    }
    // The last, ordinary page is still found where it belongs.
    w.ZoomActualSize();
    w.GoLast();
    p.Redraw();
    EXPECT_EQ(w.Canvas().LastDrawnPages().second, report.PageCount());
}

// ---------------------------------------------------------------- export

bool StartsWith(const std::string& path, const std::string& magic) { return test::ReadAll(path).starts_with(magic); }

// A shown preview of two labels, a scripted seam and an empty folder that is
// removed with everything in it afterwards.
class PreviewExport : public testing::Test {
protected:
    static TfrxReport& TwoLabels(TfrxReport& r) {
        AddLabels(r, {"EXPORT 1", "EXPORT 2"});
        return r;
    }
    TfrxReport report;
    TScriptedSeam ui;
    TShownPreview shown{TwoLabels(report)};
    TPreviewWindow& w = shown.Window;
    test::TTempDir tmp{"qm-preview"};
    const std::string dir = tmp.Str();
};

TEST_F(PreviewExport, WritesFilesOrSaysWhyNotAndKeepsThePreview) {
    w.GoLast();

    struct TCase {
        const char* What;
        std::function<bool()> Export;
        bool Ok;
        std::vector<std::string> Files;   // what a success leaves, checked for its format
    };
    const TCase cases[] = {
        {"PDF", [&] { return w.ExportPdfTo(dir + "/labels.pdf"); }, true, {dir + "/labels.pdf"}},
        {"PNG", [&] { return w.ExportPngTo(dir); }, true, {dir + "/label-0001.png", dir + "/label-0002.png"}},
        {"PDF into a missing folder", [&] { return w.ExportPdfTo(dir + "/missing/labels.pdf"); }, false, {}},
        {"PNG into a missing folder", [&] { return w.ExportPngTo(dir + "/missing"); }, false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        ui.Messages.clear();
        EXPECT_EQ(c.Export(), c.Ok);
        if (c.Ok) {
            EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
        } else {
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_NE(ui.LastMessage().find("missing"), std::string::npos) << ui.LastMessage();
        }
        for (const auto& f : c.Files) {
            EXPECT_TRUE(StartsWith(f, c.Files.front().ends_with(".pdf") ? "%PDF" : "\x89PNG")) << f;
            // A PNG says its resolution, as image programs read it.
            if (f.ends_with(".png")) {
                auto image = Gdk::Pixbuf::create_from_file(f);
                EXPECT_EQ(image->get_option("x-dpi"), "300") << f;
                EXPECT_EQ(image->get_option("y-dpi"), "300") << f;
                EXPECT_EQ(image->get_width(), std::lround(report.Page(0).PaperWidth / 25.4 * 300)) << f;
            }
        }
        // The preview stays open on its pages, where the user was.
        EXPECT_TRUE(w.get_visible());
        EXPECT_EQ(w.NavigatorText(), "Page 2 of 2");
        shown.Redraw();
        EXPECT_EQ(w.Canvas().LastDrawnPages().second, 2u);
    }
}

TEST_F(PreviewExport, MenuAsksForTheTargetAndBeforeReplacingFiles) {
    // Answers the chooser with a name in the test's folder.
    auto choose = [&](const std::string& name) {
        test::AnswerChooser(name.empty() ? dir : dir + "/" + name, [dir = dir, name](Gtk::FileChooserDialog& chooser) {
            chooser.set_current_folder(dir);
            if (!name.empty()) chooser.set_current_name(name);
        });
    };

    // A name typed without its extension gets ".pdf".
    choose("site 42");
    w.btn_ExportPdfClick();
    EXPECT_TRUE(test::AnswerWasGiven());
    EXPECT_TRUE(StartsWith(dir + "/site 42.pdf", "%PDF"));

    // PNG: one file per page in the chosen folder.
    choose("");
    w.btn_ExportPngClick();
    EXPECT_TRUE(test::AnswerWasGiven());
    EXPECT_TRUE(StartsWith(dir + "/label-0002.png", "\x89PNG"));
    EXPECT_TRUE(ui.Confirms.empty());

    // Exporting again over those files asks first; No leaves them alone.
    { std::ofstream(dir + "/label-0001.png") << "kept"; }
    ui.Answers = {false};
    choose("");
    w.btn_ExportPngClick();
    ASSERT_EQ(ui.Confirms.size(), 1u);
    EXPECT_EQ(test::ReadAll(dir + "/label-0001.png"), "kept");
    // Yes replaces them.
    ui.Answers = {true};
    choose("");
    w.btn_ExportPngClick();
    EXPECT_TRUE(StartsWith(dir + "/label-0001.png", "\x89PNG"));
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
    EXPECT_TRUE(w.get_visible());
}

// Counts GTK's and GLib's warnings and criticals while it lives.
class TLogCount {
public:
    TLogCount() {
        for (const char* domain : {"Gtk", "Gdk", "GLib", "GLib-GObject"})
            FHandlers.emplace_back(domain, g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                                                             &TLogCount::OnLog, this));
    }
    ~TLogCount() {
        for (auto& [domain, id] : FHandlers) g_log_remove_handler(domain, id);
    }
    std::vector<std::string> Messages;

private:
    static void OnLog(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
        static_cast<TLogCount*>(self)->Messages.push_back(std::string(domain) + ": " + message);
    }
    std::vector<std::pair<const char*, guint>> FHandlers;
};

// The choosers open in the working folder; a name or a path typed there and
// Enter export, with no complaint from GTK on the way.
TEST_F(PreviewExport, ChoosersStartInTheWorkingFolderAndTakeATypedTargetWithEnter) {
    const std::string before = Glib::get_current_dir();
    ASSERT_EQ(g_chdir(dir.c_str()), 0);
    g_mkdir((dir + "/sub").c_str(), 0755);
    TLogCount log;

    // PDF: the name field has the focus; a name typed over the offered one.
    test::AnswerDialog([&](Gtk::Dialog& d) {
        auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(d);
        EXPECT_TRUE(RunUntil([&] { return chooser.get_current_folder() == dir; }));
        EXPECT_EQ(chooser.get_current_name(), "labels.pdf");
        auto* name = dynamic_cast<Gtk::Entry*>(chooser.get_focus());
        ASSERT_NE(name, nullptr);
        name->set_text("");
        test::TypeKeys(chooser, "site 7");
        SendKey(chooser, GDK_KEY_Return);
    });
    w.btn_ExportPdfClick();
    EXPECT_TRUE(test::AnswerWasGiven());
    EXPECT_TRUE(StartsWith(dir + "/site 7.pdf", "%PDF"));

    // PNG: the working folder itself is chosen, so Export writes there at once.
    test::AnswerDialog([&](Gtk::Dialog& d) {
        auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(d);
        EXPECT_TRUE(RunUntil([&] { return chooser.get_filename() == dir; }));
        chooser.response(Gtk::RESPONSE_ACCEPT);
    });
    w.btn_ExportPngClick();
    EXPECT_TRUE(StartsWith(dir + "/label-0002.png", "\x89PNG"));

    // PNG: "/" opens the location field; a path there and Enter.
    test::AnswerDialog([&](Gtk::Dialog& d) {
        auto& chooser = dynamic_cast<Gtk::FileChooserDialog&>(d);
        EXPECT_TRUE(RunUntil([&] { return chooser.get_current_folder() == dir; }));
        test::TypeKeys(chooser, "/");
        auto* location = dynamic_cast<Gtk::Entry*>(chooser.get_focus());
        ASSERT_NE(location, nullptr) << "no location field";
        location->set_text(dir + "/sub");   // pasted: typing races the entry's completion
        location->set_position(-1);
        EXPECT_TRUE(RunUntil([&] { return chooser.get_filename() == dir + "/sub"; }));
        SendKey(chooser, GDK_KEY_Return);
    });
    w.btn_ExportPngClick();
    EXPECT_TRUE(StartsWith(dir + "/sub/label-0001.png", "\x89PNG"));
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
    EXPECT_TRUE(log.Messages.empty()) << log.Messages.front();

    g_chdir(before.c_str());
}

// ---------------------------------------------------------------- empty report, modal run

TEST(Preview, EmptyReportShowsNoPagesAndEveryCommandIsSafe) {
    TfrxReport report;
    TScriptedSeam ui;
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;
    EXPECT_EQ(w.NavigatorText(), "No pages");
    const std::function<void()> commands[] = {
        [&] { w.GoNext(); }, [&] { w.GoLast(); }, [&] { w.GoPrior(); }, [&] { w.ZoomPageWidth(); },
        [&] { w.ZoomWholePage(); }, [&] { w.ZoomIn(); }, [&] { w.Find("x"); }, [&] { w.FindNext(); },
        [&] { w.ShowOutline(true); }, [&] { w.Print(); },
    };
    for (const auto& command : commands) {
        command();
        p.Redraw();
    }
    EXPECT_EQ(w.NavigatorText(), "No pages");
    EXPECT_EQ(w.Canvas().LastDrawnPages().second, 0u);
    EXPECT_TRUE(w.OutlineEntries().empty());
    EXPECT_TRUE(ui.Exceptions.empty());
}

// RunPreview blocks in its own loop until the window is closed.
TEST(Preview, RunPreviewReturnsWhenTheUserCloses) {
    struct TCase {
        const char* What;
        std::function<void(TPreviewWindow&)> Close;
    };
    const TCase cases[] = {
        {"Escape", [](TPreviewWindow& w) { SendKey(w, GDK_KEY_Escape); }},
        {"close box", [](TPreviewWindow& w) { test::SendDelete(w); }},
        {"Ctrl+W", [](TPreviewWindow& w) { SendKey(w, GDK_KEY_w, GDK_CONTROL_MASK); }},
        {"Close button (Alt+C)", [](TPreviewWindow& w) {
             // the mnemonic, as the keyboard gives it
             SendKey(w, GDK_KEY_c, GDK_MOD1_MASK);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TfrxReport report;
        AddLabels(report, {"RUN 1"});
        Gtk::Window parent;
        parent.show();
        bool closed = false;
        auto poll = Glib::signal_timeout().connect(
            [&] {
                for (Gtk::Window* t : Gtk::Window::list_toplevels())
                    if (auto* w = dynamic_cast<TPreviewWindow*>(t); w && w->get_mapped()) {
                        EXPECT_EQ(w->get_transient_for(), &parent);
                        EXPECT_TRUE(w->get_modal());
                        closed = true;
                        c.Close(*w);
                        return false;
                    }
                return true;
            },
            20);
        RunPreview(report, &parent);
        poll.disconnect();
        EXPECT_TRUE(closed);
        parent.hide();
    }
}

} // namespace


// The toolbar's icons are all of one style, the symbolic one, so that an
// arrow that can be used never looks like one that cannot.
TEST(Preview, ToolbarIconsAreAllSymbolic) {
    TfrxReport report;
    AddA4Pages(report, 3);
    TShownPreview p(report);
    std::vector<std::string> icons;
    for (Gtk::Widget* child : p.Window.Toolbar().get_children())
        if (auto* b = dynamic_cast<Gtk::Button*>(child))
            if (auto* image = dynamic_cast<Gtk::Image*>(b->get_image())) {
                const gchar* name = nullptr;
                gtk_image_get_icon_name(image->gobj(), &name, nullptr);
                icons.push_back(name ? name : "");
            }
    ASSERT_GE(icons.size(), 12u);
    for (const std::string& icon : icons)
        EXPECT_EQ(icon.size() > 9 ? icon.substr(icon.size() - 9) : icon, "-symbolic") << icon;
}

// The title says what is shown: the kind of labels of the dialog the
// preview came from, or the report file once it was opened or saved.
TEST(Preview, TitleNamesTheKindOrTheReportFile) {
    test::TTempDir dir("qm-title");
    TfrxReport report;
    AddA4Pages(report, 1);
    Gtk::Dialog dialog;
    dialog.set_title("3M Drawer Labels");
    dialog.set_modal(true);
    {
        TPreviewWindow w(report, &dialog);
        EXPECT_EQ(w.get_title(), "3M Drawer Labels — Preview");
        ASSERT_TRUE(w.SaveTo(dir / "rack 1.qmreport"));
        EXPECT_EQ(w.get_title(), "rack 1.qmreport — Preview");
        EXPECT_EQ(report.FileName, dir / "rack 1.qmreport");
        ASSERT_TRUE(w.SaveTo(dir / "rack 2.qmreport"));
        // Saved files are the desktop's recent reports, newest first.
        const std::vector<TRecentReport> recent = RecentReports();
        ASSERT_GE(recent.size(), 2u);
        EXPECT_EQ(recent[0].Path, dir / "rack 2.qmreport");
        EXPECT_EQ(recent[1].Path, dir / "rack 1.qmreport");
        EXPECT_TRUE(recent[0].Exists);
        ASSERT_TRUE(w.OpenFrom(dir / "rack 1.qmreport"));
        EXPECT_EQ(RecentReports().front().Path, dir / "rack 1.qmreport");
        std::filesystem::remove(dir / "rack 2.qmreport");
        EXPECT_FALSE(RecentReports()[1].Exists);
    }
    {
        TPreviewWindow w(report, nullptr);   // the report keeps its file until the next job
        EXPECT_EQ(w.get_title(), "rack 1.qmreport — Preview");
        report.Clear();
        AddA4Pages(report, 1);
    }
    {
        TPreviewWindow w(report, nullptr);
        EXPECT_EQ(w.get_title(), "Preview");
        ASSERT_TRUE(w.OpenFrom(dir / "rack 1.qmreport"));
        EXPECT_EQ(w.get_title(), "rack 1.qmreport — Preview");
        EXPECT_FALSE(w.OpenFrom(dir / "none.qmreport"));   // a failed open changes nothing
        EXPECT_EQ(w.get_title(), "rack 1.qmreport — Preview");
    }
}

} // namespace qm
