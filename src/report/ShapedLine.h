// What a measured cell keeps of its text: the line as Pango shaped it, so
// that drawing the cell need not shape the text again (see TextEngine.h).
#pragma once

#include <memory>

namespace qm::detail {

class TTextEngine;

// A shaped line in one block of memory; made and read only by TTextEngine.
struct TShapedLine;
struct TShapedLineDeleter { void operator()(TShapedLine* p) const noexcept; };
using TShapedLinePtr = std::unique_ptr<TShapedLine, TShapedLineDeleter>;

// The shaped line a cell keeps. Copying a cell does not copy it (the copy
// shapes its text again when drawn); moving does.
class TShapeSlot {
public:
    TShapeSlot() = default;
    TShapeSlot(const TShapeSlot&) noexcept {}
    TShapeSlot& operator=(const TShapeSlot&) noexcept { FLine.reset(); return *this; }
    TShapeSlot(TShapeSlot&&) noexcept = default;
    TShapeSlot& operator=(TShapeSlot&&) noexcept = default;

    TShapedLinePtr FLine;
};

} // namespace qm::detail
