// The report preview: modal, maximised, 100 % zoom, pages as paper on a grey
// background; navigator, zoom, find, outline, export to PDF and PNG, print and
// page setup. Only visible pages are drawn.
#pragma once

namespace Gtk { class Window; }

namespace qm {

class TfrxReport;

// Shows the preview modally over parent (may be null) and returns when the
// user closes it.
void RunPreview(TfrxReport& report, Gtk::Window* parent);

} // namespace qm
