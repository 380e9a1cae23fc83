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
//  5. a drop-down list gets the caption that names it (by mnemonic, else
//     beside it), not the item it shows;
//  6. a group box gets its caption (its check-box heading's);
//  7. names that controls share get ", " and what sets them apart: the
//     heading over the control's column (a label named hdr_...), else its
//     group box's caption ("Rack, End A", "Fibers, End Point Info").
// A caption's mnemonic underline and a trailing colon are left out. Running
// it again names only what is new.
void NameControlsByCaptions(Gtk::Widget& root);

// The children of every grid below root listed top to bottom, left to right,
// so a screen reader walks them in reading order (a grid lists them last
// added first). Run once, before any control is focused.
void ExposeInReadingOrder(Gtk::Widget& root);

} // namespace qm
