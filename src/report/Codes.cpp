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
    // Each row's runs of dark modules, cut where what lies above or below
    // them changes, so that every piece has one inset for its top and one
    // for its bottom.
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns;) {
            if (!at(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < columns && at(x, y)) {
                const bool up = at(x, y - 1), down = at(x, y + 1);
                const int from = x;
                while (x < columns && at(x, y) && at(x, y - 1) == up && at(x, y + 1) == down) ++x;
                std::uint8_t inset = 0;
                if (from == start) inset |= TCodeSymbol::kLeft;
                if (!at(x, y)) inset |= TCodeSymbol::kRight;
                if (!up) inset |= TCodeSymbol::kTop;
                if (!down) inset |= TCodeSymbol::kBottom;
                symbol->Rects.push_back({static_cast<float>(from), static_cast<float>(y),
                                         static_cast<float>(x - from), 1.0f, inset});
            }
        }
    }
    if (symbol->Rects.empty())
        throw ECodeError(std::string(SymbologyName(s)) + " cannot encode " + QuotedForMessage(data) +
                         ": the encoder made an empty symbol");
    return symbol;
}

} // namespace qm
