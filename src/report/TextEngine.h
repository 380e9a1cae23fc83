// The one Pango set-up of this thread that measuring and drawing share: one
// font map, one context with the display-independent text settings, one
// reusable layout and the font descriptions already asked for.
#pragma once

#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <tuple>

namespace qm::detail {

class TTextEngine {
public:
    static TTextEngine& ForThisThread();

    TTextEngine(const TTextEngine&) = delete;
    TTextEngine& operator=(const TTextEngine&) = delete;
    ~TTextEngine();

    PangoContext* Context() const { return FContext; }

    // The shared layout with its text and font set. Width, wrapping and
    // alignment are left as the caller last set them.
    PangoLayout* Prepare(const std::string& utf8, const std::string& family, int sizePt, bool bold);

private:
    TTextEngine();
    const PangoFontDescription* Font(const std::string& family, int sizePt, bool bold);

    PangoFontMap* FFontMap = nullptr;
    PangoContext* FContext = nullptr;
    PangoLayout* FLayout = nullptr;
    std::map<std::tuple<std::string, int, bool>, PangoFontDescription*> FFonts;
    // The last font asked for: labels come in runs of the same font.
    std::string FLastFamily;
    int FLastSize = -1;
    bool FLastBold = false;
    const PangoFontDescription* FLastFont = nullptr;
    const PangoFontDescription* FLayoutFont = nullptr;
};

} // namespace qm::detail
