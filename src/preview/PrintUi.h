// The preview's Print button.
#pragma once

#include <cstddef>
#include <limits>

namespace Gtk { class Window; }

namespace qm {

class TfrxReport;

// The GTK print dialog (printer list with the system default preselected,
// page range, copies, collate, reverse, the driver's own options), then the
// job goes through the common CUPS path, or to a PDF for "Print to File".
// The dialog offers only what is honoured: no pages per side, no scaling,
// no paper size or orientation (every label prints at its own size), and
// PDF as the only file format. Faults are shown in a message box; nothing is
// lost. currentPage (0-based) is what "Current Page" prints.
void PrintFromPreview(TfrxReport& report, Gtk::Window* parent,
                      std::size_t currentPage = std::numeric_limits<std::size_t>::max());

} // namespace qm
