// The preview's Print and Page setup buttons.
#pragma once

#include <string>

namespace Gtk { class Window; }

namespace qm {

class TfrxReport;

// The GTK print dialog (printer list with the system default preselected,
// copies, page range, the driver's own options), then the job goes through
// the common CUPS path. Faults are shown in a message box; nothing is lost.
void PrintFromPreview(TfrxReport& report, Gtk::Window* parent);

// Paper and printer options that apply to the next print from the preview.
void PageSetupFromPreview(Gtk::Window* parent);

} // namespace qm
