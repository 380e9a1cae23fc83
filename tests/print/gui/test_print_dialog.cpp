// The preview's Print button path: the GTK print dialog against the private
// CUPS server, answered from the main loop, then the common printing path.
#include "gui/GuiTest.h"
#include "print/PrintRig.h"
#include "support/ScriptedSeam.h"
#include "support/TempDir.h"

#include "preview/PreviewWindow.h"
#include "preview/PrintUi.h"

#include <gtkmm/printunixdialog.h>
#include <glib/gstdio.h>

#include <cmath>

using namespace qm;
using namespace qm::test;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

Gtk::PrintUnixDialog* PrintDialog() {
    for (Gtk::Window* w : Gtk::Window::list_toplevels())
        if (auto* d = dynamic_cast<Gtk::PrintUnixDialog*>(w); d && d->get_visible()) return d;
    return nullptr;
}

// Once the print dialog shows with a printer selected, records that printer
// and calls answer(dialog) once.
struct TDialogAnswer {
    std::string Selected;
    bool Given = false;
    sigc::connection Poll;
    explicit TDialogAnswer(std::function<void(Gtk::PrintUnixDialog&)> answer) {
        Poll = Glib::signal_timeout().connect([this, answer] {
            Gtk::PrintUnixDialog* d = PrintDialog();
            if (!d || !d->get_selected_printer()) return true;
            Selected = d->get_selected_printer()->get_name();
            Given = true;
            answer(*d);
            return false;
        }, 50);
    }
    ~TDialogAnswer() { Poll.disconnect(); }
};


// A widget of the dialog by its id in GTK's own dialog layout.
Gtk::Widget* FindById(Gtk::Widget& root, const std::string& id) {
    const char* name = gtk_buildable_get_name(GTK_BUILDABLE(root.gobj()));
    if (name && id == name) return &root;
    if (auto* c = dynamic_cast<Gtk::Container*>(&root))
        for (Gtk::Widget* child : c->get_children())
            if (Gtk::Widget* w = FindById(*child, id)) return w;
    return nullptr;
}

Gtk::CheckButton* FindCheck(Gtk::Widget& root, const std::string& label) {
    if (auto* b = dynamic_cast<Gtk::CheckButton*>(&root); b && b->get_label() == label) return b;
    if (auto* c = dynamic_cast<Gtk::Container*>(&root))
        for (Gtk::Widget* child : c->get_children())
            if (Gtk::CheckButton* b = FindCheck(*child, label)) return b;
    return nullptr;
}

// Selects a printer in the dialog's printer list, as a click on its row would.
bool SelectPrinter(Gtk::PrintUnixDialog& d, const std::string& name) {
    auto* view = dynamic_cast<Gtk::TreeView*>(FindById(d, "printer_treeview"));
    if (!view) return false;
    GtkTreeModel* model = gtk_tree_view_get_model(view->gobj());
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
        gchar* text = nullptr;
        gtk_tree_model_get(model, &it, 1, &text, -1);
        const bool match = text && name == text;
        g_free(text);
        if (match) {
            gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view->gobj()), &it);
            return true;
        }
    }
    return false;
}

// Prints from the preview, answering the dialog once it shows with the
// queue selected (selecting it first): answer returns false while what it
// needs has not loaded yet, and responds to the dialog when it returns true.
// Returns whether it was answered.
bool PrintOnQueue(TfrxReport& report, Gtk::Window& preview, const std::string& queue,
                  const std::function<bool(Gtk::PrintUnixDialog&)>& answer) {
    bool answered = false;
    sigc::connection poll = Glib::signal_timeout().connect([&] {
        Gtk::PrintUnixDialog* d = PrintDialog();
        if (!d || !d->get_selected_printer()) return true;
        if (d->get_selected_printer()->get_name() != queue) {
            SelectPrinter(*d, queue);
            return true;
        }
        answered = answer(*d);
        return !answered;
    }, 50);
    PrintFromPreview(report, &preview);
    poll.disconnect();
    return answered;
}

Gtk::Label* FindLabel(Gtk::Widget& root, const std::string& text) {
    if (auto* l = dynamic_cast<Gtk::Label*>(&root); l && l->get_text() == text) return l;
    if (auto* c = dynamic_cast<Gtk::Container*>(&root))
        for (Gtk::Widget* child : c->get_children())
            if (Gtk::Label* l = FindLabel(*child, text)) return l;
    return nullptr;
}

// Shown to the user: visible itself and in every container above it (a
// notebook page that is not the current one still counts as shown).
bool Offered(Gtk::Widget* w) { return w && w->is_visible(); }

// The lengths (mm) of a PDF's pages, in order: its landscape tape pages are
// as wide as their labels are long.
std::vector<long> PageLengths(const std::string& pdf) {
    std::vector<long> lengths;
    for (const TPtSize& s : PdfInfo(pdf).Sizes) lengths.push_back(std::lround(s.W / kPtPerMm));
    return lengths;
}

void Shell(const std::string& cmd) {
    int status = -1;
    std::string out = RunCommand(cmd + " 2>&1", &status);
    ASSERT_EQ(status, 0) << cmd << ": " << out;
}

TEST(PrintDialog, PrintsThroughTheDefaultPrinterAndReportsFaultsKeepingThePreview) {
    TUseServer server(RigSocket());
    TfrxReport report;
    AddTapePage(report, 9, 40, "CBG-KBTX 0001");
    AddTapePage(report, 12, 60, "ODF 3");
    Gtk::Window preview;
    preview.show();

    enum TAnswer { aOk, aCancel, aStopFirst };
    struct {
        TAnswer Answer;
        std::size_t Jobs;
        std::string Message;
    } cases[] = {
        {aOk, 2, ""},   // one job for each tape width, the pages at their own sizes
        {aCancel, 0, ""},
        {aStopFirst, 0, "The printer \"qm-pdf\" is stopped"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Answer));
        TScriptedSeam ui;
        std::set<std::string> before = SettledOutFiles("qm-pdf");
        TDialogAnswer answer([&](Gtk::PrintUnixDialog& d) {
            if (c.Answer == aStopFirst) Shell("cupsdisable qm-pdf");
            d.response(c.Answer == aCancel ? Gtk::RESPONSE_CANCEL : Gtk::RESPONSE_OK);
        });
        PrintFromPreview(report, &preview);
        if (c.Answer == aStopFirst) Shell("cupsenable qm-pdf");

        EXPECT_TRUE(answer.Given);
        EXPECT_EQ(answer.Selected, "qm-pdf");   // the rig's default printer
        if (c.Message.empty()) EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
        else EXPECT_NE(ui.LastMessage().find(c.Message), std::string::npos) << ui.LastMessage();
        EXPECT_TRUE(preview.get_visible());
        ASSERT_EQ(report.PageCount(), 2u);

        std::vector<std::string> added;
        auto look = [&] {
            added.clear();
            for (const std::string& f : OutFiles("qm-pdf")) if (!before.count(f)) added.push_back(f);
            return added.size() >= c.Jobs;
        };
        if (c.Jobs > 0) RunUntil(look);
        else look();
        ASSERT_EQ(added.size(), c.Jobs);
        if (added.empty()) continue;
        const double want[][2] = {{9, 40}, {12, 60}};
        std::sort(added.begin(), added.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(std::filesystem::path(a).stem().string()) < std::stoi(std::filesystem::path(b).stem().string());
        });
        std::vector<TPtSize> sizes;
        for (const std::string& f : added)   // job files in job order
            for (const TPtSize& size : PdfPageSizes(f)) sizes.push_back(size);
        ASSERT_EQ(sizes.size(), 2u);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_NEAR(sizes[i].W, want[i][0] * kPtPerMm, 0.5);
            EXPECT_NEAR(sizes[i].H, want[i][1] * kPtPerMm, 0.5);
        }
    }
}

// The printer, copies, page range and driver option chosen in the dialog are
// what the printer gets.
TEST(PrintDialog, TheChoicesMadeInTheDialogReachThePrinter) {
    TUseServer server(RigSocket());
    TfrxReport report;
    AddTapePage(report, 9, 40, "A");
    AddTapePage(report, 9, 30, "B");
    AddTapePage(report, 12, 45, "C");
    Gtk::Window preview;
    preview.show();
    TScriptedSeam ui;
    std::set<std::string> before = SettledOutFiles("qm-ptouch");

    const bool answered = PrintOnQueue(report, preview, "qm-ptouch", [](Gtk::PrintUnixDialog& d) {
        Gtk::CheckButton* cut = FindCheck(d, "Auto Cut");   // the driver's option, once loaded
        auto* copies = dynamic_cast<Gtk::SpinButton*>(FindById(d, "copies_spin"));
        auto* range = dynamic_cast<Gtk::RadioButton*>(FindById(d, "page_range_radio"));
        auto* entry = dynamic_cast<Gtk::Entry*>(FindById(d, "page_range_entry"));
        if (!cut || !copies || !range || !entry) return false;
        cut->set_active(false);
        copies->set_value(2);
        range->set_active(true);
        entry->set_text("2");
        d.response(Gtk::RESPONSE_OK);
        return true;
    });
    ASSERT_TRUE(answered);
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();

    std::vector<std::string> added;
    RunUntil([&] {
        added.clear();
        for (const std::string& f : OutFiles("qm-ptouch")) if (!before.count(f)) added.push_back(f);
        return !added.empty();
    }, 60);
    ASSERT_EQ(added.size(), 1u);
    std::vector<TPtouchPage> printed = DecodePtouch(added[0]);
    ASSERT_EQ(printed.size(), 2u);   // page 2, twice
    for (const TPtouchPage& p : printed) {
        EXPECT_EQ(p.TapeMm, 9);
        EXPECT_NEAR(p.Lines, std::lround(30 / 25.4 * 180), 3);
        EXPECT_EQ(p.Mode & 0x40, 0) << "Auto Cut was switched off";
    }
}

// The tape printer's own options, as the queue's PPD offers them, start at
// the queue's defaults and then at the last choice for that queue in this
// run; a choice made for one queue never reaches another.
TEST(PrintDialog, DriverOptionsAreKeptPerQueueForTheRun) {
    TUseServer server(RigSocket());
    TfrxReport report;
    AddTapePage(report, 12, 40, "ODF 01");
    Gtk::Window preview;
    preview.show();
    TScriptedSeam ui;
    struct {
        const char* Queue;
        const char* Option;   // a check box of the driver's options
        bool Shown;           // its state when the dialog shows it
        bool Set;             // what the user leaves it at
        int Mode, Extended;   // what the raster carries: ESC i M & 0x40, ESC i K & 0x0c
    } steps[] = {
        {"qm-ptouch", "Auto Cut", true, false, 0x00, 0x08},        // the queue's default, switched off
        {"qm-ptouch-cut", "Auto Cut", true, true, 0x40, 0x0c},     // its own default, not qm-ptouch's choice
        {"qm-ptouch-cut", "Half Cut (Crack & Peel)", true, false, 0x40, 0x08},
        {"qm-ptouch", "Auto Cut", false, false, 0x00, 0x08},       // the last choice for qm-ptouch
        {"qm-ptouch-cut", "Half Cut (Crack & Peel)", false, false, 0x40, 0x08},
    };
    for (auto& step : steps) {
        SCOPED_TRACE(std::string(step.Queue) + ", " + step.Option);
        const std::set<std::string> before = SettledOutFiles(step.Queue);
        bool shown = !step.Shown;
        const bool answered = PrintOnQueue(report, preview, step.Queue, [&](Gtk::PrintUnixDialog& d) {
            Gtk::CheckButton* box = FindCheck(d, step.Option);   // once the driver's options are loaded
            if (!box) return false;
            shown = box->get_active();
            box->set_active(step.Set);
            d.response(Gtk::RESPONSE_OK);
            return true;
        });
        ASSERT_TRUE(answered);
        EXPECT_EQ(shown, step.Shown);
        EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
        std::vector<std::string> added;
        RunUntil([&] {
            added.clear();
            for (const std::string& f : OutFiles(step.Queue)) if (!before.count(f)) added.push_back(f);
            return !added.empty();
        }, 60);
        ASSERT_EQ(added.size(), 1u);
        const std::vector<TPtouchPage> printed = DecodePtouch(added[0]);
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].Mode & 0x40, step.Mode);
        EXPECT_EQ(printed[0].Extended & 0x0c, step.Extended);
    }
}

// Pages the chosen printer cannot take are named in a message box; nothing
// is sent and the preview stays.
TEST(PrintDialog, PagesThePrinterCannotTakeAreNamedAndNothingIsSent) {
    TUseServer server(RigSocket());
    TfrxReport report;
    AddTapePage(report, 12, 40, "ODF 01");
    AddA4Page(report, "RXI T&P Labels");
    Gtk::Window preview;
    preview.show();
    TScriptedSeam ui;
    const std::set<std::string> before = SettledAllOutFiles();
    EXPECT_TRUE(PrintOnQueue(report, preview, "qm-ptouch", [](Gtk::PrintUnixDialog& d) {
        d.response(Gtk::RESPONSE_OK);
        return true;
    }));
    EXPECT_EQ(ui.LastMessage(), "Page 2 is A4; the printer qm-ptouch takes tape only.");
    EXPECT_TRUE(preview.get_visible());
    EXPECT_EQ(AllOutFiles(), before) << "something was sent";
}

} // namespace

namespace {

// The dialog offers only what this path honours: no pages per side, scale,
// page set, paper size or orientation; copies, collate and reverse; and for
// "Print to File" PDF as the one format, so no format choice at all.
TEST(PrintDialog, OffersOnlyWhatThePrintPathHonours) {
    TUseServer server(RigSocket());
    TfrxReport report;
    AddTapePage(report, 9, 40, "A");
    AddTapePage(report, 9, 30, "B");
    Gtk::Window preview;
    preview.show();
    TScriptedSeam ui;

    enum { aPrinter, aFile, aPrinterAgain, aDone } step = aPrinter;
    const char* const kDropped[] = {"pages_per_sheet", "number_up_layout", "scale_spin", "page_set_combo",
                                    "paper_size_combo", "orientation_combo"};
    const char* const kDroppedCaptions[] = {"Pages per side:", "Page ordering:", "Scale:", "Only print:",
                                            "Paper size:", "Orientation:"};
    auto checkDropped = [&](Gtk::PrintUnixDialog& d) {
        for (const char* id : kDropped) EXPECT_FALSE(Offered(FindById(d, id))) << id;
        for (const char* caption : kDroppedCaptions) EXPECT_FALSE(Offered(FindLabel(d, caption))) << caption;
        for (const char* id : {"copies_spin", "collate_check", "reverse_check", "page_range_entry"})
            EXPECT_TRUE(Offered(FindById(d, id))) << id;
        EXPECT_TRUE(FindById(d, "copies_spin")->is_sensitive());
        EXPECT_TRUE(FindById(d, "reverse_check")->is_sensitive());
        // collate means something from two copies on
        dynamic_cast<Gtk::SpinButton*>(FindById(d, "copies_spin"))->set_value(2);
        EXPECT_TRUE(FindById(d, "collate_check")->is_sensitive());
        dynamic_cast<Gtk::SpinButton*>(FindById(d, "copies_spin"))->set_value(1);
    };
    int polls = 0;
    sigc::connection poll = Glib::signal_timeout().connect([&] {
        Gtk::PrintUnixDialog* d = PrintDialog();
        if (!d || !d->get_selected_printer()) return true;
        const std::string name = d->get_selected_printer()->get_name();
        ++polls;
        switch (step) {
        case aPrinter:
            if (name != "qm-pdf" || polls < 10) return true;   // its options loaded
            checkDropped(*d);
            step = aFile;
            SelectPrinter(*d, "Print to File");
            polls = 0;
            return true;
        case aFile: {
            if (name != "Print to File" || polls < 10) return true;
            checkDropped(*d);
            EXPECT_FALSE(Offered(FindLabel(*d, "Output format:")));
            for (const char* format : {"PDF", "Postscript", "SVG"}) EXPECT_FALSE(Offered(FindCheck(*d, format))) << format;
            EXPECT_TRUE(Offered(FindLabel(*d, "File:")));
            step = aPrinterAgain;
            SelectPrinter(*d, "qm-ptouch");
            polls = 0;
            return true;
        }
        case aPrinterAgain:
            if (name != "qm-ptouch" || polls < 10) return true;
            checkDropped(*d);   // still, after two changes of printer
            step = aDone;
            d->response(Gtk::RESPONSE_CANCEL);
            return false;
        case aDone:
            return false;
        }
        return false;
    }, 50);
    PrintFromPreview(report, &preview);
    poll.disconnect();
    EXPECT_EQ(step, aDone);
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
}

struct TCopiesCase {
    const char* What;
    int Copies;
    bool Collate, Reverse;
    const char* Range;            // "" all pages, "current" the current page, else the range typed
    std::vector<long> Lengths;    // of the pages that come out, in order
};

// Pages 40, 30 and 45 mm long; the preview stands on page 2.
const TCopiesCase kCopiesCases[] = {
    {"2 copies of pages 2-3, collated", 2, true, false, "2-3", {30, 45, 30, 45}},
    {"2 copies of pages 2-3, not collated", 2, false, false, "2-3", {30, 30, 45, 45}},
    {"2 copies of pages 2-3, collated, reversed", 2, true, true, "2-3", {45, 30, 45, 30}},
    {"all pages reversed", 1, false, true, "", {45, 30, 40}},
    {"the current page, 3 copies", 3, false, false, "current", {30, 30, 30}},
};

void Choose(Gtk::PrintUnixDialog& d, const TCopiesCase& c) {
    dynamic_cast<Gtk::SpinButton*>(FindById(d, "copies_spin"))->set_value(c.Copies);
    dynamic_cast<Gtk::CheckButton*>(FindById(d, "collate_check"))->set_active(c.Collate);
    dynamic_cast<Gtk::CheckButton*>(FindById(d, "reverse_check"))->set_active(c.Reverse);
    const std::string range = c.Range;
    if (range == "current") {
        dynamic_cast<Gtk::RadioButton*>(FindById(d, "current_page_radio"))->set_active(true);
    } else if (!range.empty()) {
        dynamic_cast<Gtk::RadioButton*>(FindById(d, "page_range_radio"))->set_active(true);
        dynamic_cast<Gtk::Entry*>(FindById(d, "page_range_entry"))->set_text(range);
    }
}

// Prints from the preview's dialog with the case's choices on the printer
// (for "Print to File", into the file). True when the dialog was answered.
bool PrintWithChoices(TfrxReport& report, Gtk::Window& preview, const std::string& printer,
                      const TCopiesCase& c, const std::string& file = "") {
    bool chosen = false;
    sigc::connection poll = Glib::signal_timeout().connect([&] {
        Gtk::PrintUnixDialog* d = PrintDialog();
        if (!d || !d->get_selected_printer()) return true;
        if (d->get_selected_printer()->get_name() != printer) {
            // The file is named through the settings, as a kept choice would be.
            auto settings = Gtk::PrintSettings::create();
            settings->set_printer(printer);
            if (!file.empty()) settings->set(Gtk::PrintSettings::Keys::OUTPUT_URI, Glib::filename_to_uri(file));
            d->set_settings(settings);
            return true;
        }
        Choose(*d, c);
        chosen = true;
        d->response(Gtk::RESPONSE_OK);
        return false;
    }, 50);
    PrintFromPreview(report, &preview, 1);
    poll.disconnect();
    return chosen;
}

TfrxReport& ThreeLabels(TfrxReport& report) {
    AddTapePage(report, 9, 40, "A");
    AddTapePage(report, 9, 30, "B");
    AddTapePage(report, 12, 45, "C");
    return report;
}

// Copies, collation, reverse order and the page range chosen for "Print to
// File" are in the PDF it writes, read back with pdfinfo.
TEST(PrintDialog, PrintToFileWritesTheCopiesInTheOrderChosen) {
    TUseServer server(RigSocket());
    TfrxReport report;
    ThreeLabels(report);
    Gtk::Window preview;
    preview.show();
    TTempDir scratch("qm-print");
    for (const TCopiesCase& c : kCopiesCases) {
        SCOPED_TRACE(c.What);
        TScriptedSeam ui;
        const std::string path = scratch / "copies.pdf";
        g_remove(path.c_str());
        ASSERT_TRUE(PrintWithChoices(report, preview, "Print to File", c, path));
        EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
        const TPdfInfo info = PdfInfo(path);
        EXPECT_EQ(info.Pages, static_cast<int>(c.Lengths.size()));
        EXPECT_EQ(PageLengths(path), c.Lengths);
    }
}

// A printer gets the same pages in the same order.
TEST(PrintDialog, APrinterGetsTheCopiesInTheOrderChosen) {
    TUseServer server(RigSocket());
    TfrxReport report;
    ThreeLabels(report);
    Gtk::Window preview;
    preview.show();
    const TCopiesCase& c = kCopiesCases[2];   // collated and reversed
    TScriptedSeam ui;
    const std::set<std::string> before = SettledOutFiles("qm-pdf");
    ASSERT_TRUE(PrintWithChoices(report, preview, "qm-pdf", c));
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();

    // However many jobs carry them, in job order the pages are the chosen ones.
    std::vector<long> lengths;
    RunUntil([&] {
        std::vector<std::string> added;
        for (const std::string& f : OutFiles("qm-pdf")) if (!before.count(f)) added.push_back(f);
        std::sort(added.begin(), added.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        lengths.clear();
        for (const std::string& f : added)
            for (const TPtSize& s : PdfPageSizes(f)) lengths.push_back(std::lround(s.H / kPtPerMm));   // portrait on the tape
        return lengths.size() >= c.Lengths.size();
    }, 60);
    EXPECT_EQ(lengths, c.Lengths);
}

// With no printer set up the preview says so, how to add one, and that
// export and Print to File still work; with printers it says nothing.
TEST(PrintDialog, PreviewSaysWhenNoPrinterIsSetUp) {
    struct TCase {
        const char* What;
        std::string Server;
        bool Notice;
    };
    const TCase cases[] = {
        {"a server without queues", EmptyRigSocket(), true},
        {"no print server at all", RigDir() + "/none/cups.sock", true},
        {"a server with printers", RigSocket(), false},
        {"printers but no default one", NoDefaultRigSocket(), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TUseServer server(c.Server);
        TfrxReport report;
        AddTapePage(report, 9, 40, "A");
        TPreviewWindow w(report, nullptr);
        w.show();
        ASSERT_TRUE(RunUntil([&] { return w.PrinterCheckDone(); }, 20));
        test::Pump();
        EXPECT_EQ(w.NoPrinterNoticeShown(), c.Notice);
        if (c.Notice) {
            const std::string text = w.NoPrinterNoticeText();
            for (const char* part : {"No printer is set up", "printer settings", "Export", "Print to File"})
                EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
        }
        w.hide();
        test::Pump();
    }
}

// With printers the system's default one is chosen; with none, Print to
// File is, so that Print works at once and writes the PDF. The Page Setup
// tab never sketches a sheet of the dialog's default paper.
TEST(PrintDialog, ChoosesPrintToFileWhenItIsTheOnlyPrinter) {
    test::TTempDir dir("qm-only-file");
    struct TCase {
        const char* What;
        std::string Server;
        std::string Chosen;
    } cases[] = {
        {"printers set up", RigSocket(), "qm-pdf"},
        {"a server without queues", EmptyRigSocket(), "Print to File"},
        {"no print server at all", RigDir() + "/none/cups.sock", "Print to File"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TUseServer server(c.Server);
        TfrxReport report;
        AddTapePage(report, 9, 36, "A");
        AddTapePage(report, 12, 50, "B");
        Gtk::Window preview;
        preview.show();
        TScriptedSeam ui;
        const std::string pdf = dir / "output.pdf";
        bool printReady = false, sketchShown = true;
        TDialogAnswer answer([&](Gtk::PrintUnixDialog& d) {
            printReady = d.get_widget_for_response(Gtk::RESPONSE_OK) &&
                         d.get_widget_for_response(Gtk::RESPONSE_OK)->is_sensitive();
            sketchShown = Offered(FindById(d, "page_layout_preview"));
            // Print to File writes its proposed file, output.pdf in the working folder
            d.response(c.Chosen == "Print to File" ? Gtk::RESPONSE_OK : Gtk::RESPONSE_CANCEL);
        });
        const std::string cwd = Glib::get_current_dir();
        ASSERT_EQ(chdir(dir.Str().c_str()), 0);
        PrintFromPreview(report, &preview);
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        EXPECT_TRUE(answer.Given);
        EXPECT_EQ(answer.Selected, c.Chosen);
        EXPECT_TRUE(printReady);
        EXPECT_FALSE(sketchShown);
        EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
        if (c.Chosen == "Print to File") {
            EXPECT_EQ(PageLengths(pdf), (std::vector<long>{36, 50}));
            std::filesystem::remove(pdf);
        }
    }
}

// Closed once, the "No printer is set up" bar stays away for the session.
TEST(PrintDialog, TheNoPrinterBarOnceClosedStaysClosed) {
    TUseServer server(EmptyRigSocket());
    TPreviewWindow::NoPrinterNoticeClosed() = false;
    for (bool closedBefore : {false, true}) {
        SCOPED_TRACE(closedBefore);
        TfrxReport report;
        AddTapePage(report, 9, 40, "A");
        TPreviewWindow w(report, nullptr);
        w.show();
        ASSERT_TRUE(RunUntil([&] { return w.PrinterCheckDone(); }, 20));
        test::Pump();
        EXPECT_EQ(w.NoPrinterNoticeShown(), !closedBefore);
        if (!closedBefore) w.CloseNoPrinterNotice();
        EXPECT_FALSE(w.NoPrinterNoticeShown());
        w.hide();
        test::Pump();
    }
    TPreviewWindow::NoPrinterNoticeClosed() = false;
}

} // namespace
