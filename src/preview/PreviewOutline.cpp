// The preview's outline: the side pane listing every page by its label text
// and size, which follows the current page and moves to the one picked.
#include "preview/PreviewWindow.h"

#include <glibmm/markup.h>

#include <cstdio>

#include "report/ReportModel.h"
#include "report/TextMeasure.h"

namespace qm {

namespace {

struct TOutlineColumns : Gtk::TreeModelColumnRecord {
    Gtk::TreeModelColumn<unsigned> Index;
    Gtk::TreeModelColumn<Glib::ustring> Number;
    Gtk::TreeModelColumn<Glib::ustring> Text;
    Gtk::TreeModelColumn<Glib::ustring> Tooltip;
    TOutlineColumns() { add(Index); add(Number); add(Text); add(Tooltip); }
};

const TOutlineColumns& OutlineColumns() {
    static const TOutlineColumns columns;
    return columns;
}

// A page's label text on one line: the cells' texts in order (repaired as
// the renderer draws them), line breaks and runs of blanks made single
// blanks, joined by " / ".
std::string PageText(const TfrxReportPage& page) {
    std::string text;
    for (const auto& memo : page.Memos()) {
        std::string cell;
        bool blank = false;
        for (char c : SanitizeUtf8(memo->Text)) {
            const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (space) {
                blank = !cell.empty();
                continue;
            }
            if (blank) cell += ' ';
            blank = false;
            cell += c;
        }
        if (cell.empty()) continue;
        if (!text.empty()) text += " / ";
        text += cell;
    }
    return text;
}

std::string PageSizeText(const TfrxReportPage& page) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f × %.1f mm", page.PaperWidth, page.PaperHeight);
    return text;
}

// The outline's row and its tooltip, of a page whose label text (PageText)
// and size (PageSizeText) are already known.
std::string OutlineEntryOf(std::size_t page, std::string text, const std::string& size) {
    if (text.empty()) return "Page " + std::to_string(page + 1) + " · " + size;
    if (g_utf8_strlen(text.c_str(), -1) > static_cast<glong>(TPreviewWindow::kOutlineTextChars)) {
        const char* cut = g_utf8_offset_to_pointer(text.c_str(), TPreviewWindow::kOutlineTextChars - 1);
        text = text.substr(0, static_cast<std::size_t>(cut - text.c_str())) + "…";
    }
    return text + " · " + size;
}

std::string OutlineTooltipOf(std::size_t page, const std::string& text, const std::string& size) {
    return "Page " + std::to_string(page + 1) + " (" + size + ")" + (text.empty() ? "" : ": " + text);
}

} // namespace

// The outline's view: page number and label text, the full text as the
// tooltip, hidden until shown.
void TPreviewWindow::BuildOutlineView() {
    FOutlineStore = Gtk::ListStore::create(OutlineColumns());
    FOutline.set_model(FOutlineStore);
    FOutline.append_column("Page", OutlineColumns().Number);
    if (auto* cell = dynamic_cast<Gtk::CellRendererText*>(FOutline.get_column_cell_renderer(0))) {
        cell->property_xalign() = 1.0;
        cell->property_foreground() = "#666666";
    }
    const int text = FOutline.append_column("Label", OutlineColumns().Text) - 1;
    if (auto* cell = dynamic_cast<Gtk::CellRendererText*>(FOutline.get_column_cell_renderer(text)))
        cell->property_ellipsize() = Pango::ELLIPSIZE_END;
    FOutline.get_column(text)->set_expand(true);
    FOutline.set_tooltip_column(3);
    FOutline.set_headers_visible(false);
    FOutline.set_enable_search(false);
    FOutline.get_selection()->signal_changed().connect(sigc::mem_fun(*this, &TPreviewWindow::OnOutlineSelection));
    FOutlineScroll.add(FOutline);
    FOutlineScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    FOutlineScroll.set_size_request(240, -1);
    FOutlineScroll.set_no_show_all(true);
}

// ---------------------------------------------------------------- outline

std::string TPreviewWindow::OutlineEntry(const TfrxReport& report, std::size_t page) {
    const TfrxReportPage& p = report.Page(page);
    return OutlineEntryOf(page, PageText(p), PageSizeText(p));
}

std::string TPreviewWindow::OutlineTooltip(const TfrxReport& report, std::size_t page) {
    const TfrxReportPage& p = report.Page(page);
    return OutlineTooltipOf(page, PageText(p), PageSizeText(p));
}

std::vector<std::string> TPreviewWindow::OutlineEntries() const {
    std::vector<std::string> entries;
    entries.reserve(PageCount());
    for (std::size_t i = 0; i < PageCount(); ++i) entries.push_back(OutlineEntry(FReport, i));
    return entries;
}

void TPreviewWindow::BuildOutline() {
    if (FOutlineBuilt) return;
    FSyncing = true;
    // Filled while detached from the view: far quicker for long reports.
    FOutline.unset_model();
    for (std::size_t i = 0; i < PageCount(); ++i) {
        auto row = *FOutlineStore->append();
        row[OutlineColumns().Index] = static_cast<unsigned>(i);
        row[OutlineColumns().Number] = std::to_string(i + 1);
        // The page's text and size once for both.
        const TfrxReportPage& p = FReport.Page(i);
        const std::string text = PageText(p), size = PageSizeText(p);
        row[OutlineColumns().Text] = OutlineEntryOf(i, text, size);
        row[OutlineColumns().Tooltip] = Glib::Markup::escape_text(OutlineTooltipOf(i, text, size));
    }
    FOutline.set_model(FOutlineStore);
    FSyncing = false;
    FOutlineBuilt = true;
}

void TPreviewWindow::ShowOutline(bool show) {
    if (FOutlineButton.get_active() != show) {
        FOutlineButton.set_active(show);   // comes back here through "toggled"
        return;
    }
    if (show) {
        BuildOutline();
        FOutline.show();
        FOutlineScroll.show();
        UpdateState();
    } else {
        FOutlineScroll.hide();
    }
}

void TPreviewWindow::OnOutlineSelection() {
    if (FSyncing) return;
    auto it = FOutline.get_selection()->get_selected();
    if (!it) return;
    SetCurrent((*it)[OutlineColumns().Index], true);
}

} // namespace qm
