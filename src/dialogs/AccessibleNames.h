// Accessible names for the controls of a dialog, from their captions, so that
// a screen reader says "StacA, text" rather than just "text".
#pragma once

namespace Gtk { class Widget; }

namespace qm {

// Every edit and spin edit below root (the entry of an editable combo box
// too) that has no accessible name of its own gets its caption as its name:
//  1. the text of the label whose mnemonic widget it is;
//  2. else the label beside it: the grid cell to its left, else the cell
//     above it; in a box the label just before it (going up through the
//     boxes and grid cells that hold it); that label then names it for
//     screen readers (and for its mnemonic) from now on;
//  3. else the caption of the group box around it (a frame's label or
//     check-box heading);
//  4. else its placeholder text.
// A caption's mnemonic underline and a trailing colon are left out. Running
// it again names only what is new.
void NameControlsByCaptions(Gtk::Widget& root);

} // namespace qm
