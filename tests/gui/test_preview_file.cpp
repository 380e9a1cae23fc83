// The preview's open, save and quick export, and quillmark FILE's opening of
// a saved report: what the user gets back is what was saved, a file that
// cannot be read leaves the preview as it was.
#include "gui/PreviewTest.h"

#include <gdk/gdkkeysyms.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ui/uReport.h"
#include "labels/Labels.Pages.h"
#include "report/ReportExport.h"
#include "report/ReportJson.h"
#include "report/ReportModel.h"
#include "support/PdfInfo.h"
#include "support/ScriptedSeam.h"
#include "support/TempDir.h"
#include "support/TestPages.h"

namespace qm {
namespace {

// The report file keeps millimetres to four decimals: a page size comes
// back within 0.0003 pt (0.1 micrometre).
constexpr double kPtEps = 1e-3;

using test::ReadAll;
using test::RunUntil;
using test::TScriptedSeam;
using test::TShownPreview;
using test::TTempDir;
using test::WriteAll;

// The single quotes let the shell take a path with spaces or brackets as one argument, so the path
// itself must hold no single quote. With -layout the text keeps its arrangement on the page, so
// comparing two results also notices text that moved.
std::string PdfText(const std::string& path) { return test::RunCommand("pdftotext -layout '" + path + "' -"); }

TEST(PreviewFile, SavedReportOpensAndExportsTheSamePdf) {
    TTempDir dir("qm-preview-file");
    TScriptedSeam ui;
    TfrxReport original;
    test::AddPagesOfEveryBuilder(original);
    // The block below closes the first preview before the second one opens, so the second gets the
    // pages from the file.
    const std::string saved = dir / "run.qmreport";
    {
        TShownPreview p(original);
        ASSERT_TRUE(p.Window.SaveTo(saved));
        ASSERT_TRUE(p.Window.ExportPdfTo(dir / "before.pdf"));
    }

    // Another job's preview, part way through a search, opens the file.
    TfrxReport shown;
    AddTextLabel9mm(shown, "OTHER JOB", 16);
    AddTextLabel9mm(shown, "OTHER JOB 2", 16);
    TShownPreview p(shown);
    TPreviewWindow& w = p.Window;
    // Leaves the preview on page 2 of 2, with hits from the search below, so that a position or
    // hit list surviving the open would show in the checks.
    w.GoLast();
    ASSERT_TRUE(w.Find("OTHER"));
    // The pages land in the report the window was built on, which is why the count is then read
    // from shown.
    ASSERT_TRUE(w.OpenFrom(saved));
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
    EXPECT_EQ(shown.PageCount(), original.PageCount());
    EXPECT_EQ(w.NavigatorText(), "Page 1 of 7");
    EXPECT_TRUE(w.FindHits().empty());
    EXPECT_EQ(w.OutlineEntries().size(), 7u);
    // LastDrawnPages tells of a drawing already made, so one has to follow the open. It counts
    // from 0: first == 0 is "Page 1".
    p.Redraw();
    EXPECT_EQ(w.Canvas().LastDrawnPages().first, 0u);
    ASSERT_TRUE(w.ExportPdfTo(dir / "after.pdf"));

    const test::TPdfInfo before = test::PdfInfo(dir / "before.pdf"), after = test::PdfInfo(dir / "after.pdf");
    EXPECT_EQ(after.Pages, 7);
    // Stops here on a mismatch, because the loop indexes both lists by the length of the first.
    ASSERT_EQ(before.Sizes.size(), after.Sizes.size());
    for (std::size_t i = 0; i < before.Sizes.size(); ++i) {
        EXPECT_NEAR(before.Sizes[i].W, after.Sizes[i].W, kPtEps) << "page " << i + 1;
        EXPECT_NEAR(before.Sizes[i].H, after.Sizes[i].H, kPtEps) << "page " << i + 1;
    }
    const std::string text = PdfText(dir / "after.pdf");
    // Without this check, two exports with no text at all would still compare equal below.
    EXPECT_NE(text.find("CBG-KBTX OFSO 0001 (24)"), std::string::npos) << text;
    EXPECT_EQ(PdfText(dir / "before.pdf"), text);
}

TEST(PreviewFile, AFileThatCannotBeReadLeavesThePreviewAsItWas) {
    TTempDir dir("qm-preview-file");
    TScriptedSeam ui;
    TfrxReport report;
    AddTextLabel9mm(report, "KEEP 1", 16);
    AddTextLabel9mm(report, "KEEP 2", 16);
    const std::string good = ReportToJson(report);
    // Half of a valid report: the beginning parses, then the input runs out inside it.
    WriteAll(dir / "cut.qmreport", good.substr(0, good.size() / 2));
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;
    // Page 2 is not where a freshly opened report starts, so "Page 2 of 2" below also proves the
    // position was kept.
    w.GoLast();

    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir / "cut.qmreport", "the file ends before the report does; it may be truncated."},
        {dir / "missing.qmreport", "No such file or directory"},
        {dir.Str(), "it is a folder, not a file."},
    };
    for (const auto& [path, problem] : cases) {
        SCOPED_TRACE(path);
        // Messages pile up in the seam; emptied for each case, the count of 1 speaks for this path
        // alone.
        ui.Messages.clear();
        EXPECT_FALSE(w.OpenFrom(path));
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.LastMessage(), "Cannot open \"" + path + "\": " + problem);
        EXPECT_EQ(w.NavigatorText(), "Page 2 of 2");
        // Guards the Page(1) access on the next line, which needs two pages.
        ASSERT_EQ(report.PageCount(), 2u);
        EXPECT_EQ(report.Page(1).Memos()[0]->Text, "KEEP 2");
        p.Redraw();
    }
    // Saving where nothing can be written says so as well.
    ui.Messages.clear();
    // The parent folder does not exist, and saving does not make it, unlike the quick export.
    EXPECT_FALSE(w.SaveTo(dir / "missing/x.qmreport"));
    // rfind with position 0 tests for a prefix, leaving the system's reason after it open. As /
    // binds tighter than +, the closing quote has to sit inside the path literal.
    EXPECT_EQ(ui.LastMessage().rfind("Cannot write \"" + dir / "missing/x.qmreport\"", 0), 0u) << ui.LastMessage();
}

TEST(PreviewFile, CtrlSAndCtrlOAskForTheFileWithTheFirstLabelsName) {
    TTempDir dir("qm-preview-file");
    TScriptedSeam ui;
    TfrxReport report;
    AddTextLabel9mm(report, "SITE/42 RACK", 16);
    AddTextLabel9mm(report, "SECOND", 16);
    TShownPreview p(report);
    TPreviewWindow& w = p.Window;

    // Save offers the first label's text as the name; a name typed without
    // the extension gets it.
    std::string offered;
    // Set up before the key that brings up the chooser. The offered name is read first, since
    // set_current_name overwrites it.
    test::AnswerChooser(dir / "site 42", [&](Gtk::FileChooserDialog& chooser) {
        offered = chooser.get_current_name();
        chooser.set_current_folder(dir.Str());
        chooser.set_current_name("site 42");
    });
    test::SendKey(w, GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_TRUE(test::AnswerWasGiven());
    // A slash would split the name into folders, so "SITE/42 RACK" is offered as "SITE-42 RACK".
    EXPECT_EQ(offered, "SITE-42 RACK.qmreport");
    EXPECT_EQ(ReadAll(dir / "site 42.qmreport").rfind("{\"quillmarkReport\":1,", 0), 0u);

    // Open puts the file's pages in place of the ones shown.
    TfrxReport other;
    // One page against the two shown: replacing gives 1, appending would give 3.
    AddTextLabel12mm(other, "ONLY ONE", 30);
    SaveReport(other, dir / "other.qmreport");
    test::AnswerChooser(dir / "other.qmreport",
                        [&](Gtk::FileChooserDialog& chooser) { chooser.set_filename(dir / "other.qmreport"); });
    test::SendKey(w, GDK_KEY_o, GDK_CONTROL_MASK);
    EXPECT_TRUE(test::AnswerWasGiven());
    EXPECT_EQ(w.NavigatorText(), "Page 1 of 1");
    ASSERT_EQ(report.PageCount(), 1u);
    EXPECT_EQ(report.Page(0).Memos()[0]->Text, "ONLY ONE");
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
}

// The documents folder of the XDG user dirs for the length of a scope.
class TDocumentsFolder {
public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. The
    // dirs file must be written and the variable set before the reload, because GLib answers from
    // its cache until then. The docs path has to be absolute; the folder itself is not created
    // here.
    explicit TDocumentsFolder(const TTempDir& home, const std::string& docs) {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) FOld = old;
        const std::string config = home / "config";
        std::filesystem::create_directories(config);
        WriteAll(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + docs + "\"\n");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        g_reload_user_special_dirs_cache();
    }
    // Puts the environment back first, then reloads, so GLib reads the restored setting. Nested
    // instances must end in reverse order, as scopes do, since each one restores what it found.
    ~TDocumentsFolder() {
        if (FOld) setenv("XDG_CONFIG_HOME", FOld->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        g_reload_user_special_dirs_cache();
    }
private:
    // Empty when the variable was not set, which differs from set to an empty string: the
    // destructor then unsets it.
    std::optional<std::string> FOld;
};

TEST(PreviewFile, QuickExportWritesAPdfIntoDocumentsWithoutAQuestion) {
    TTempDir home("qm-quick");
    const std::string docs = home / "My Documents";
    TDocumentsFolder folder(home, docs);
    EXPECT_EQ(TPreviewWindow::DocumentsFolder(), docs);
    TScriptedSeam ui;
    TfrxReport report;
    AddTextLabel9mm(report, "CBG-KBTX OFSO 0001 (24)", 16);
    AddTextLabel9mm(report, "CBG-KBTX OFSO 0002 (24)", 16);
    TShownPreview p(report);

    // The folder is made when missing; a second export gets a number.
    for (const std::string name : {"CBG-KBTX OFSO 0001 (24).pdf", "CBG-KBTX OFSO 0001 (24) (2).pdf"}) {
        SCOPED_TRACE(name);
        ui.Messages.clear();
        // The first pass creates "My Documents" and the plain name; the second finds that name
        // taken and adds " (2)" before the extension.
        const std::string path = p.Window.ExportQuick();
        EXPECT_EQ(path, docs + "/" + name);
        EXPECT_EQ(ui.Messages, std::vector<std::string>{"The labels were exported to \"" + path + "\"."});
        EXPECT_EQ(test::PdfInfo(path).Pages, 2);
    }
    EXPECT_TRUE(ui.Confirms.empty());
    EXPECT_TRUE(p.Window.get_visible());

    // A documents folder that cannot be made is named.
    TTempDir blocked("qm-quick");
    // A regular file as the parent makes creating the folder fail for every user, whereas missing
    // permissions would not stop root.
    WriteAll(blocked / "file", "");
    // Overrides the first folder until the test ends, and is destroyed before it.
    TDocumentsFolder bad(blocked, blocked / "file/Documents");
    ui.Messages.clear();
    EXPECT_EQ(p.Window.ExportQuick(), "");
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.LastMessage(), "Cannot create the folder \"" + blocked / "file/Documents" + "\": Not a directory");
}

TEST(PreviewFile, ReportFileOpensInThePreviewOrIsNamedInAMessage) {
    TTempDir dir("qm-open");
    TfrxReport saved;
    AddTextLabel9mm(saved, "FROM FILE", 16);
    SaveReport(saved, dir / "a.qmreport");
    WriteAll(dir / "b.qmreport", "{\"quillmarkReport\":9,\"pages\":[]}");

    TScriptedSeam ui;
    std::vector<std::string> shown;
    // Records the first label of each report handed to the preview, so an empty list means that
    // none was shown.
    ui.OnPreview = [&](TfrxReport& r) { shown.push_back(r.Page(0).Memos()[0]->Text); };
    frxReport().Clear();
    // Gives the shared report a different label, so "FROM FILE" can have come from nowhere but the
    // file.
    AddTextLabel9mm(frxReport(), "LAST JOB", 16);
    EXPECT_FALSE(OpenReportFile(dir / "b.qmreport"));
    EXPECT_EQ(ui.LastMessage(), "Cannot open \"" + dir / "b.qmreport" +
                                    "\": it was written by a newer Quillmark (report format 9; this version reads "
                                    "format 2).");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(OpenReportFile(dir / "a.qmreport"));
    EXPECT_EQ(shown, std::vector<std::string>{"FROM FILE"});
    // The report is shared by the whole process; cleared, it carries no page into the next test.
    frxReport().Clear();
}

} // namespace
} // namespace qm
