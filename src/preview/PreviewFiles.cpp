// The preview's file actions: open and save a report, export to PDF and
// PNG (with their file choosers), quick export into the documents folder,
// print, and the window's title naming the file shown.
#include "preview/PreviewWindow.h"

#include <gtkmm/filechooserdialog.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "preview/PrintUi.h"
#include "preview/RecentReports.h"
#include "report/Errors.h"
#include "report/ReportExport.h"
#include "report/ReportFile.h"
#include "report/ReportModel.h"
#include "report/Seam.h"

namespace qm {

namespace {

constexpr const char* kPngPrefix = "label-";
constexpr double kPngDpi = 300;

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

// Runs a step on a file; a fault is named in a message box and the preview
// goes on as it was. True when the step succeeded.
template <class TStep>
bool Reported(TStep&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        Ui().ShowMessage(e.what());
        return false;
    }
}

// Cancel and the accept button, the latter the default; opened in the
// working folder.
void SetUpChooser(Gtk::FileChooserDialog& dialog, const std::string& accept) {
    dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    dialog.add_button(accept, Gtk::RESPONSE_ACCEPT);
    dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
    dialog.set_current_folder(Glib::get_current_dir());
}

// The file (or folder) chosen, or "" when cancelled; the chooser is hidden
// once it was answered.
std::string RunChooser(Gtk::FileChooserDialog& dialog) {
    if (dialog.run() != Gtk::RESPONSE_ACCEPT) return "";
    std::string path = dialog.get_filename();
    dialog.hide();
    return path;
}

// The files whose names end in ext, in either case.
Glib::RefPtr<Gtk::FileFilter> ExtensionFilter(const std::string& name, const std::string& ext) {
    auto filter = Gtk::FileFilter::create();
    filter->set_name(name);
    filter->add_pattern("*" + ext);
    filter->add_pattern("*" + Glib::ustring(ext).uppercase());
    return filter;
}

// A save chooser opened in the working folder: the file chosen, or "" when
// cancelled. A name typed without the extension gets it, with the question
// the chooser asked for the name as typed asked again for this one.
std::string AskSaveName(Gtk::Window& parent, const std::string& title, const std::string& accept,
                        const std::string& name, const std::string& filterName, const std::string& ext) {
    Gtk::FileChooserDialog dialog(parent, title, Gtk::FILE_CHOOSER_ACTION_SAVE);
    SetUpChooser(dialog, accept);
    dialog.set_do_overwrite_confirmation(true);
    dialog.set_current_name(name);
    dialog.add_filter(ExtensionFilter(filterName, ext));
    std::string path = RunChooser(dialog);
    if (path.empty()) return "";
    if (!EndsWithNoCase(path, ext)) {
        path += ext;
        if (Glib::file_test(path, Glib::FILE_TEST_EXISTS) &&
            !Ui().Confirm(title, "\"" + Glib::path_get_basename(path) + "\" already exists. Replace it?"))
            return "";
    }
    return path;
}

} // namespace

// ---------------------------------------------------------------- export and print

bool TPreviewWindow::ExportPdfTo(const std::string& path) {
    return Reported([&] { ExportPdf(FReport, path); FReport.NoteDelivered(); });
}

bool TPreviewWindow::ExportPngTo(const std::string& dir) {
    return Reported([&] { ExportPng(FReport, dir, kPngDpi, kPngPrefix); FReport.NoteDelivered(); });
}

void TPreviewWindow::btn_ExportPdfClick() {
    const std::string path = AskSaveName(*this, "Export PDF", "_Export", "labels.pdf", "PDF documents", ".pdf");
    if (!path.empty()) ExportPdfTo(path);
}

void TPreviewWindow::btn_ExportPngClick() {
    Gtk::FileChooserDialog dialog(*this, "Export PNG images to folder", Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    // In the working folder, which is then the chosen one: Export writes
    // there at once, and a path typed there (starting with "/" or "~") is
    // taken with Enter.
    SetUpChooser(dialog, "_Export");
    const std::string dir = RunChooser(dialog);
    if (dir.empty()) return;
    // The export replaces these, and removes those of an earlier, longer run.
    const std::size_t existing = PngExportsIn(dir, kPngPrefix).size();
    if (existing > 0 &&
        !Ui().Confirm("Export PNG", "The folder already holds " +
                                        (existing == 1 ? std::string("1 PNG file") : std::to_string(existing) + " PNG files") +
                                        " of an earlier export (" + kPngPrefix + "0001.png and following). Replace " +
                                        (existing == 1 ? "it?" : "them?")))
        return;
    ExportPngTo(dir);
}

void TPreviewWindow::Print() {
    if (PageCount() == 0) return;
    PrintFromPreview(FReport, this, FCurrent);
}

// ---------------------------------------------------------------- open, save, quick export

std::string TPreviewWindow::DocumentsFolder() {
    const char* docs = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return docs && *docs ? docs : Glib::get_home_dir();
}

bool TPreviewWindow::OpenFrom(const std::string& path) {
    // LoadReport keeps the report as it was when it fails.
    if (!Reported([&] { LoadReport(path, FReport); })) return false;
    ShownFile(path);
    ReportReplaced();
    return true;
}

bool TPreviewWindow::SaveTo(const std::string& path) {
    if (!Reported([&] {
            SaveReport(FReport, path);
            FReport.NoteDelivered();
        }))
        return false;
    ShownFile(path);
    return true;
}

void TPreviewWindow::ShownFile(const std::string& path) {
    FReport.FileName = path;
    AddRecentReport(path);
    UpdateTitle();
}

void TPreviewWindow::UpdateTitle() {
    // The report's file once it has one, else the kind of labels made.
    const std::string what = !FReport.FileName.empty() ? Glib::path_get_basename(FReport.FileName) : FKind;
    set_title(what.empty() ? std::string("Preview") : what + " — Preview");
}

std::string TPreviewWindow::ExportQuick() {
    if (PageCount() == 0) return "";
    std::string path;
    Reported([&] {
        const std::string dir = DocumentsFolder();
        if (g_mkdir_with_parents(dir.c_str(), 0777) != 0)
            throw EReportError("Cannot create the folder \"" + dir + "\": " + std::strerror(errno));
        const std::string written = ExportPdfUnique(FReport, dir, ReportFileStem(FReport));
        FReport.NoteDelivered();
        Ui().ShowMessage("The labels were exported to \"" + written + "\".");
        path = written;
    });
    return path;
}

std::string AskReportFile(Gtk::Window& parent) {
    Gtk::FileChooserDialog dialog(parent, "Open report", Gtk::FILE_CHOOSER_ACTION_OPEN);
    SetUpChooser(dialog, "_Open");
    auto reports = ExtensionFilter("Quillmark reports", kReportFileExtension);
    reports->add_pattern("*.json");
    dialog.add_filter(reports);
    auto all = Gtk::FileFilter::create();
    all->set_name("All files");
    all->add_pattern("*");
    dialog.add_filter(all);
    return RunChooser(dialog);
}

void TPreviewWindow::btn_LoadClick() {
    const std::string path = AskReportFile(*this);
    if (!path.empty()) OpenFrom(path);
}

void TPreviewWindow::btn_SaveClick() {
    if (PageCount() == 0) return;
    const std::string path = AskSaveName(*this, "Save report", "_Save", ReportFileStem(FReport) + kReportFileExtension,
                                         "Quillmark reports", kReportFileExtension);
    if (!path.empty()) SaveTo(path);
}

} // namespace qm
