// Placeholder until printing lands.
#include "preview/PrintUi.h"

namespace qm {
void PrintFromPreview(TfrxReport&, Gtk::Window*) {}
void PageSetupFromPreview(Gtk::Window*) {}
} // namespace qm
