#include "report/Codes.h"

#include "report/TextMeasure.h"

#include <zint.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace qm {

namespace {

struct TSymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using TZint = std::unique_ptr<zint_symbol, TSymbolDeleter>;

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// "Error 204: Invalid character in input data (ISO/IEC 8859-1 only)" as
// "invalid character in input data (ISO/IEC 8859-1 only)".
std::string PlainReason(const char* errtxt) {
    std::string s = errtxt;
    const std::size_t colon = s.find(": ");
    if (colon != std::string::npos && (s.rfind("Error", 0) == 0 || s.rfind("Warning", 0) == 0)) s.erase(0, colon + 2);
    if (s.empty()) return "the encoder gave no reason";
    if (s.size() > 1 && std::isupper(static_cast<unsigned char>(s[0])) &&
        !std::isupper(static_cast<unsigned char>(s[1])))
        s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

// The outlines of the dark modules: every edge between a dark module and a
// light one (or the outside) is walked with the dark side on its right, one
// module at a time; where two ways go on, the walk turns towards the dark,
// so modules that meet only at a corner are outlined apart. Each outline
// keeps its corners only, each with the way inward (the sum of the inward
// sides of its two edges).
template <class TDark>
void TraceOutlines(TCodeSymbol& symbol, const TDark& dark) {
    const int w = symbol.Columns, h = symbol.Rows;
    static constexpr int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};   // east, south, west, north
    auto inward = [](int d) { return (d + 3) % 4; };
    // Unused edges leaving each corner of the module grid, one bit a way.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w + 1) * (h + 1), 0);
    auto vertex = [w](int x, int y) { return static_cast<std::size_t>(y) * (w + 1) + x; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!dark(x, y)) continue;
            if (!dark(x, y - 1)) out[vertex(x + 1, y)] |= 1 << 2;       // top, westward
            if (!dark(x, y + 1)) out[vertex(x, y + 1)] |= 1 << 0;       // bottom, eastward
            if (!dark(x - 1, y)) out[vertex(x, y)] |= 1 << 1;           // left, southward
            if (!dark(x + 1, y)) out[vertex(x + 1, y + 1)] |= 1 << 3;   // right, northward
        }
    std::vector<std::pair<std::size_t, int>> walk;   // (corner, the way out of it)
    // Every outline passes a corner with one way out (where two dark
    // modules meet only at a corner there are two): it starts at one.
    auto single = [](std::uint8_t bits) { return bits != 0 && (bits & (bits - 1)) == 0; };
    for (std::size_t start = 0; start < out.size(); ++start) {
        if (!single(out[start])) continue;
        walk.clear();
        std::size_t v = start;
        int d = 0;
        while (!(out[start] & (1 << d))) ++d;
        for (;;) {
            out[v] &= static_cast<std::uint8_t>(~(1 << d));
            walk.emplace_back(v, d);
            v = vertex(static_cast<int>(v % (w + 1)) + kDx[d], static_cast<int>(v / (w + 1)) + kDy[d]);
            if (v == start) break;
            const int toDark = inward(d), away = (toDark + 2) % 4;
            if (out[v] & (1 << toDark)) d = toDark;
            else if (out[v] & (1 << d)) { /* straight on */ }
            else if (out[v] & (1 << away)) d = away;
            else break;   // no way on: not an outline (cannot happen)
        }
        for (std::size_t i = 0; i < walk.size(); ++i) {
            const int in = walk[(i + walk.size() - 1) % walk.size()].second, on = walk[i].second;
            if (in == on) continue;
            const std::size_t c = walk[i].first;
            const int n1 = inward(in), n2 = inward(on);
            symbol.Corners.push_back({static_cast<float>(c % (w + 1)), static_cast<float>(c / (w + 1)),
                                      static_cast<std::int8_t>(kDx[n1] + kDx[n2]),
                                      static_cast<std::int8_t>(kDy[n1] + kDy[n2])});
        }
        symbol.OutlineEnds.push_back(symbol.Corners.size());
    }
}

} // namespace

std::string QuotedForMessage(const std::string& text) {
    std::string s = SanitizeUtf8(text.size() > 60 ? text.substr(0, 60) + "…" : text);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return "\"" + s + "\"";
}

const char* SymbologyName(TCodeSymbology s) {
    switch (s) {
    case csCode128: return "Code 128";
    case csQr: return "QR";
    default: return "Data Matrix";
    }
}

const char* SymbologyKey(TCodeSymbology s) {
    switch (s) {
    case csCode128: return "code128";
    case csQr: return "qr";
    default: return "datamatrix";
    }
}

bool SymbologyFromKey(std::string_view key, TCodeSymbology& out) {
    for (TCodeSymbology s : {csCode128, csQr, csDataMatrix})
        if (key == SymbologyKey(s)) {
            out = s;
            return true;
        }
    return false;
}

int QuietZoneModules(TCodeSymbology s) {
    switch (s) {
    case csCode128: return 10;
    case csQr: return 4;
    default: return 1;
    }
}

std::shared_ptr<const TCodeSymbol> EncodeCode(TCodeSymbology s, const std::string& data, TCodeShape shape) {
    if (data.empty())
        throw ECodeError(std::string(SymbologyName(s)) + " cannot encode \"\": there is no data to encode");
    TZint z(ZBarcode_Create());
    if (!z) throw ECodeError("Out of memory for a code");
    z->input_mode = UNICODE_MODE;
    z->show_hrt = 0;
    z->scale = 0.5f;   // vector output in modules
    z->output_options = BARCODE_NO_QUIET_ZONES;
    switch (s) {
    case csCode128:
        z->symbology = BARCODE_CODE128;
        break;
    case csQr:
        z->symbology = BARCODE_QRCODE;
        z->option_1 = 2;   // error correction M
        // Readers guess at unmarked bytes beyond ASCII (zbar takes them for
        // Shift JIS): say that they are UTF-8.
        if (!IsAscii(data)) z->eci = 26;
        break;
    case csDataMatrix:
        z->symbology = BARCODE_DATAMATRIX;
        if (shape == shSquare) z->option_3 = DM_SQUARE;
        break;
    }
    const int rc = ZBarcode_Encode_and_Buffer_Vector(z.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                                     static_cast<int>(data.size()), 0);
    if (rc >= ZINT_ERROR || !z->vector)
        throw ECodeError(std::string(SymbologyName(s)) + " cannot encode " + QuotedForMessage(data) + ": " +
                         PlainReason(z->errtxt));

    auto symbol = std::make_shared<TCodeSymbol>();
    const int columns = static_cast<int>(std::lround(z->vector->width));
    const int rows = s == csCode128 ? 1 : static_cast<int>(std::lround(z->vector->height));
    symbol->Columns = columns;
    symbol->Rows = rows;
    // The dark modules, from the encoder's rectangles (whole modules here).
    std::vector<std::uint8_t> dark(static_cast<std::size_t>(columns) * rows, 0);
    for (const zint_vector_rect* r = z->vector->rectangles; r; r = r->next) {
        const int x0 = static_cast<int>(std::lround(r->x)), x1 = static_cast<int>(std::lround(r->x + r->width));
        const int y0 = s == csCode128 ? 0 : static_cast<int>(std::lround(r->y));
        const int y1 = s == csCode128 ? 1 : static_cast<int>(std::lround(r->y + r->height));
        for (int y = std::max(y0, 0); y < std::min(y1, rows); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, columns); ++x) dark[static_cast<std::size_t>(y) * columns + x] = 1;
    }
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < columns && y < rows && dark[static_cast<std::size_t>(y) * columns + x];
    };
    TraceOutlines(*symbol, at);
    if (symbol->Corners.empty())
        throw ECodeError(std::string(SymbologyName(s)) + " cannot encode " + QuotedForMessage(data) +
                         ": the encoder made an empty symbol");
    return symbol;
}

} // namespace qm
