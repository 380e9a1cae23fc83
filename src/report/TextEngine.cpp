#include "report/TextEngine.h"

#include "report/ReportModel.h"
#include "report/TextMeasure.h"

#include <glib.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

namespace qm::detail {

// A kept line: this header, then TextLen bytes of text, then the runs, in
// variable-length numbers (seven bits a byte; signed ones zigzagged). A run
// is its font, bidi level, flags, item offset, length and character count,
// glyph count and the number of advances that differ from the font's own;
// then its glyph ids, those advances (as the distance from the previous one
// and the difference), and, only where they cannot be worked out from the
// text, its clusters, offsets and glyph attributes. A line of a label takes
// about as many bytes as its text has characters, four times over.
struct TShapedLine {
    std::uint32_t Engine;
    std::uint32_t Face;
    std::uint32_t TextLen;
    std::int32_t Width;   // the line's logical width, Pango units

    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
    const unsigned char* Runs() const { return reinterpret_cast<const unsigned char*>(this + 1) + TextLen; }
};

void TShapedLineDeleter::operator()(TShapedLine* p) const noexcept {
    p->~TShapedLine();
    ::operator delete(p);
}

namespace {

enum : std::uint8_t {
    kOwnClusters = 1,       // clusters stored
    kOffsets = 2,           // x and y offsets stored
    kOwnAttrs = 4,          // glyph attributes stored
};

void PutU(std::vector<unsigned char>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<unsigned char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<unsigned char>(v));
}
void PutS(std::vector<unsigned char>& out, std::int64_t v) {
    PutU(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
std::uint64_t GetU(const unsigned char*& p) {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = *p++;
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return v;
    }
}
std::int64_t GetS(const unsigned char*& p) {
    const std::uint64_t u = GetU(p);
    return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
}

// The clusters Pango gives a run in which every character is one glyph:
// each glyph points at its character, in visual order.
bool ClustersFollowTheText(const char* text, const PangoItem* item, const PangoGlyphString* g) {
    if (g->num_glyphs != item->num_chars) return false;
    const bool rtl = item->analysis.level & 1;
    const char* p = text + item->offset;
    for (int i = 0; i < item->num_chars; ++i) {
        const int glyph = rtl ? item->num_chars - 1 - i : i;
        if (g->log_clusters[glyph] != static_cast<int>(p - (text + item->offset))) return false;
        p = g_utf8_next_char(p);
    }
    return true;
}

void ClustersFromText(const char* text, const PangoItem* item, PangoGlyphString* g) {
    const bool rtl = item->analysis.level & 1;
    const char* p = text + item->offset;
    for (int i = 0; i < item->num_chars; ++i) {
        g->log_clusters[rtl ? item->num_chars - 1 - i : i] = static_cast<int>(p - (text + item->offset));
        p = g_utf8_next_char(p);
    }
}

// A glyph starts a cluster where its cluster differs from the one before it.
bool AttrsFollowTheClusters(const PangoGlyphString* g) {
    for (int i = 0; i < g->num_glyphs; ++i) {
        const bool start = i == 0 || g->log_clusters[i] != g->log_clusters[i - 1];
        if (g->glyphs[i].attr.is_cluster_start != start || g->glyphs[i].attr.is_color) return false;
    }
    return true;
}

// The sum of a glyph string's advances, Pango units.
std::int64_t GlyphsWidth(const PangoGlyphString* g) {
    std::int64_t w = 0;
    for (int i = 0; i < g->num_glyphs; ++i) w += g->glyphs[i].geometry.width;
    return w;
}

std::int64_t LineWidth(const PangoLayoutLine* line) {
    std::int64_t w = 0;
    for (const GSList* r = line->runs; r; r = r->next)
        w += GlyphsWidth(static_cast<const PangoGlyphItem*>(r->data)->glyphs);
    return w;
}

// A run that Pango moved or spaced (attributes we never set) is not kept.
bool PlainRun(const PangoGlyphItem* run) {
    return run->y_offset == 0 && run->start_x_offset == 0 && run->end_x_offset == 0 &&
           run->item->analysis.extra_attrs == nullptr;
}

// The height of the face's capitals: the top of its "H" (flat, no overshoot),
// else its OS/2 cap height, else the usual share of the ascent. Pango units.
// (Nimbus Sans declares 0.718 em, but its capitals stand 0.729 em high.)
double CapHeightOf(PangoFont* font) {
    hb_font_t* hb = pango_font_get_hb_font(font);
    if (hb) {
        hb_codepoint_t glyph = 0;
        hb_glyph_extents_t ext;
        if (hb_font_get_nominal_glyph(hb, 'H', &glyph) && hb_font_get_glyph_extents(hb, glyph, &ext) &&
            ext.y_bearing > 0)
            return ext.y_bearing;
        hb_position_t cap = 0;
        if (hb_ot_metrics_get_position(hb, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap) && cap > 0) return cap;
    }
    PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
    const double ascent = pango_font_metrics_get_ascent(metrics);
    pango_font_metrics_unref(metrics);
    return ascent * 0.7;
}

// The first baseline that centres the capitals of a block of lines in a
// cell: from the top of the first line's capitals down to the last baseline.
// One line: the cell's middle plus half the capitals' height.
double OpticalBaseline(double top, double height, double cap, double lastBaselineBelowFirst) {
    return top + height / 2 - (lastBaselineBelowFirst + cap) / 2 + cap;
}

double AlignedX(double innerLeft, double innerW, double lineW, TfrxHAlign a) {
    switch (a) {
    case haRight: return innerLeft + innerW - lineW;
    case haCenter: return innerLeft + (innerW - lineW) / 2;
    default: return innerLeft;
    }
}

// A text longer than this many bytes is laid out in parts first (LayOut).
constexpr std::size_t kPartBytes = 256;
// What a part holds past the last line kept of it, at the least: more than
// Pango looks past a line's end to break it, and than shaping and line
// breaking look at the characters that follow (five characters of context).
constexpr std::size_t kLookAheadBytes = 32;
// A cell lays out at most as many lines of its font's size as its height
// holds, and this many more; never more than kMostLines.
constexpr int kSpareLines = 32;
constexpr double kMostLines = 1 << 20;
// The most lines one piece of a long text makes (LayOut).
constexpr int kPieceLines = 128;

// The start of the character at byte n, or the text's end.
std::size_t CharStart(std::string_view s, std::size_t n) {
    if (n >= s.size()) return s.size();
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

std::atomic<std::uint32_t> gNextEngine{1};

} // namespace

TTextEngine& TTextEngine::ForThisThread() {
    // Pango objects must stay within the thread that made them.
    thread_local TTextEngine engine;
    return engine;
}

TTextEngine::TTextEngine() : FId(gNextEngine++) {
    FFontMap = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(FFontMap), 96.0);
    FContext = pango_font_map_create_context(FFontMap);
    ApplyStableTextSettings(FContext);
    FLayout = pango_layout_new(FContext);
    // haLeft means the left edge of the cell, also for right-to-left text.
    pango_layout_set_auto_dir(FLayout, FALSE);
    FItem = pango_item_new();
    FGlyphs = pango_glyph_string_new();
}

TTextEngine::~TTextEngine() {
    FItem->analysis.font = nullptr;   // borrowed from FRunFonts
    pango_item_free(FItem);
    pango_glyph_string_free(FGlyphs);
    for (TRunFont& f : FRunFonts) g_object_unref(f.Font);
    for (auto& [key, face] : FFaces) pango_font_description_free(face.Desc);
    if (FLayout) g_object_unref(FLayout);
    if (FContext) g_object_unref(FContext);
    if (FFontMap) g_object_unref(FFontMap);
}

const TFace& TTextEngine::Face(const std::string& family, double sizePt, bool bold) {
    if (!(sizePt >= 1)) sizePt = 1;   // also NaN
    if (sizePt > 1000) sizePt = 1000;
    const int size = static_cast<int>(std::lround(sizePt * PANGO_SCALE));
    if (FLastFace && size == FLastSize && bold == FLastBold && family == FLastFamily) return *FLastFace;
    auto key = std::make_tuple(family, size, bold);
    auto it = FFaces.find(key);
    if (it == FFaces.end()) {
        TFace face;
        face.Desc = pango_font_description_new();
        pango_font_description_set_family(face.Desc, family.c_str());
        pango_font_description_set_size(face.Desc, size);
        pango_font_description_set_weight(face.Desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        face.Em = static_cast<double>(size) / PANGO_SCALE * 96 / 72;
        if (PangoFont* font = pango_font_map_load_font(FFontMap, FContext, face.Desc)) {
            face.CapHeight = CapHeightOf(font) / PANGO_SCALE;
            g_object_unref(font);
        }
        face.Id = static_cast<std::uint32_t>(FFaces.size());
        it = FFaces.emplace(std::move(key), face).first;
    }
    FLastFamily = family;
    FLastSize = size;
    FLastBold = bold;
    FLastFace = &it->second;
    return *FLastFace;
}

PangoLayout* TTextEngine::Prepare(const std::string& utf8, const TFace& face) {
    return Prepare(utf8.data(), utf8.size(), face);
}

PangoLayout* TTextEngine::Prepare(const char* utf8, std::size_t len, const TFace& face) {
    if (&face != FLayoutFace) {
        pango_layout_set_font_description(FLayout, face.Desc);
        FLayoutFace = &face;
    }
    // Valid UTF-8 without NUL bytes goes to Pango as it is; anything else is mended first.
    if (g_utf8_validate(utf8, static_cast<gssize>(len), nullptr)) {
        pango_layout_set_text(FLayout, utf8, static_cast<int>(len));
    } else {
        const std::string safe = SanitizeUtf8(std::string(utf8, len));
        pango_layout_set_text(FLayout, safe.data(), static_cast<int>(safe.size()));
    }
    return FLayout;
}

TCellLines::~TCellLines() {
    for (PangoLayout* l : Pieces) g_object_unref(l);
}

// A cell's text laid out as the cell draws it: on one line where it fits
// in wrapWidth (Pango units; -1: no wrapping), else wrapped at that width.
// out gets the lines the cell draws, with their places.
//
// Pango breaks a word too long for its line only after shaping all the rest
// of the word, line after line, and it starts each paragraph by counting
// the characters of all the text before it: laid out whole, a long word in a
// narrow cell, or a text of many thousand lines, takes time with the square
// of its length. So a long text is laid out in pieces of at most
// kPieceLines lines, each from the start of the line the piece before it
// could not vouch for, and a cell lays out at most mostLines lines, what its
// height holds and more. A piece's lines are those of the whole text but
// for its last few, which it leaves to the next piece: Pango breaks a line
// looking only a few characters past its end. The work is then the text's
// length (or what mostLines lines hold) times a piece's, whatever the text.
// A text that one piece holds whole is laid out whole, as it always was; one
// that makes more than mostLines lines is drawn as if it ended there.
void TTextEngine::LayOut(const std::string& utf8, const TFace& face, int wrapWidth, int mostLines, TCellLines& out) {
    std::string safe;
    const std::string* text = &utf8;
    if (utf8.size() > kPartBytes && !g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
        safe = SanitizeUtf8(utf8);
        text = &safe;
    }
    const std::string_view all(*text);
    std::size_t start = 0;   // where the next piece starts in the text
    double y = 0;            // and where its top goes, Pango units
    double perLine = -1;     // bytes a line took in the last piece
    while (utf8.size() > kPartBytes && start < all.size() && static_cast<int>(out.Lines.size()) < mostLines) {
        const int want = std::min(kPieceLines, mostLines - static_cast<int>(out.Lines.size()));
        const std::string_view rest = all.substr(start);
        // The first piece's size is judged by the text's width, the next
        // ones' by the bytes a line of the piece before took.
        std::size_t n = perLine < 0 ? PartFor(rest, face, wrapWidth, want + 2)
                                    : CharStart(rest, static_cast<std::size_t>(std::min(
                                                          perLine * (want + 2) + kLookAheadBytes,
                                                          static_cast<double>(rest.size()))));
        if (start == 0 && n >= rest.size()) break;   // one piece holds it: laid out whole below
        for (;;) {
            PangoLayout* piece = NewPiece(rest.data(), n, face, wrapWidth);
            const int count = pango_layout_get_line_count(piece);
            const bool toTheEnd = n >= rest.size();
            // The lines that end far enough before the piece's end.
            int take = 0;
            const GSList* next = pango_layout_get_lines_readonly(piece);   // the first line not taken
            for (; next && take < want; next = next->next, ++take) {
                const auto* l = static_cast<const PangoLayoutLine*>(next->data);
                if (!toTheEnd && (!next->next ||
                                  n - static_cast<std::size_t>(l->start_index + l->length) < kLookAheadBytes))
                    break;
            }
            if (toTheEnd || take >= std::max(1, want / 2)) {
                PangoLayoutIter* it = pango_layout_get_iter(piece);
                for (int i = 0; i < take; ++i) {
                    if (i > 0) pango_layout_iter_next_line(it);
                    int top = 0, bottom = 0;
                    pango_layout_iter_get_line_yrange(it, &top, &bottom);
                    out.Lines.push_back({pango_layout_iter_get_line_readonly(it), start + static_cast<std::size_t>(
                                             pango_layout_iter_get_line_readonly(it)->start_index),
                                         y + pango_layout_iter_get_baseline(it), y + top, y + bottom});
                    if (i == take - 1) y += bottom;
                }
                pango_layout_iter_free(it);
                out.Pieces.push_back(piece);
                out.Texts.push_back(pango_layout_get_text(piece));
                out.Piece.resize(out.Lines.size(), out.Pieces.size() - 1);
                const std::size_t used =
                    next ? static_cast<std::size_t>(static_cast<const PangoLayoutLine*>(next->data)->start_index) : n;
                perLine = std::max(1.0, static_cast<double>(used) / std::max(take, 1));
                start += used;
                break;
            }
            g_object_unref(piece);
            // Larger by what the lines made so far promise, by half at least.
            const double promised = static_cast<double>(n) * (want + 4) / std::max(count, 1);
            n = CharStart(rest, static_cast<std::size_t>(
                                    std::min(std::max(promised, 1.5 * static_cast<double>(n)), static_cast<double>(rest.size()))));
        }
    }
    if (!out.Pieces.empty()) return;

    PangoLayout* layout = Prepare(utf8, face);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, -1);
    if (wrapWidth >= 0) {
        bool fits = pango_layout_get_line_count(layout) == 1;
        if (fits) fits = LineWidth(pango_layout_get_line_readonly(layout, 0)) <= wrapWidth;
        if (!fits) pango_layout_set_width(layout, wrapWidth);
    }
    out.Whole = true;
    out.Pieces.push_back(static_cast<PangoLayout*>(g_object_ref(layout)));
    out.Texts.push_back(pango_layout_get_text(layout));
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(it, &top, &bottom);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        out.Lines.push_back({line, static_cast<std::size_t>(line->start_index),
                             static_cast<double>(pango_layout_iter_get_baseline(it)), static_cast<double>(top),
                             static_cast<double>(bottom)});
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    out.Piece.resize(out.Lines.size(), 0);
}

// A layout of its own for a piece of a long text (valid UTF-8), set as the
// shared one is.
PangoLayout* TTextEngine::NewPiece(const char* utf8, std::size_t len, const TFace& face, int wrapWidth) {
    PangoLayout* l = pango_layout_new(FContext);
    pango_layout_set_auto_dir(l, FALSE);
    pango_layout_set_font_description(l, face.Desc);
    pango_layout_set_alignment(l, PANGO_ALIGN_LEFT);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(l, wrapWidth);
    pango_layout_set_text(l, utf8, static_cast<int>(len));
    return l;
}

// About as many bytes of the text as make the given number of lines, and
// kLookAheadBytes more. Without wrapping, line breaks alone make lines;
// wrapped, the lines are judged by the width of the text's first kPartBytes
// on one line.
std::size_t TTextEngine::PartFor(std::string_view utf8, const TFace& face, int wrapWidth, int lines) {
    if (wrapWidth < 0) {
        std::size_t i = 0;
        for (int breaks = 0; i < utf8.size() && breaks < lines; ++i) {
            const char c = utf8[i];
            // CR, LF and the line and paragraph separators, U+2028 and U+2029.
            breaks += c == '\n' || c == '\r' ||
                      (c == '\xE2' && i + 2 < utf8.size() && utf8[i + 1] == '\x80' &&
                       (utf8[i + 2] == '\xA8' || utf8[i + 2] == '\xA9'));
        }
        return CharStart(utf8, i + kLookAheadBytes);
    }
    const std::size_t sample = CharStart(utf8, kPartBytes);
    PangoLayout* layout = Prepare(utf8.data(), sample, face);
    pango_layout_set_width(layout, -1);
    double made = 0;   // the lines the sample makes, about
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
        made += std::max(1.0, static_cast<double>(LineWidth(static_cast<PangoLayoutLine*>(l->data))) / wrapWidth);
    const double bytes = static_cast<double>(sample) / made * lines + kLookAheadBytes;
    return CharStart(utf8, static_cast<std::size_t>(std::min(bytes, static_cast<double>(utf8.size()))));
}

double TTextEngine::Measure(const std::string& utf8, const TFace& face, TShapedLinePtr* keep) {
    if (keep) keep->reset();
    if (utf8.empty()) return 0;
    PangoLayout* layout = Prepare(utf8, face);
    pango_layout_set_width(layout, -1);
    std::int64_t widest = 0;
    int lines = 0;
    PangoLayoutLine* first = nullptr;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        widest = std::max(widest, LineWidth(line));
        if (!first) first = line;
        ++lines;
    }
    if (keep && lines == 1 && widest <= INT32_MAX) {
        const char* text = pango_layout_get_text(layout);
        *keep = Keep(first, text, std::strlen(text), face, widest);
    }
    // The context's resolution is 96 dpi, so a device unit is a report unit.
    return static_cast<double>(widest) / PANGO_SCALE;
}

std::uint16_t TTextEngine::RunFontIndex(PangoFont* font) {
    for (std::size_t i = FRunFonts.size(); i-- > 0;)
        if (FRunFonts[i].Font == font) return static_cast<std::uint16_t>(i);
    if (FRunFonts.size() >= UINT16_MAX) return UINT16_MAX;
    FRunFonts.push_back({static_cast<PangoFont*>(g_object_ref(font)), {}, {}});
    return static_cast<std::uint16_t>(FRunFonts.size() - 1);
}

std::int32_t TTextEngine::NominalAdvance(std::uint16_t font, PangoGlyph glyph) {
    // Glyph ids beyond a face's own (unknown characters drawn as boxes) have none.
    constexpr PangoGlyph kMaxGlyph = 1u << 20;
    if (glyph >= kMaxGlyph) return 0;
    TRunFont& f = FRunFonts[font];
    if (glyph >= f.Advance.size()) f.Advance.resize(std::max<std::size_t>(glyph + 1, 512), kUnknown);
    std::int32_t& a = f.Advance[glyph];
    if (a == kUnknown) {
        hb_font_t* hb = pango_font_get_hb_font(f.Font);
        a = hb ? hb_font_get_glyph_h_advance(hb, glyph) : 0;
        if (a == kUnknown) a = 0;
    }
    return a;
}

TShapedLinePtr TTextEngine::Keep(PangoLayoutLine* line, const char* text, std::size_t textLen, const TFace& face,
                                 std::int64_t width) {
    std::vector<unsigned char>& out = FScratch;
    out.clear();
    PutU(out, g_slist_length(line->runs));
    for (const GSList* r = line->runs; r; r = r->next) {
        const auto* run = static_cast<const PangoGlyphItem*>(r->data);
        if (!PlainRun(run)) return nullptr;
        const PangoItem* item = run->item;
        const PangoGlyphString* g = run->glyphs;
        const std::uint16_t font = RunFontIndex(item->analysis.font);
        if (font == UINT16_MAX) return nullptr;
        std::uint8_t flags = 0;
        std::uint64_t adjusts = 0;
        for (int i = 0; i < g->num_glyphs; ++i) {
            const PangoGlyphInfo& gi = g->glyphs[i];
            if (gi.geometry.x_offset || gi.geometry.y_offset) flags |= kOffsets;
            if (gi.geometry.width != NominalAdvance(font, gi.glyph)) ++adjusts;
        }
        if (!ClustersFollowTheText(text, item, g)) flags |= kOwnClusters;
        if (!AttrsFollowTheClusters(g)) flags |= kOwnAttrs;

        PutU(out, font);
        out.push_back(item->analysis.level);
        out.push_back(flags);
        PutU(out, static_cast<std::uint32_t>(item->offset));
        PutU(out, static_cast<std::uint32_t>(item->length));
        PutU(out, static_cast<std::uint32_t>(item->num_chars));
        PutU(out, static_cast<std::uint32_t>(g->num_glyphs));
        PutU(out, adjusts);
        for (int i = 0; i < g->num_glyphs; ++i) PutU(out, g->glyphs[i].glyph);
        int last = 0;
        for (int i = 0; i < g->num_glyphs; ++i) {
            const std::int64_t delta = std::int64_t{g->glyphs[i].geometry.width} - NominalAdvance(font, g->glyphs[i].glyph);
            if (!delta) continue;
            PutU(out, static_cast<std::uint32_t>(i - last));
            PutS(out, delta);
            last = i;
        }
        if (flags & kOwnClusters)
            for (int i = 0; i < g->num_glyphs; ++i) PutS(out, g->log_clusters[i]);
        if (flags & kOffsets)
            for (int i = 0; i < g->num_glyphs; ++i) {
                PutS(out, g->glyphs[i].geometry.x_offset);
                PutS(out, g->glyphs[i].geometry.y_offset);
            }
        if (flags & kOwnAttrs)
            for (int i = 0; i < g->num_glyphs; ++i)
                out.push_back(static_cast<unsigned char>(g->glyphs[i].attr.is_cluster_start |
                                                         g->glyphs[i].attr.is_color << 1));
    }

    void* block = ::operator new(sizeof(TShapedLine) + textLen + out.size());
    TShapedLinePtr kept(new (block) TShapedLine{FId, face.Id, static_cast<std::uint32_t>(textLen),
                                                static_cast<std::int32_t>(width)});
    unsigned char* p = static_cast<unsigned char*>(block) + sizeof(TShapedLine);
    std::memcpy(p, text, textLen);
    std::memcpy(p + textLen, out.data(), out.size());
    return kept;
}

bool TTextEngine::Holds(const TShapedLine* line, const std::string& utf8, const TFace& face) const {
    return line && line->Engine == FId && line->Face == face.Id && line->TextLen == utf8.size() &&
           std::memcmp(line->Text(), utf8.data(), utf8.size()) == 0;
}

void TTextEngine::DrawRun(cairo_t* cr, const char* text, PangoGlyphItem* run, double x, double baseline) {
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_glyph_item(cr, text, run);
}

template <class F>
void TTextEngine::ForEachKeptRun(const TShapedLine& line, F&& f) {
    const unsigned char* p = line.Runs();
    const std::uint64_t runs = GetU(p);
    std::int64_t runX = 0;
    for (std::uint64_t r = 0; r < runs; ++r) {
        const auto font = static_cast<std::uint16_t>(GetU(p));
        PangoItem* item = FItem;
        item->analysis.font = FRunFonts[font].Font;
        item->analysis.level = *p++;
        const std::uint8_t flags = *p++;
        item->offset = static_cast<int>(GetU(p));
        item->length = static_cast<int>(GetU(p));
        item->num_chars = static_cast<int>(GetU(p));
        const int n = static_cast<int>(GetU(p));
        const std::uint64_t adjusts = GetU(p);
        pango_glyph_string_set_size(FGlyphs, n);
        PangoGlyphInfo* gi = FGlyphs->glyphs;
        for (int i = 0; i < n; ++i) {
            gi[i].glyph = static_cast<PangoGlyph>(GetU(p));
            gi[i].geometry.width = NominalAdvance(font, gi[i].glyph);
            gi[i].geometry.x_offset = 0;
            gi[i].geometry.y_offset = 0;
        }
        for (std::uint64_t a = 0, i = 0; a < adjusts; ++a) {
            i += GetU(p);
            gi[i].geometry.width = static_cast<int>(gi[i].geometry.width + GetS(p));
        }
        if (flags & kOwnClusters)
            for (int i = 0; i < n; ++i) FGlyphs->log_clusters[i] = static_cast<int>(GetS(p));
        else
            ClustersFromText(line.Text(), item, FGlyphs);
        if (flags & kOffsets)
            for (int i = 0; i < n; ++i) {
                gi[i].geometry.x_offset = static_cast<int>(GetS(p));
                gi[i].geometry.y_offset = static_cast<int>(GetS(p));
            }
        for (int i = 0; i < n; ++i) {
            if (flags & kOwnAttrs) {
                const unsigned char bits = *p++;
                gi[i].attr.is_cluster_start = bits & 1;
                gi[i].attr.is_color = (bits >> 1) & 1;
            } else {
                gi[i].attr.is_cluster_start = i == 0 || FGlyphs->log_clusters[i] != FGlyphs->log_clusters[i - 1];
                gi[i].attr.is_color = 0;
            }
        }
        f(item, FGlyphs, runX);
        runX += GlyphsWidth(FGlyphs);
    }
    FItem->analysis.font = nullptr;
}

namespace {

// A cell sized by CalcWidth is rounded to whole units and may be up to
// half a unit narrower than its text: that text must not wrap. A line
// wraps only where it is wider than that. -1: no wrapping (wider than
// Pango can count is as good as unlimited).
int WrapWidthOf(const TfrxMemoView& m) {
    constexpr double kSlack = 0.5;
    const double wrapUnits = (m.Width - 2 * m.GapX + kSlack) * PANGO_SCALE;
    return m.WordWrap && wrapUnits < 1e9 ? static_cast<int>(wrapUnits) : -1;
}

} // namespace

bool TTextEngine::LayOutCell(const TfrxMemoView& m, const TFace& face, TCellLines& out) {
    if (m.WordWrap && !(m.Width - 2 * m.GapX > 0)) return false;   // no room for a single glyph
    // On one line first; a line too wide for the cell is laid out again
    // with the cell's width.
    const int mostLines = static_cast<int>(std::min(kSpareLines + std::ceil(m.Height / face.Em), kMostLines));
    LayOut(m.Text, face, WrapWidthOf(m), mostLines, out);
    return true;
}

std::vector<std::size_t> TTextEngine::LineStarts(const TfrxMemoView& m) {
    TCellLines cell;
    std::vector<std::size_t> starts;
    if (!LayOutCell(m, Face(m.Font.Name, m.Font.Size, m.Font.Bold), cell)) return starts;
    for (const TCellLines::TLine& l : cell.Lines) starts.push_back(l.Start);
    return starts;
}

void TTextEngine::DrawKept(cairo_t* cr, const TShapedLine& line, double x, double baseline) {
    ForEachKeptRun(line, [&](PangoItem* item, PangoGlyphString* glyphs, std::int64_t runX) {
        PangoGlyphItem run{};
        run.item = item;
        run.glyphs = glyphs;
        DrawRun(cr, line.Text(), &run, x + static_cast<double>(runX) / PANGO_SCALE, baseline);
    });
}

// The ink of a kept line above and below its baseline (Pango units, y down),
// from the ink of its glyphs, each asked of its font once.
bool TTextEngine::KeptInk(const TShapedLine& line, std::int64_t& top, std::int64_t& bottom) {
    bool any = false;
    ForEachKeptRun(line, [&](PangoItem* item, PangoGlyphString* glyphs, std::int64_t) {
        for (TRunFont& f : FRunFonts) {
            if (f.Font != item->analysis.font) continue;
            for (int i = 0; i < glyphs->num_glyphs; ++i) {
                const PangoGlyph glyph = glyphs->glyphs[i].glyph;
                std::pair<std::int32_t, std::int32_t> ink{0, 0};
                constexpr PangoGlyph kMaxCached = 1u << 16;
                if (glyph < kMaxCached) {
                    if (glyph >= f.Ink.size()) f.Ink.resize(std::max<std::size_t>(glyph + 1, 512), {kUnknown, 0});
                    if (f.Ink[glyph].first == kUnknown) {
                        PangoRectangle r;
                        pango_font_get_glyph_extents(f.Font, glyph, &r, nullptr);
                        f.Ink[glyph] = r.height > 0 && r.width > 0 ? std::make_pair(r.y, r.y + r.height)
                                                                  : std::make_pair(0, 0);
                    }
                    ink = f.Ink[glyph];
                } else {
                    PangoRectangle r;
                    pango_font_get_glyph_extents(f.Font, glyph, &r, nullptr);
                    if (r.height > 0 && r.width > 0) ink = {r.y, r.y + r.height};
                }
                if (ink.first == ink.second) continue;
                const std::int64_t y = glyphs->glyphs[i].geometry.y_offset;
                top = any ? std::min<std::int64_t>(top, y + ink.first) : y + ink.first;
                bottom = any ? std::max<std::int64_t>(bottom, y + ink.second) : y + ink.second;
                any = true;
            }
            break;
        }
    });
    return any;
}

void TTextEngine::DrawCell(cairo_t* cr, const TfrxMemoView& m, double left, double top) {
    // A kept line serves the first drawing, the one that export and printing
    // make of every page; the preview shapes the few pages it shows again.
    // So a long report holds its lines only until it is written out.
    const TShapedLinePtr kept = std::move(m.FShape.FLine);
    const double innerW = m.Width - 2 * m.GapX;
    const double innerH = m.Height - 2 * m.GapY;
    if (m.WordWrap && !(innerW > 0)) return;   // no room for a single glyph
    const TFace& face = Face(m.Font.Name, m.Font.Size, m.Font.Bold);

    const int wrapWidth = WrapWidthOf(m);
    const bool limited = wrapWidth >= 0;
    const double innerLeft = left + m.GapX;

    if (m.VAlign == vaCenter && Holds(kept.get(), m.Text, face) && (!limited || kept->Width <= wrapWidth)) {
        DrawKept(cr, *kept, AlignedX(innerLeft, innerW, static_cast<double>(kept->Width) / PANGO_SCALE, m.HAlign),
                 OpticalBaseline(top, m.Height, face.CapHeight, 0));
        return;
    }

    // Shaped now.
    TCellLines cell;
    LayOutCell(m, face, cell);
    const double firstBaseline = cell.Lines.front().Baseline / PANGO_SCALE;
    const double lastBaseline = cell.Lines.back().Baseline / PANGO_SCALE;

    double baseline0;   // where the first line's baseline goes
    if (m.VAlign == vaCenter) {
        baseline0 = OpticalBaseline(top, m.Height, face.CapHeight, lastBaseline - firstBaseline);
    } else {
        double th, ly;
        if (cell.Whole) {
            PangoRectangle logical;
            pango_layout_get_extents(cell.Pieces.front(), nullptr, &logical);
            th = static_cast<double>(logical.height) / PANGO_SCALE;
            ly = static_cast<double>(logical.y) / PANGO_SCALE;
        } else {
            th = (cell.Lines.back().Bottom - cell.Lines.front().Top) / PANGO_SCALE;
            ly = cell.Lines.front().Top / PANGO_SCALE;
        }
        baseline0 = top + m.GapY - ly + firstBaseline;
        if (m.VAlign == vaBottom) baseline0 += innerH - th;
    }

    for (std::size_t i = 0; i < cell.Lines.size(); ++i) {
        PangoLayoutLine* line = cell.Lines[i].Line;
        const char* text = cell.Texts[cell.Piece[i]];
        const double baseline = baseline0 + cell.Lines[i].Baseline / PANGO_SCALE - firstBaseline;
        const double x = AlignedX(innerLeft, innerW, static_cast<double>(LineWidth(line)) / PANGO_SCALE, m.HAlign);
        std::int64_t runX = 0;
        for (GSList* r = line->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            runX += run->start_x_offset;
            DrawRun(cr, text, run, x + static_cast<double>(runX) / PANGO_SCALE,
                    baseline - static_cast<double>(run->y_offset) / PANGO_SCALE);
            runX += GlyphsWidth(run->glyphs);
            runX += run->end_x_offset;
        }
    }
}

bool TTextEngine::CellInk(const TfrxMemoView& m, double& top, double& bottom) {
    if (m.VAlign != vaCenter) return false;
    if (m.WordWrap && !(m.Width - 2 * m.GapX > 0)) return false;
    const TFace& face = Face(m.Font.Name, m.Font.Size, m.Font.Bold);
    const int wrapWidth = WrapWidthOf(m);
    // A measured cell's kept line, as DrawCell draws it.
    const TShapedLine* kept = m.FShape.FLine.get();
    if (Holds(kept, m.Text, face) && (wrapWidth < 0 || kept->Width <= wrapWidth)) {
        std::int64_t inkTop = 0, inkBottom = 0;
        if (!KeptInk(*kept, inkTop, inkBottom)) return false;
        const double baseline = OpticalBaseline(0, m.Height, face.CapHeight, 0);
        top = baseline + static_cast<double>(inkTop) / PANGO_SCALE;
        bottom = baseline + static_cast<double>(inkBottom) / PANGO_SCALE;
        return true;
    }
    // Laid out as DrawCell lays the text out when it shapes it.
    TCellLines cell;
    if (!LayOutCell(m, face, cell) || cell.Lines.empty()) return false;
    const double firstBaseline = cell.Lines.front().Baseline / PANGO_SCALE;
    const double lastBaseline = cell.Lines.back().Baseline / PANGO_SCALE;
    double inkTop = 0, inkBottom = 0;   // below the first line's baseline
    bool any = false;
    for (const TCellLines::TLine& l : cell.Lines) {
        PangoRectangle ink;
        pango_layout_line_get_extents(l.Line, &ink, nullptr);
        if (ink.width <= 0 || ink.height <= 0) continue;
        const double below = l.Baseline / PANGO_SCALE - firstBaseline;
        const double t = below + static_cast<double>(ink.y) / PANGO_SCALE;
        const double b = below + static_cast<double>(std::int64_t{ink.y} + ink.height) / PANGO_SCALE;
        inkTop = any ? std::min(inkTop, t) : t;
        inkBottom = any ? std::max(inkBottom, b) : b;
        any = true;
    }
    if (!any) return false;
    const double baseline0 = OpticalBaseline(0, m.Height, face.CapHeight, lastBaseline - firstBaseline);
    top = baseline0 + inkTop;
    bottom = baseline0 + inkBottom;
    return true;
}

} // namespace qm::detail
