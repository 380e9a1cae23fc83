// Placeholder until the preview window lands.
#include "preview/PreviewWindow.h"

namespace qm {
void RunPreview(TfrxReport&, Gtk::Window*) {}
} // namespace qm
