// The About dialog on a real display: the thirteen rows against the embedded
// version information and this compiler's own macros, the embedded revision
// history, and histories or version information that are missing or broken.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <gdk/gdkkeysyms.h>
#include <gio/gio.h>

#include <ctime>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "about/BuildFacts.h"
#include "about/HistoryTable.h"
#include "about/uVersionInfoForm.h"
#include "gui/GuiTest.h"
#include "support/ScriptedSeam.h"

namespace qm {
namespace {

using test::Pump;
using test::RunUntil;
using Rows = std::vector<std::pair<std::string, std::string>>;
using TForm = TfrmVersionInfo::TForm;

#define QM_STR2(x) #x
// Two steps are needed because # does not expand its operand. QM_STR(__GNUC__) first replaces the
// macro by its number, say 12, and QM_STR2 then makes "12" of it; QM_STR2 alone would give
// "__GNUC__". The results are literals, so they join with the neighbouring "." strings.
#define QM_STR(x) QM_STR2(x)

// A string entry of the embedded version information.
std::string Entry(const char* key) {
    // Only get_data() needs this variable; the length of the text comes from get_size(), since
    // resource data need not end in a null character.
    gsize size = 0;
    const auto bytes = Gio::Resource::lookup_data_global(kVersionResource);
    Glib::KeyFile kf;
    kf.load_from_data(std::string(static_cast<const char*>(bytes->get_data(size)), bytes->get_size()));
    // A missing key throws here and so fails the calling test; it does not come back as an empty
    // string.
    return kf.get_string("StringFileInfo", key);
}

// A dialog shown (not modally) with its resources pointed where the test says.
struct TShownAbout {
    // The member initializer creates the dialog before the constructor body runs, so the resource
    // names can be replaced between Create() and show(). They must be set before show() for the
    // dialog to use them.
    std::unique_ptr<TForm> Dlg = TForm::Create();
    explicit TShownAbout(const std::string& version = kVersionResource, const std::string& history = kHistoryResource) {
        Dlg->VersionResource = version;
        Dlg->HistoryResource = history;
        Dlg->show();
        // RunUntil raises the 5 to its minimum of 60 seconds. Pump() then handles what is still
        // pending after the mapping, so that sizes and positions are settled when a test reads
        // them.
        EXPECT_TRUE(RunUntil([this] { return Dlg->get_mapped(); }, 5));
        Pump();
    }
};

// The keys in row order, compared by index. "Compiler" stands twice, at index 9 for the GTK
// version and at index 10 for the compiler itself, so a row cannot be looked up by its key alone.
const char* const kKeys[] = {"Company",       "File Description", "Internal Name", "Copyright", "Original Filename",
                             "Product Name",  "Product Version",  "File Version",  "Comment",   "Compiler",
                             "Compiler",      "Compile Date",     "Target CPU"};

TEST(AboutDialog, ThirteenRowsFromTheVersionInformationAndTheCompiler) {
    // Declared before the dialog, so that messages raised while it is shown are caught in
    // ui.Messages and the seam outlives the dialog.
    test::TScriptedSeam ui;
    TShownAbout o;
    TForm& d = *o.Dlg;
    EXPECT_EQ(d.get_title(), "About Quillmark");
    EXPECT_EQ(d.get_width(), 882);
    EXPECT_EQ(d.get_height(), 585);
    EXPECT_EQ(d.PageControl1.get_current_page(), 0);
    EXPECT_EQ(d.PageControl1.get_tab_label_text(*d.PageControl1.get_nth_page(0)), "Version Info");
    EXPECT_EQ(d.PageControl1.get_tab_label_text(*d.PageControl1.get_nth_page(1)), "Revision History");
    EXPECT_EQ(d.btn_Ok.get_label(), "OK");
    EXPECT_TRUE(d.btn_Ok.get_can_focus());   // reachable with Tab
    EXPECT_FALSE(d.btn_Ok.get_focus_on_click());
    EXPECT_FALSE(d.vle.get_headers_visible());
    EXPECT_EQ(d.vle.get_column(0)->get_fixed_width(), 150);

    const TVersRec v = TfrmVersionInfo::GetVersion();
    const std::string product = Entry("ProductVersion");
    ASSERT_FALSE(product.empty()) << "the version information is not linked in";
    // On the two named processors the text is spelled out here, independent of the program's own
    // function. On others it comes from TargetCPUText, so there the row is only checked to agree
    // with that function.
    const std::string expectedCpu =
#if defined(__x86_64__)
        "64 bit (x86_64)";
#elif defined(__i386__)
        "32 bit (i386)";
#else
        TargetCPUText(BuildFacts().TargetCPU);
#endif
    // The order counts as well as the content, since whole vectors are compared. The GTK numbers
    // are those of the headers compiled against, not of the library loaded at run time. Clang is
    // asked for first below because it defines __GNUC__ too.
    const Rows expected = {
        {"Company", Entry("CompanyName")},
        {"File Description", Entry("FileDescription")},
        {"Internal Name", Entry("InternalName")},
        {"Copyright", Entry("LegalCopyright")},
        {"Original Filename", Entry("OriginalFilename")},
        {"Product Name", Entry("ProductName")},
        {"Product Version", product},
        {"File Version", std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." + std::to_string(v.Revision) +
                             "." + std::to_string(v.Build)},
        {"Comment", Entry("Comments")},
        {"Compiler", "GTK v" + std::to_string(GTK_MAJOR_VERSION) + "." + std::to_string(GTK_MINOR_VERSION) + "." +
                         std::to_string(GTK_MICRO_VERSION)},
#if defined(__clang__)
        {"Compiler", "Clang v" QM_STR(__clang_major__) "." QM_STR(__clang_minor__) "." QM_STR(__clang_patchlevel__)},
#else
        {"Compiler", "GCC v" QM_STR(__GNUC__) "." QM_STR(__GNUC_MINOR__) "." QM_STR(__GNUC_PATCHLEVEL__)},
#endif
        {"Compile Date", CompileDateText(BuildFacts().Date, BuildFacts().Time)},
        {"Target CPU", expectedCpu},
    };
    EXPECT_EQ(d.VersionRows(), expected);
    EXPECT_EQ(product, std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." + std::to_string(v.Revision));
    EXPECT_EQ(Entry("ProductName"), "Quillmark");

    // The compile date: UTC, when the program was compiled, not later than now.
    const std::string date = d.VersionRows()[11].second;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(date, m, std::regex(R"((\d{4})-(\d\d)-(\d\d) at (\d\d):(\d\d):(\d\d))"))) << date;
    std::tm tm{};
    // A std::tm counts years from 1900 and months from 0, so 2025-11-08 is stored as year 125,
    // month 10, day 8.
    tm.tm_year = std::stoi(m[1]) - 1900;
    tm.tm_mon = std::stoi(m[2]) - 1;
    tm.tm_mday = std::stoi(m[3]);
    tm.tm_hour = std::stoi(m[4]);
    tm.tm_min = std::stoi(m[5]);
    tm.tm_sec = std::stoi(m[6]);
    // timegm takes the fields as UTC; mktime would take them as local time and shift the result by
    // the machine's time zone. One second of leeway is allowed.
    EXPECT_LE(timegm(&tm), std::time(nullptr) + 1) << date;
    EXPECT_GE(tm.tm_year + 1900, 2024);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{});
}

// The form as designed: at (373, 250) on the screen, the tabs 10 pixels in
// from every side and 504 high, the Ok button 90 wide at (400, 536) (its
// height is the theme's least for a button, 30 or more).
TEST(AboutDialog, StandsWhereItWasDesigned) {
    test::TScriptedSeam ui;
    TShownAbout o;
    TForm& d = *o.Dlg;
    int x = 0, y = 0;
    // The origin of the window's frame, so a title bar added by a window manager would count as
    // part of the window.
    d.get_window()->get_root_origin(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(373, 250));
    auto bounds = [&](Gtk::Widget& w) {
        int wx = 0, wy = 0;
        // Converts the control's own corner to dialog coordinates, so the containers between them
        // make no difference.
        w.translate_coordinates(d, 0, 0, wx, wy);
        return std::make_tuple(wx, wy, w.get_allocated_width(), w.get_allocated_height());
    };
    EXPECT_EQ(bounds(d.PageControl1), std::make_tuple(10, 10, 882 - 20, 504));
    const auto [okX, okY, okW, okH] = bounds(d.btn_Ok);
    EXPECT_EQ(std::make_tuple(okX, okY, okW), std::make_tuple(400, 536, 90));
    EXPECT_GE(okH, 30);
    // The dialog is 585 high and the button starts at 536, which leaves it at most 49 pixels.
    EXPECT_LE(okY + okH, 585);
}

TEST(AboutDialog, MovesInWhereTheScreenIsTooSmallForItsSpot) {
    // The first four numbers are the usable area, the last two the expected corner. At 1280x800
    // the bottom edge would be 250 + 585 = 835, so y becomes 800 - 585 = 215. At 1024x768 x
    // becomes 1024 - 882 = 142 as well. At 800x500 both differences are negative, and the area's
    // own corner wins.
    struct Case { int ax, ay, aw, ah, x, y; } cases[] = {
        {0, 0, 1920, 1080, 373, 250},   // fits: the designed spot
        {0, 0, 1280, 1024, 373, 250},   // the test screen
        {0, 0, 1280, 800, 373, 215},    // a laptop: up just enough
        {0, 0, 1024, 768, 142, 183},    // both ways
        {0, 27, 1280, 773, 373, 215},   // a top panel takes 27 pixels
        {0, 0, 800, 500, 0, 0},         // smaller than the dialog: its top-left corner stays on screen
        {1920, 0, 1280, 1024, 1920, 250}, // the spot lies left of this monitor's area: moved onto it
    };
    for (const Case& c : cases) {
        const Gdk::Rectangle r = PlaceOnScreen(373, 250, 882, 585, Gdk::Rectangle(c.ax, c.ay, c.aw, c.ah));
        EXPECT_EQ(std::make_pair(r.get_x(), r.get_y()), std::make_pair(c.x, c.y)) << c.aw << "x" << c.ah;
    }
}

TEST(AboutDialog, BuildFactsAreWrittenAsTheDialogShowsThem) {
    // In each row the first pair is the input and the first half of the second pair the expected
    // text; the last string is unused. The inputs have the form of __DATE__, which pads a
    // one-digit day with a space, so "Nov  8" must become 11-08. Question marks stand for an
    // unknown date and give an empty text.
    const std::pair<const char*, const char*> dates[][2] = {
        {{"Nov  8 2025", "08:15:56"}, {"2025-11-08 at 08:15:56", ""}},
        {{"Jan 31 2024", "23:59:59"}, {"2024-01-31 at 23:59:59", ""}},
        {{"Dec  1 1999", "00:00:00"}, {"1999-12-01 at 00:00:00", ""}},
        {{"??? ?? ????", "??:??:??"}, {"", ""}},
    };
    for (const auto& c : dates) EXPECT_EQ(CompileDateText(c[0].first, c[0].second), c[1].first) << c[0].first;
    // Only the exact names are translated: another case or a trailing space leaves the text as it
    // came.
    const std::pair<const char*, const char*> cpus[] = {
        {"i386", "32 bit (i386)"}, {"x86_64", "64 bit (x86_64)"}, {"aarch64", "aarch64"},
        {"I386", "I386"},          {"x86_64 ", "x86_64 "},         {"", ""},
    };
    for (const auto& [cpu, text] : cpus) EXPECT_EQ(TargetCPUText(cpu), text) << cpu;
    const TBuildFacts f{"", "", 3, 24, 38, "GCC", "12.2.0", "x86_64"};
    EXPECT_EQ(ToolkitText(f), "GTK v3.24.38");
    EXPECT_EQ(CompilerText(f), "GCC v12.2.0");
}

TEST(AboutDialog, EmbeddedHistoryOpensOnItsNewestRelease) {
    test::TScriptedSeam ui;
    TShownAbout o;
    TForm& d = *o.Dlg;
    GBytes* bytes = g_resources_lookup_data(kHistoryResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    ASSERT_NE(bytes, nullptr) << "no revision history linked in";
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The view only points into the bytes, so they are released after the parsing and not before.
    const std::vector<THistoryRow> embedded = ReadHistory(std::string_view(data, size));
    g_bytes_unref(bytes);

    const char* const titles[] = {"Hash", "Rev", "Author", "DateTime", "Notes"};
    // Stops the test on a wrong count, because the lines below dereference columns 0 to 4.
    ASSERT_EQ(d.DBGrid1.get_n_columns(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.DBGrid1.get_column(i)->get_title(), titles[i]);
    EXPECT_EQ(d.DBGrid1.get_column(0)->get_width(), 150);
    EXPECT_EQ(d.DBGrid1.get_column(2)->get_width(), 250);
    EXPECT_TRUE(d.DBGrid1.get_headers_visible());

    const std::vector<THistoryRow> shown = d.HistoryRows();
    ASSERT_EQ(shown.size(), embedded.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].Hash, embedded[i].Hash);
        EXPECT_EQ(shown[i].Notes, embedded[i].Notes);
        if (i > 0) {
            // Compared as numbers, since as text "9" would sort above "10". The order is strict,
            // so a repeated revision fails too.
            EXPECT_GT(std::stoull(shown[i - 1].Rev), std::stoull(shown[i].Rev));
        }
    }
    // An empty history is accepted; it has no row for the cursor to stand on.
    if (!shown.empty()) {
        Gtk::TreeModel::Path cursor;
        Gtk::TreeViewColumn* column = nullptr;
        d.DBGrid1.get_cursor(cursor, column);
        EXPECT_EQ(cursor.to_string(), "0");
    }
    EXPECT_EQ(ui.Messages, std::vector<std::string>{});
}

TEST(AboutDialog, MissingOrBrokenFactsShowWhatIsThere) {
    const std::string rows = "QuillmarkHistory 1\n"
                             "Hash:String:20\tRev:String:6\tAuthor:String:50\tDateTime:DateTime\tNotes:String:255\n";
    // The doubled backslash puts a backslash and a "t" into the file, which must be read as a tab
    // within Notes; a real tab separates fields. The version file holds one entry only, so the
    // other rows show what a missing entry gives.
    test::TTestResource res("/qmtest", {
        {"broken", "QuillmarkHistory 1\nHash\tRev\n"},
        {"short", rows + "abc\t12\tA\n"},
        {"good", rows + "abc\t10\tA N\t2025-01-01 00:00:00\tten=10\\tnext\nabd\t9\tB\t2024-12-31 23:00:00\tnine\n"},
        {"version.ini", "[StringFileInfo]\nCompanyName=A=B Co\n"},
    });
    ASSERT_TRUE(res.Ok());
    struct {
        const char* History;
        std::size_t Rows;
        const char* Message;   // "" for none
    } const cases[] = {
        {"/qmtest/missing", 0, "The revision history cannot be read: "},
        {"/qmtest/broken", 0, "The revision history cannot be read: its fields are not the ones expected"},
        {"/qmtest/short", 0, "The revision history cannot be read: line 3 has 3 fields, not 5"},
        {"/qmtest/good", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.History);
        test::TScriptedSeam ui;
        TShownAbout o("/qmtest/version.ini", c.History);
        TForm& d = *o.Dlg;
        const Rows version = d.VersionRows();
        ASSERT_EQ(version.size(), 13u);
        for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(version[i].first, kKeys[i]);
        // A value holding "=" is shown whole; entries it lacks are empty.
        EXPECT_EQ(version[0].second, "A=B Co");
        EXPECT_EQ(version[1].second, "");
        EXPECT_EQ(version[7].second, "0.0.0.0");
        EXPECT_EQ(d.HistoryRows().size(), c.Rows);
        // The message is compared by its beginning: rfind from position 0 can match only there.
        // The reason that follows for a missing resource is thus left open.
        if (*c.Message) {
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_EQ(ui.Messages[0].rfind(c.Message, 0), 0u) << ui.Messages[0];
        } else {
            EXPECT_EQ(ui.Messages, std::vector<std::string>{});
            EXPECT_EQ(d.HistoryRows()[0].Notes, "ten=10\tnext");
        }
    }
}

TEST(AboutDialog, OkAndEscapeClose) {
    test::TScriptedSeam ui;
    // Arranged before Execute(), which blocks until the dialog closes; the answer is given by a
    // timer running in its loop.
    test::AnswerDialog([](Gtk::Dialog& dlg) { dynamic_cast<TForm&>(dlg).btn_Ok.clicked(); });
    EXPECT_EQ(TfrmVersionInfo::Execute(), mrOk);
    test::AnswerDialog([](Gtk::Dialog& dlg) { test::PressKey(dlg, GDK_KEY_Escape); });
    EXPECT_EQ(TfrmVersionInfo::Execute(), mrCancel);
    // Speaks for the Escape answer only, as each AnswerDialog call clears the flag.
    EXPECT_TRUE(test::AnswerWasGiven());
}

} // namespace
} // namespace qm
