// The report preview: modal, maximised, 100 % zoom, pages as paper on a grey
// background; navigator, zoom, find, outline, export to PDF and PNG, print.
// Only visible pages are drawn. Labels print at their own paper sizes, so
// there is no page setup: the printer's own options are in the print dialog.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrollbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "preview/PreviewCanvas.h"

namespace qm {

class TfrxReport;

class TPreviewWindow : public Gtk::Window {
public:
    // The window is modal over parent (may be null) and opens maximised at 100 %.
    TPreviewWindow(TfrxReport& report, Gtk::Window* parent);
    ~TPreviewWindow() override;

    // Shows the window and returns when it is closed (its own main loop).
    void Run();
    // Closes the window (Close button, Escape, Ctrl+W).
    void Close();

    // ------------------------------------------------------------ navigator
    std::size_t PageCount() const;
    std::size_t CurrentPage() const { return FCurrent; }   // 0-based
    void GoFirst();
    void GoPrior();
    void GoNext();
    void GoLast();
    void GoToPage(std::size_t page);
    // The page number typed into the page counter, as Enter there does: a
    // number of no page is refused with the error bell and the counter shows
    // the current page again. True when it moved there.
    bool GoToTypedPage();
    // "Page n of m", or "No pages" for an empty report: the counter as a
    // screen reader reads it (the name of the "of m" label beside the entry).
    std::string NavigatorText() const;

    // ------------------------------------------------------------ zoom
    // 1.0 (100 %) is the real size on a 96 dpi screen.
    double Zoom() const { return FCanvas.Zoom(); }
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    void ZoomActualSize();
    // The current page's width fills the view / the whole current page fits
    // into it; the fit is kept when the view changes size, until another zoom.
    void ZoomPageWidth();
    void ZoomWholePage();

    // ------------------------------------------------------------ find
    // Looks for the text (case-insensitive) in the cells of all pages,
    // highlights the cells that contain it and moves to the first hit page
    // from the current one on. False when nothing contains it. Escape in the
    // find field clears it and leaves it for the pages.
    bool Find(const std::string& text);
    // The next / previous page with a hit, round the end.
    void FindNext();
    void FindPrior();
    const std::vector<std::size_t>& FindHits() const { return FHits; }
    // What the search found: "2 of 3" (the current page is the second of
    // three pages that hold the text), "3 found" when the current page holds
    // none of them, "Not found", or empty when nothing is searched for.
    std::string FindStatusText() const { return FFindStatus.get_text(); }

    // ------------------------------------------------------------ outline
    void ShowOutline(bool show);
    bool OutlineShown() const { return FOutlineButton.get_active(); }
    // One row per page, in order: its label text and its size,
    // "ODF 1 / ODF 2 · 40.0 × 9.0 mm" (the cells' texts in order, joined by
    // " / ", cut after kOutlineTextChars characters; "Page 3 · …" for a page
    // without text). The row's tooltip holds the full text.
    static constexpr std::size_t kOutlineTextChars = 60;
    std::vector<std::string> OutlineEntries() const;
    static std::string OutlineEntry(const TfrxReport& report, std::size_t page);
    static std::string OutlineTooltip(const TfrxReport& report, std::size_t page);

    // ------------------------------------------------------------ export and print
    // What the export buttons do after their file chooser: a failure is shown
    // in a message box and the preview stays as it was. True on success.
    bool ExportPdfTo(const std::string& path);
    bool ExportPngTo(const std::string& dir);
    // The export menu's items: a file chooser opened in the working folder,
    // then the export above.
    void btn_ExportPdfClick();
    void btn_ExportPngClick();
    void Print();

    // ------------------------------------------------------------ printers
    // When the preview opens it asks the print system for its printers; with
    // none set up a bar above the pages says so, how to add one, and that
    // export and Print to File still work.
    bool PrinterCheckDone() const { return FPrinterProbe == nullptr; }
    bool NoPrinterNoticeShown() const { return FPrinterBar.get_visible(); }
    std::string NoPrinterNoticeText() const { return FPrinterNotice.get_text(); }
    static const char* const kNoPrinterText;
    // The bar's close button: the bar stays away for the rest of the run.
    void CloseNoPrinterNotice();
    static bool& NoPrinterNoticeClosed();

    // ------------------------------------------------------------ open, save, quick export
    // What open and save do after their file chooser. A file that cannot be
    // read or written is named in a message box and the preview keeps what
    // it showed. True on success.
    // Both put the file on the desktop's recent files and into the title.
    bool OpenFrom(const std::string& path);
    bool SaveTo(const std::string& path);
    // The report shown is that file's (quillmark FILE, a recent report).
    void ShownFile(const std::string& path);
    // "rack.qmreport — Preview", else "3M Drawer Labels — Preview" (the
    // caption of the label dialog it came from), else "Preview".
    void UpdateTitle();
    // Quick export: the report as a PDF in the documents folder, named after
    // the first label (numbered when the name is taken), without a question;
    // a message box says where it went. The file written, or "".
    std::string ExportQuick();
    // The buttons and Ctrl+O / Ctrl+S: a file chooser opened in the working
    // folder, then the above.
    void btn_LoadClick();
    void btn_SaveClick();
    // The user's documents folder (XDG), else the home folder.
    static std::string DocumentsFolder();

    // ------------------------------------------------------------ for tests
    TPreviewCanvas& Canvas() { return FCanvas; }
    Gtk::SearchEntry& SearchEntry() { return FSearch; }
    Gtk::Entry& PageEntry() { return FPageEntry; }
    Gtk::Box& Toolbar() { return FToolbar; }
    Gtk::TreeView& OutlineView() { return FOutline; }
    Gtk::Label& ZoomText() { return FZoomText; }
    Gtk::MenuButton& ZoomButton() { return FZoomMenu; }

protected:
    bool on_key_press_event(GdkEventKey* event) override;
    bool on_delete_event(GdkEventAny* event) override;

private:
    struct TMenuItem {
        const char* Label;
        std::function<void()> Action;
        guint AccelKey = 0;   // shown beside the item (the key works anywhere in the preview)
    };
    void AddMenu(Gtk::MenuButton& button, Gtk::Menu& menu, const std::string& tooltip,
                 std::initializer_list<TMenuItem> items);
    Gtk::Button& AddButton(Gtk::Button& button, const char* icon, const std::string& label,
                           const std::string& tooltip);
    void AddSeparator();
    void BuildToolbar();
    void BuildPrinterBar();
    void CheckPrinters();
    void ForgetPrinterCheck();
    void BuildOutlineView();
    void BuildOutline();
    void LeaveEntry(bool clearSearch);
    void UpdateState();
    void SetCurrent(std::size_t page, bool scroll);
    void OnScrolled();
    void OnOutlineSelection();
    void OnSearchChanged();
    // After the report was replaced: first page, no hits, outline anew.
    void ReportReplaced();

    TfrxReport& FReport;
    std::string FKind;
    std::size_t FCurrent = 0;
    std::vector<std::size_t> FHits;
    bool FSyncing = false;     // true while the view follows a change we made
    enum class TFit { None, Width, Page } FFit = TFit::None;
    void ApplyFit();

    Gtk::Box FRoot{Gtk::ORIENTATION_VERTICAL};
    Gtk::Box FToolbar{Gtk::ORIENTATION_HORIZONTAL, 2};
    Gtk::Button FPrint, FFirst, FPrior, FNext, FLast, FZoomOut, FZoomIn;
    Gtk::Button FFindPrior, FFindNext, FClose;
    Gtk::Button pbLoad, pbSave, pbExportQuick;
    Gtk::MenuButton FExport, FZoomMenu;
    Gtk::Menu FExportMenu, FZoomItems;
    Gtk::Entry FPageEntry;
    Gtk::Label FPageTotal, FFindStatus, FZoomText;
    Gtk::SearchEntry FSearch;
    Gtk::ToggleButton FOutlineButton;

    Gtk::InfoBar FPrinterBar;
    Gtk::Label FPrinterNotice;
    struct TPrinterProbe;
    TPrinterProbe* FPrinterProbe = nullptr;   // while the print system is being asked

    Gtk::Paned FPaned{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::ScrolledWindow FOutlineScroll;
    Gtk::TreeView FOutline;
    Glib::RefPtr<Gtk::ListStore> FOutlineStore;
    bool FOutlineBuilt = false;

    Gtk::Box FViewRow{Gtk::ORIENTATION_HORIZONTAL};
    Gtk::Box FViewColumn{Gtk::ORIENTATION_VERTICAL};
    TPreviewCanvas FCanvas;
    Gtk::Scrollbar FVScroll, FHScroll;
    sigc::connection FHScrollUpdate;   // the horizontal bar shown or hidden once the layout is done
};

// Shows the preview modally over parent (may be null) and returns when the
// user closes it.
void RunPreview(TfrxReport& report, Gtk::Window* parent);

// The open chooser of saved reports (opened in the working folder): the
// file chosen, or "" when cancelled.
std::string AskReportFile(Gtk::Window& parent);

} // namespace qm
