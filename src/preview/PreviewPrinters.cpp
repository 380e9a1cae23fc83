// The preview's printer probe: the print system asked for its printers when
// the preview opens, and the bar above the pages when there is none.
#include "preview/PreviewWindow.h"

#include <gtk/gtkunixprint.h>

namespace qm {

const char* const TPreviewWindow::kNoPrinterText =
    "No printer is set up, so the print dialog offers only Print to File. To add your label printer, "
    "open the system's printer settings (Settings › Printers, or the CUPS page http://localhost:631) "
    "and add it there, then open the preview again. Export (PDF, PNG) and Print to File work without one.";

// The question to the print system, which answers from the main loop. The
// window may close before the answer comes: it then cuts the tie.
struct TPreviewWindow::TPrinterProbe {
    TPreviewWindow* Owner = nullptr;
    bool Found = false;

    static gboolean OnPrinter(GtkPrinter* printer, gpointer data) {
        auto* probe = static_cast<TPrinterProbe*>(data);
        if (!gtk_printer_is_virtual(printer)) probe->Found = true;   // "Print to File" is virtual
        return probe->Found;   // one real printer is enough
    }
    static void OnDone(gpointer data) {
        auto* probe = static_cast<TPrinterProbe*>(data);
        if (TPreviewWindow* w = probe->Owner) {
            w->FPrinterProbe = nullptr;
            if (!probe->Found && !NoPrinterNoticeClosed()) w->FPrinterBar.show();
        }
        delete probe;
    }
};

void TPreviewWindow::BuildPrinterBar() {
    FPrinterBar.set_message_type(Gtk::MESSAGE_WARNING);
    FPrinterBar.set_show_close_button(true);
    FPrinterBar.signal_response().connect([this](int) { CloseNoPrinterNotice(); });
    FPrinterNotice.set_text(kNoPrinterText);
    FPrinterNotice.set_line_wrap(true);
    FPrinterNotice.set_xalign(0);
    // As wide as the window lets it be, not as wide as the text would like.
    FPrinterNotice.set_width_chars(20);
    FPrinterNotice.set_max_width_chars(120);
    FPrinterNotice.set_selectable(true);
    FPrinterNotice.set_can_focus(false);
    if (auto* area = dynamic_cast<Gtk::Container*>(FPrinterBar.get_content_area())) area->add(FPrinterNotice);
    FPrinterNotice.show();
    FPrinterBar.set_no_show_all(true);
}

bool& TPreviewWindow::NoPrinterNoticeClosed() {
    static bool closed = false;
    return closed;
}

void TPreviewWindow::CloseNoPrinterNotice() {
    NoPrinterNoticeClosed() = true;
    FPrinterBar.hide();
}

// The window closes: a question still out no longer reaches it.
void TPreviewWindow::ForgetPrinterCheck() {
    if (FPrinterProbe) FPrinterProbe->Owner = nullptr;
}

void TPreviewWindow::CheckPrinters() {
    // The answer may come at once, from inside the call.
    FPrinterProbe = new TPrinterProbe{this};
    gtk_enumerate_printers(&TPrinterProbe::OnPrinter, FPrinterProbe, &TPrinterProbe::OnDone, FALSE);
}

} // namespace qm
