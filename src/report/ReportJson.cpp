/*
 * Turns report pages into one JSON document by appending text to a string. A page passes from the
 * writer through PageJson to the cell and code helpers, which put separators and quotes in by
 * hand, so the order of the calls is the order of the members in the output. The writer puts the
 * document's head before the first page, hands its buffer to the output function whenever it has
 * grown large enough, and closes the brackets in Finish. The format version goes out with the
 * head, so the need for codes must be known by then.
 */
#include "report/ReportJson.h"

#include "report/Errors.h"
#include "report/ReportModel.h"
#include "report/TextMeasure.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace qm {

namespace {

// Every number is written with exactly four decimals ("9.0000", "271.5488"),
// in the C locale's notation, so the output is the same on every machine.
// Minus zero is written as zero; a value that is not finite as null.
void Number(std::string& out, double v) {
    // JSON has no notation for infinity or NaN, so a bare number here would make the document
    // unreadable.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    // Room for the largest finite double in full: 309 digits, sign, point, 4 decimals.
    char buf[320];
    // to_chars ignores the locale and adds no terminating zero, which is why the string is built
    // from the end pointer.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    std::string s(buf, res.ptr);
    // Not only minus zero lands here: -0.00001 also rounds to "-0.0000" at four decimals.
    if (s == "-0.0000") s = "0.0000";
    out += s;
}

// Appends raw as a quoted JSON string. The bytes are mended first, so multi-byte characters can
// pass through unchanged and only quote, backslash and control characters need escaping.
void String(std::string& out, const std::string& raw) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    // The byte must be unsigned: as a signed char, the bytes of a non-ASCII character would be
    // negative and pass the test for control characters below.
    for (unsigned char c : SanitizeUtf8(raw)) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

const char* HAlignName(TfrxHAlign a) {
    switch (a) {
    case haRight: return "right";
    case haCenter: return "center";
    default: return "left";
    }
}

const char* VAlignName(TfrxVAlign a) {
    switch (a) {
    case vaBottom: return "bottom";
    case vaCenter: return "center";
    default: return "top";
    }
}

void Field(std::string& out, const char* name, double v) {
    out += '"';
    out += name;
    out += "\":";
    Number(out, v);
}

// The literal goes out as it stands, so a caller passing a word must include the quotes; true and
// false come through here without them.
void Field(std::string& out, const char* name, const char* literal) {
    out += '"';
    out += name;
    out += "\":";
    out += literal;
}

void Field(std::string& out, const char* name, bool v) { Field(out, name, v ? "true" : "false"); }

// Writes the stored bounds, not laid-out ones: a centred cell keeps its Left and says "center" in
// "align".
void Cell(std::string& out, const TfrxMemoView& m) {
    out += '{';
    Field(out, "left", m.Left); out += ',';
    Field(out, "top", m.Top); out += ',';
    Field(out, "width", m.Width); out += ',';
    Field(out, "height", m.Height); out += ',';
    out += "\"text\":";
    String(out, m.Text);
    out += ',';
    Field(out, "fontSize", static_cast<double>(m.Font.Size)); out += ',';
    Field(out, "bold", m.Font.Bold); out += ',';
    out += "\"hAlign\":\""; out += HAlignName(m.HAlign); out += "\",";
    out += "\"vAlign\":\""; out += VAlignName(m.VAlign); out += "\",";
    Field(out, "gapX", m.GapX); out += ',';
    Field(out, "wordWrap", m.WordWrap); out += ',';
    Field(out, "align", m.Align == baCenter ? "\"center\"" : "\"none\""); out += ',';
    Field(out, "frame", m.Frame.AllSides);
    // What every label leaves at the engine's default is written only when
    // it is not, so that a reader of the file draws the cell as it was.
    if (m.Font.Name != kDefaultFontFamily) {
        out += ",\"fontName\":";
        String(out, m.Font.Name);
    }
    // The defaults are taken from fresh objects, so a changed default in the model is followed
    // here without a second constant to keep in step.
    static const double kGapY = TfrxMemoView().GapY, kFrameWidth = TfrxFrame().Width;
    if (m.GapY != kGapY) { out += ','; Field(out, "gapY", m.GapY); }
    // Without a frame the line width has no effect on the cell, so a width that differs from the
    // default is dropped.
    if (m.Frame.AllSides && m.Frame.Width != kFrameWidth) { out += ','; Field(out, "frameWidth", m.Frame.Width); }
    out += '}';
}

// Writes the data and the settings but not the encoded symbol.
void Code(std::string& out, const TfrxCodeView& c) {
    out += '{';
    Field(out, "left", c.Left); out += ',';
    Field(out, "top", c.Top); out += ',';
    out += "\"symbology\":\""; out += SymbologyKey(c.Symbology()); out += "\",";
    out += "\"data\":";
    String(out, c.Data());
    out += ',';
    // The dot and module counts are ints; without the cast the call would be ambiguous between the
    // double and bool overloads.
    Field(out, "moduleDots", static_cast<double>(c.ModuleDots)); out += ',';
    Field(out, "quietZone", static_cast<double>(c.QuietZone)); out += ',';
    Field(out, "barDots", static_cast<double>(c.BarDots)); out += ',';
    Field(out, "shape", c.Shape() == shRectangle ? "\"rectangle\"" : "\"square\"");
    out += '}';
}

// Leaves the pages array and the outer object open; Finish writes the matching "]}".
void DocumentStart(std::string& out, int version) {
    out += "{\"";
    out += kReportFormatMember;
    out += "\":" + std::to_string(version) + ",\"pages\":[";
}

void PageJson(std::string& out, const TfrxReportPage& p) {
    out += '{';
    Field(out, "orientation", p.Orientation() == poLandscape ? "\"landscape\"" : "\"portrait\"");
    out += ',';
    Field(out, "paperWidth", p.PaperWidth); out += ',';
    Field(out, "paperHeight", p.PaperHeight); out += ',';
    out += "\"margins\":{";
    Field(out, "left", p.LeftMargin); out += ',';
    Field(out, "right", p.RightMargin); out += ',';
    Field(out, "top", p.TopMargin); out += ',';
    Field(out, "bottom", p.BottomMargin);
    out += "},\"cells\":[";
    bool firstCell = true;
    for (const auto& m : p.Memos()) {
        if (!firstCell) out += ',';
        firstCell = false;
        Cell(out, *m);
    }
    out += ']';
    // The member is left out altogether on a page without codes, which keeps such pages the same
    // in both format versions.
    if (!p.Codes().empty()) {
        out += ",\"codes\":[";
        bool firstCode = true;
        for (const auto& c : p.Codes()) {
            if (!firstCode) out += ',';
            firstCode = false;
            Code(out, *c);
        }
        out += ']';
    }
    out += '}';
}

} // namespace

TReportJsonWriter::TReportJsonWriter(TOut out) : FOut(std::move(out)) { FBuffer.reserve(kFlushAt + 4096); }

// Appends one page to the buffer. The texts are checked before the count or the buffer changes, so
// a refused text leaves the document as it was after the previous page.
void TReportJsonWriter::Page(const TfrxReportPage& page) {
    // What is written must read back (ReportFile.h): a cell's text made of
    // several entries may have grown past what a text may hold.
    for (std::size_t i = 0; i < page.Memos().size(); ++i)
        if (!TextFits(page.Memos()[i]->Text))
            throw EReportError(TextTooLong("The text of page " + std::to_string(FPages + 1) + ", cell " +
                                           std::to_string(i + 1)) +
                               "; a report file cannot hold it");
    // The old count is tested: zero means this page is the first and brings the head, later ones
    // bring a comma.
    if (FPages++) {
        // The head already states the version and may have left the buffer, so it can no longer be
        // raised.
        if (!page.Codes().empty() && FVersion < kReportFormatCodes)
            throw EReportError("A code cell came after the report was begun in a format without codes.");
        FBuffer += ',';
    } else {
        if (!page.Codes().empty()) FVersion = kReportFormatCodes;
        DocumentStart(FBuffer, FVersion);
    }
    PageJson(FBuffer, page);
    // Checked only between pages, so a piece can exceed 64 KiB by as much as its last page adds.
    if (FBuffer.size() >= kFlushAt) Flush();
}

void TReportJsonWriter::Finish() {
    // A report without pages still becomes a complete document: {"quillmarkReport":1,"pages":[]},
    // or version 2 after WillHaveCodes.
    if (FPages == 0) DocumentStart(FBuffer, FVersion);
    FBuffer += "]}";
    Flush();
}

// The buffer is cleared only after the output function returns; if that throws, the piece stays
// buffered. Clearing a string usually keeps its capacity for the next pages.
void TReportJsonWriter::Flush() {
    if (FBuffer.empty()) return;
    FOut(FBuffer.data(), FBuffer.size());
    FBuffer.clear();
}

std::string ReportToJson(const TfrxReport& report) {
    std::string json;
    TReportJsonWriter writer([&json](const char* data, std::size_t size) { json.append(data, size); });
    // All pages are looked at before the first is written, so a code that first appears on page 5
    // still gets the right version in the head.
    for (const auto& p : report.Pages())
        if (!p->Codes().empty()) writer.WillHaveCodes();
    for (const auto& p : report.Pages()) writer.Page(*p);
    writer.Finish();
    return json;
}

} // namespace qm
