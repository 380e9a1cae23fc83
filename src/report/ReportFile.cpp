/*
 * Loads a saved report from JSON held in memory, in a file or behind an open descriptor, and
 * derives a file name stem from a report's texts. Each load function builds a byte source, which
 * the JSON parser pulls through an iterator pair; the parser calls the reader event by event, and
 * the reader fills a fresh report that replaces the caller's only when everything was accepted.
 * The reader marks its progress in the byte source, which bounds how far one text or number may
 * run. An input fault looks like an early end to the parser, so the source's own faults are
 * examined before the parser's verdict.
 */
#include "report/ReportFile.h"

#include "report/Errors.h"
#include "report/ReportJson.h"
#include "report/ReportModel.h"
#include "report/TextMeasure.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace qm {

namespace {

using TJson = nlohmann::json;
using TLimits = TReportFileLimits;

std::string CannotOpen(const std::string& name, const std::string& why) {
    return "Cannot open \"" + name + "\": " + why;
}

// Takes the size in bytes, or 0 when the length was not known before reading, which selects a
// wording without a size.
std::string TooLarge(std::uintmax_t bytes) {
    const std::string most = "a report file is at most " + std::to_string(TLimits::kMaxBytes >> 20) + " MB.";
    if (bytes == 0)   // a stream of unknown length
        return "it is longer than " + std::to_string(TLimits::kMaxBytes >> 20) + " MB, the most a report file may be.";
    // Rounds up, so that a file a little over a whole number of megabytes is not shown as that
    // number: 1,048,577 bytes give 2 MB, where a plain shift would give 1.
    const std::uintmax_t mb = (bytes + (1u << 20) - 1) >> 20;
    return "the file is " + std::to_string(mb) + " MB; " + most;
}

// ---------------------------------------------------------------- input

// The bytes of a file or a pipe, read in large blocks as the parser asks for
// them, so that no copy of the whole file is held; or a document already in
// memory.
//
// The parser keeps the whole of a text or a number while it reads it, and
// the blanks before it. So that none of them grows beyond what a label
// needs, the reader marks each place where the parser handed something
// over (Mark); no more than TReportFileLimits::kMaxToken bytes are given out
// past the last mark. Where that ends the input, TokenTooLong says why.
class TByteSource {
public:
    // The view is not copied here, so the text behind it must outlive the source.
    explicit TByteSource(std::string_view memory) : FMemory(memory) {}
    explicit TByteSource(int fd) : FFd(fd), FBuffer(std::size_t(1) << 16) {}

    // True when no byte is left; reads the next block when needed.
    bool AtEnd() {
        // The usual path for each byte. A new mark does not move FLen at once; the allowance is
        // worked out again only when FPos reaches the old FLen, which keeps Mark cheap.
        if (FPos < FLen) return false;
        if (!FTokenTooLong) {
            if (FPos == FAvail) Fill();
            // The mark and the limit are offsets in the whole input, while FPos, FLen and FAvail
            // count within the current block. The subtraction below is made only where the limit
            // lies past the block's start, because these types are unsigned and would wrap.
            const std::uintmax_t limit = FMark + TLimits::kMaxToken;   // first byte not given out
            FLen = limit > FBlockStart ? static_cast<std::size_t>(std::min<std::uintmax_t>(FAvail, limit - FBlockStart))
                                       : 0;
            if (FPos < FLen) return false;
            // Bytes are at hand but may not be given out, so the allowance since the last mark is
            // used up. This is reported as the end of input, which makes the parser stop. With a
            // block starting at offset 65536 and FPos 10, the bytes 0 to 65545 were given out, so
            // FTokenEnd is 65546 counted from 1.
            if (FPos < FAvail) {
                FTokenTooLong = true;
                FTokenEnd = FBlockStart + FPos;
            }
        }
        FEndSeen = true;
        return true;
    }
    // Valid only after AtEnd returned false, since AtEnd is what loads the block and checks the
    // allowance.
    char Current() const { return FData[FPos]; }
    void Advance() { ++FPos; }
    void Mark() { FMark = FBlockStart + FPos; }

    // Also true when the input was cut short by a read error, the size limit or the token limit,
    // so it does not by itself mean that the whole input was read.
    bool EndSeen() const { return FEndSeen; }
    bool TokenTooLong() const { return FTokenTooLong; }
    std::uintmax_t TokenEnd() const { return FTokenEnd; }   // the last byte given out, counted from 1
    std::uintmax_t Read() const { return FBlockStart + FAvail; }   // bytes taken in so far
    int Error() const { return FError; }
    bool GrewTooLarge() const { return FTooLarge; }

private:
    void Fill() {
        // The finished block's length has to be added before FAvail is cleared, or all later
        // offsets, marks and byte positions in messages would be too small. FAvail stays 0 on the
        // paths that find nothing more to give, and AtEnd takes that as the end.
        FBlockStart += FAvail;
        FPos = FLen = FAvail = 0;
        // A negative descriptor means the memory form: the whole view is handed over as one block
        // the first time, and later calls leave the block empty.
        if (FFd < 0) {
            if (!FMemoryGiven) {
                FData = FMemory.data();
                FAvail = FMemory.size();
                FMemoryGiven = true;
            }
            return;
        }
        // A failure is final: no read follows it, so the first errno is the one that gets
        // reported.
        if (FError || FTooLarge) return;
        for (;;) {
            const ssize_t n = ::read(FFd, FBuffer.data(), FBuffer.size());
            // A signal that interrupts the read before any data came is no error; the read is
            // simply repeated.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                FError = errno;
                return;
            }
            // A file that grows while it is read is held to the same limit.
            if (FBlockStart + static_cast<std::uintmax_t>(n) > TLimits::kMaxBytes) {
                // The block that crosses the limit is not handed over, so the parser sees at most
                // kMaxBytes bytes from a descriptor.
                FTooLarge = true;
                return;
            }
            FData = FBuffer.data();
            FAvail = static_cast<std::size_t>(n);
            return;
        }
    }

    std::string_view FMemory;
    bool FMemoryGiven = false;
    int FFd = -1;
    std::vector<char> FBuffer;
    const char* FData = nullptr;
    std::uintmax_t FBlockStart = 0;   // where the block starts in the input
    // FPos <= FLen <= FAvail holds: the next byte to give out, the end of what the token limit
    // lets out, and the end of what the block really contains.
    std::size_t FPos = 0, FLen = 0, FAvail = 0;
    // Offset in the input up to which the parser's events have accounted for the bytes; it starts
    // at 0, so blanks before the document count against the first allowance.
    std::uintmax_t FMark = 0;
    bool FEndSeen = false, FTooLarge = false, FTokenTooLong = false;
    std::uintmax_t FTokenEnd = 0;
    int FError = 0;
};

// The parser reads through an iterator pair; this one pulls from a source.
// The end iterator has none; any other equals it once its source is used up.
class TByteIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    TByteIterator() = default;
    explicit TByteIterator(TByteSource* source) : FSource(source) {}

    // Copies of an iterator share one source, so advancing one of them advances all. The parser
    // has to compare with the end before it dereferences, because the comparison is what fetches
    // the next block.
    char operator*() const { return FSource->Current(); }
    TByteIterator& operator++() {
        FSource->Advance();
        return *this;
    }
    bool operator==(const TByteIterator& other) const {
        // Comparing may read from the descriptor. Against the end iterator b is true, so the
        // result is whether this source is used up.
        const bool a = !FSource || FSource->AtEnd();
        const bool b = !other.FSource || other.FSource->AtEnd();
        return a && b;
    }
    bool operator!=(const TByteIterator& other) const { return !(*this == other); }

private:
    TByteSource* FSource = nullptr;
};

// ---------------------------------------------------------------- the document

constexpr const char* kNotAReport = "it is not a Quillmark report.";

// In this and the following key tables an enumerator is both the index of its name in the array
// and the number of its bit in the seen mask, so an enum and its array must be changed together
// and keep the same order.
enum TTopKey { tkFormat, tkPages };
constexpr std::string_view kTopKeys[] = {kReportFormatMember, "pages"};

// pkCodes has to stay behind the required members, because kPageRequired takes all bits below it:
// (1 << 5) - 1 = 31, the five members from orientation to cells.
enum TPageKey { pkOrientation, pkPaperWidth, pkPaperHeight, pkMargins, pkCells, pkCodes };
constexpr std::string_view kPageKeys[] = {"orientation", "paperWidth", "paperHeight", "margins", "cells", "codes"};
// "codes" only where a page has code cells (format 2).
constexpr unsigned kPageRequired = (1u << pkCodes) - 1;

enum TMarginKey { mkLeft, mkRight, mkTop, mkBottom };
constexpr std::string_view kMarginKeys[] = {"left", "right", "top", "bottom"};

enum TCellKey {
    ckLeft, ckTop, ckWidth, ckHeight, ckText, ckFontSize, ckBold, ckHAlign, ckVAlign, ckGapX, ckWordWrap,
    ckAlign, ckFrame,
    // Written only when not the engine's default.
    ckFontName, ckGapY, ckFrameWidth
};
constexpr std::string_view kCellKeys[] = {"left",   "top",    "width",  "height", "text",     "fontSize",
                                          "bold",   "hAlign", "vAlign", "gapX",   "wordWrap", "align",
                                          "frame",  "fontName", "gapY", "frameWidth"};
// ckFontName has index 13, so the mask is 8191 and covers the 13 members from left to frame. A new
// optional member belongs at the end, a new required one before ckFontName.
constexpr unsigned kCellRequired = (1u << ckFontName) - 1;

enum TCodeKey { cdLeft, cdTop, cdSymbology, cdData, cdModuleDots, cdQuietZone, cdBarDots, cdShape };
constexpr std::string_view kCodeKeys[] = {"left",       "top",       "symbology", "data",
                                          "moduleDots", "quietZone", "barDots",   "shape"};

// Names compare by length first: most never reach their bytes.
template <std::size_t N>
int FindKey(const std::string_view (&keys)[N], std::string_view key) {
    // Returns the index, which callers also use as the enumerator, or -1 for an unknown name.
    for (std::size_t i = 0; i < N; ++i)
        if (key == keys[i]) return static_cast<int>(i);
    return -1;
}

template <std::size_t N>
unsigned AllOf(const std::string_view (&)[N]) {
    // One bit for each of the N names, for example 15 for the four margins. N must stay below the
    // number of bits in an unsigned, or the shift is undefined.
    return (1u << N) - 1;
}

// The first member of mask missing from seen.
template <std::size_t N>
std::string Missing(const std::string_view (&keys)[N], unsigned mask, unsigned seen) {
    // Goes in the order of the key table, not of the file, so the message for several missing
    // members names the first in the table. An empty result means that none is missing.
    for (std::size_t i = 0; i < N; ++i)
        if ((mask & (1u << i)) && !(seen & (1u << i))) return std::string(keys[i]);
    return std::string();
}

// The cut comes before the sanitising because it counts bytes and may fall inside a character; the
// broken end is then dealt with along with other bad bytes.
std::string Quoted(const std::string& s) {
    // Enough of a wrong value to recognise it, made safe to show.
    std::string shown = SanitizeUtf8(s.size() > 40 ? s.substr(0, 40) + "…" : s);
    return "\"" + shown + "\"";
}

std::string Num(double v) {
    char buf[64];
    // %g shows six significant digits and drops trailing zeros: 9.0 becomes 9, and 1234567 becomes
    // 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// One scalar from the parser, whatever its JSON kind. The events below fill it by position, so the
// order of the members matters. S points at the parser's own string and is good only during the
// event; the reader may move the text out of it.
struct TValue {
    enum { Null, Bool, Number, String } Kind;
    double N = 0;
    bool B = false;
    std::string* S = nullptr;
};

// Reads the document event by event (nlohmann's SAX interface) straight
// into the report's pages and cells, so that nothing but the report itself
// grows with the file. Every event is checked where it stands; the first
// problem ends the reading, and Error says what it was.
class TReader : public nlohmann::json_sax<TJson> {
public:
    TReader(TfrxReport& report, TByteSource& in) : FReport(report), FIn(in) {}

    // Empty until a check fails, then the first problem found. Read turns it into the exception's
    // message.
    std::string Error;

    // In this and the other value events the mark comes first: the value has been handed over, so
    // the bytes behind it no longer count against the token limit. Returning false makes the
    // parser stop.
    bool null() override { FIn.Mark(); return Scalar({TValue::Null}); }
    bool boolean(bool b) override { FIn.Mark(); return Scalar({TValue::Bool, 0, b}); }
    // Whole numbers are kept as doubles like all others, so those beyond 2^53 may lose their last
    // digits.
    bool number_integer(number_integer_t v) override { FIn.Mark(); return Scalar({TValue::Number, static_cast<double>(v)}); }
    bool number_unsigned(number_unsigned_t v) override { FIn.Mark(); return Scalar({TValue::Number, static_cast<double>(v)}); }
    bool number_float(number_float_t v, const string_t&) override { FIn.Mark(); return Scalar({TValue::Number, v}); }
    bool string(string_t& s) override { FIn.Mark(); return Scalar({TValue::String, 0, false, &s}); }
    bool binary(binary_t&) override { return Fail(kNotAReport); }

    bool start_object(std::size_t) override {
        FIn.Mark();
        switch (FCtx) {
        case TCtx::Start:
            FCtx = TCtx::Top;
            return true;
        case TCtx::Pages:
            if (FReport.PageCount() >= TfrxReport::kMaxPages)
                return Fail("the report has more than " + std::to_string(TfrxReport::kMaxPages) +
                            " pages, the most a report holds.");
            // The page joins the report before its members are read, so PageCount is already this
            // page's number counted from 1, which PagePrefix relies on. Cells and codes are added
            // in the same way below.
            FPage = &FReport.NewPage();
            FPageSeen = 0;
            FMarginSeen = 0;
            FCtx = TCtx::Page;
            return true;
        case TCtx::Page:
            if (FKey == pkMargins) {
                FCtx = TCtx::Margins;
                return true;
            }
            return WrongType();
        case TCtx::Cells:
            if (FPage->Memos().size() >= TLimits::kMaxCellsPerPage)
                return Fail(PagePrefix() + "more than " + std::to_string(TLimits::kMaxCellsPerPage) +
                            " cells, the most a page holds.");
            FCell = &FPage->AddMemo();
            FCellSeen = 0;
            FCtx = TCtx::Cell;
            return true;
        case TCtx::Codes:
            if (FPage->Codes().size() >= TLimits::kMaxCellsPerPage)
                return Fail(PagePrefix() + "more than " + std::to_string(TLimits::kMaxCellsPerPage) +
                            " codes, the most a page holds.");
            FCode = &FPage->AddCode();
            FCodeSeen = 0;
            // Starts from defaults, so nothing of the previous code is carried over into this one.
            FCodeValues = TCodeValues();
            FCtx = TCtx::Code;
            return true;
        default:
            return WrongType();
        }
    }

    bool start_array(std::size_t) override {
        FIn.Mark();
        if (FCtx == TCtx::Top && FKey == tkPages) {
            FCtx = TCtx::Pages;
            return true;
        }
        if (FCtx == TCtx::Page && FKey == pkCells) {
            FCtx = TCtx::Cells;
            return true;
        }
        if (FCtx == TCtx::Page && FKey == pkCodes) {
            // FFormat is 0 until the format member has been read, so a document whose pages have
            // codes must state its format before its pages.
            if (FFormat < kReportFormatCodes)
                return Fail(PagePrefix() + "it has codes, which a report of format " + Num(FFormat) +
                            " cannot hold.");
            FCtx = TCtx::Codes;
            return true;
        }
        return WrongType();
    }

    bool key(string_t& k) override {
        FIn.Mark();
        switch (FCtx) {
        // Before the format member has been seen, an unknown name suggests some other JSON file,
        // and the message says so. After it, the file counts as a report and the member itself is
        // named.
        case TCtx::Top: return Key(kTopKeys, k, FTopSeen, !FFormatSeen);
        case TCtx::Page: return Key(kPageKeys, k, FPageSeen, false);
        case TCtx::Margins: return Key(kMarginKeys, k, FMarginSeen, false);
        case TCtx::Cell: return Key(kCellKeys, k, FCellSeen, false);
        case TCtx::Code: return Key(kCodeKeys, k, FCodeSeen, false);
        default: return Fail(kNotAReport);
        }
    }

    bool end_object() override {
        FIn.Mark();
        switch (FCtx) {
        case TCtx::Cell:
            // The context returns to the list before the cell is checked. Prefix would therefore
            // name the wrong level from here on, which is why the End functions build their prefix
            // themselves.
            FCtx = TCtx::Cells;
            return EndCell();
        case TCtx::Code:
            FCtx = TCtx::Codes;
            return EndCode();
        case TCtx::Margins:
            FCtx = TCtx::Page;
            if (const std::string m = Missing(kMarginKeys, AllOf(kMarginKeys), FMarginSeen); !m.empty())
                return Fail(PagePrefix() + "the margin \"" + m + "\" is missing.");
            return true;
        case TCtx::Page:
            FCtx = TCtx::Pages;
            return EndPage();
        case TCtx::Top:
            FCtx = TCtx::Done;
            // The format may stand after the pages, so its absence can be told only here. A
            // document without "pages" and one with an empty list both have a page count of 0 and
            // get the same message.
            if (!FFormatSeen) return Fail(kNotAReport);
            if (FReport.PageCount() == 0) return Fail("the report holds no pages.");
            return true;
        default:
            return Fail(kNotAReport);
        }
    }

    bool end_array() override {
        FIn.Mark();
        if (FCtx == TCtx::Cells || FCtx == TCtx::Codes) FCtx = TCtx::Page;
        else if (FCtx == TCtx::Pages) FCtx = TCtx::Top;
        else return Fail(kNotAReport);
        return true;
    }

    // position: the byte (counted from 1) at which the parser gave up.
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) override {
        const std::string at = " at byte " + std::to_string(position);
        // The order of the tests matters. An input that ended is reported as empty or truncated
        // before the parser's own complaint is looked at, since that would only describe the cut.
        // The tests after that tell bad text apart by words in the library's message, so they
        // depend on its wording; where they do not match, a later and more general message is
        // used.
        if (FCtx == TCtx::Start) return Fail(FIn.EndSeen() && FIn.Read() == 0 ? "the file is empty." : kNotAReport);
        if (FIn.EndSeen()) return Fail("the file ends before the report does; it may be truncated.");
        // Bytes that are no UTF-8, or an escaped half of a character.
        if (std::strstr(ex.what(), "UTF-8") || std::strstr(ex.what(), "surrogate"))
            return Fail("a text is not valid UTF-8" + at + ".");
        if (!FFormatSeen) return Fail(kNotAReport);
        if (ex.id == 406) {   // a number beyond what a double holds: where it starts
            // The position is that of the number's last byte, so the start is found by going back
            // over its text: for 1e999 ending at byte 104, 104 + 1 - 5 = 100. The comparison keeps
            // the unsigned subtraction from wrapping.
            const std::size_t start = position + 1 > token.size() ? position + 1 - token.size() : 1;
            return Fail("the number at byte " + std::to_string(start) + " is out of range.");
        }
        return Fail("the file is not valid JSON" + at + ".");
    }

private:
    // The place in the document, which stands in for a stack: the shape is fixed, so each level
    // has exactly one parent to return to. A start event moves inwards, an end event outwards, and
    // Done follows the outermost object's end.
    enum class TCtx { Start, Top, Pages, Page, Margins, Cells, Cell, Codes, Code, Done };

    bool Fail(const std::string& why) {
        // Keeps the first reason and always returns false, so that a check can report and stop the
        // parser in one return statement.
        if (Error.empty()) Error = why;
        return false;
    }

    std::string PagePrefix() const { return "page " + std::to_string(FReport.PageCount()) + ": "; }
    std::string CellPrefix() const {
        return "page " + std::to_string(FReport.PageCount()) + ", cell " + std::to_string(FPage->Memos().size()) +
               ": ";
    }
    std::string CodePrefix() const {
        return "page " + std::to_string(FReport.PageCount()) + ", code " + std::to_string(FPage->Codes().size()) +
               ": ";
    }
    // Where the member being read stands, for messages.
    std::string Prefix() const {
        switch (FCtx) {
        case TCtx::Page: return PagePrefix();
        case TCtx::Margins: return PagePrefix() + "margins: ";
        case TCtx::Cell: return CellPrefix();
        case TCtx::Code: return CodePrefix();
        default: return "";
        }
    }
    std::string KeyName() const {
        switch (FCtx) {
        case TCtx::Top: return std::string(kTopKeys[FKey]);
        case TCtx::Page: return std::string(kPageKeys[FKey]);
        case TCtx::Margins: return std::string(kMarginKeys[FKey]);
        case TCtx::Cell: return std::string(kCellKeys[FKey]);
        case TCtx::Code: return std::string(kCodeKeys[FKey]);
        default: return "";
        }
    }

    template <std::size_t N>
    bool Key(const std::string_view (&keys)[N], const std::string& k, unsigned& seen, bool unknownMeansNotAReport) {
        const int i = FindKey(keys, k);
        if (i < 0) return Fail(unknownMeansNotAReport ? std::string(kNotAReport) : Prefix() + "unknown member " + Quoted(k) + ".");
        // A repeated member is refused, not overwritten. This also keeps a second "pages" list
        // from adding to the first, and lets the values held for a page be set just once.
        if (seen & (1u << i)) return Fail(Prefix() + "\"" + std::string(keys[i]) + "\" appears twice.");
        seen |= 1u << i;
        // Scalar, start_object and start_array look at FKey to learn which member the next value
        // belongs to.
        FKey = i;
        return true;
    }

    // A value of the wrong kind where the document has its fixed shape.
    bool WrongType() {
        // Chooses the message from the context and the last key, so it must be called before
        // either changes. For pages, cells and codes the number is the count plus 1, because the
        // offending element was not added.
        switch (FCtx) {
        case TCtx::Start: return Fail(kNotAReport);
        case TCtx::Pages: return Fail("page " + std::to_string(FReport.PageCount() + 1) + " is not an object.");
        case TCtx::Cells:
            return Fail(PagePrefix() + "cell " + std::to_string(FPage->Memos().size() + 1) + " is not an object.");
        case TCtx::Codes:
            return Fail(PagePrefix() + "code " + std::to_string(FPage->Codes().size() + 1) + " is not an object.");
        case TCtx::Code: {
            const char* want = "a number";
            switch (FKey) {
            case cdData: want = "a text"; break;
            case cdSymbology: want = "\"code128\", \"qr\" or \"datamatrix\""; break;
            case cdShape: want = "\"square\" or \"rectangle\""; break;
            default: break;
            }
            return Fail(CodePrefix() + "\"" + KeyName() + "\" must be " + want + ".");
        }
        case TCtx::Top:
            // Without a valid format there is no ground to call the file a report, so the more
            // general message is used.
            if (FKey == tkFormat || !FFormatSeen) return Fail(kNotAReport);
            return Fail("\"pages\" must be a list of pages.");
        case TCtx::Page:
            if (FKey == pkMargins) return Fail(PagePrefix() + "\"margins\" must be an object.");
            if (FKey == pkCells) return Fail(PagePrefix() + "\"cells\" must be a list of cells.");
            if (FKey == pkCodes) return Fail(PagePrefix() + "\"codes\" must be a list of codes.");
            if (FKey == pkOrientation) return Fail(PagePrefix() + "\"orientation\" must be \"portrait\" or \"landscape\".");
            return Fail(PagePrefix() + "\"" + KeyName() + "\" must be a number.");
        case TCtx::Margins: return Fail(Prefix() + "\"" + KeyName() + "\" must be a number.");
        case TCtx::Cell: {
            const char* want = "a number";
            switch (FKey) {
            case ckText: case ckFontName: want = "a text"; break;
            case ckBold: case ckWordWrap: case ckFrame: want = "true or false"; break;
            case ckHAlign: want = "\"left\", \"right\" or \"center\""; break;
            case ckVAlign: want = "\"top\", \"bottom\" or \"center\""; break;
            case ckAlign: want = "\"none\" or \"center\""; break;
            default: break;
            }
            return Fail(CellPrefix() + "\"" + KeyName() + "\" must be " + want + ".");
        }
        default: return Fail(kNotAReport);
        }
    }

    bool Number(const TValue& v, double& out) {
        if (v.Kind != TValue::Number) return WrongType();
        out = v.N;
        return true;
    }
    bool Bool(const TValue& v, bool& out) {
        if (v.Kind != TValue::Bool) return WrongType();
        out = v.B;
        return true;
    }
    // One of the names, its index into out.
    template <class E, std::size_t N>
    bool Choice(const TValue& v, const std::string_view (&names)[N], const E (&values)[N], E& out) {
        if (v.Kind != TValue::String) return WrongType();
        // A text that is none of the names gets the same message as a value of another kind,
        // because WrongType lists the names that are allowed.
        const int i = FindKey(names, *v.S);
        if (i < 0) return WrongType();
        out = values[i];
        return true;
    }

    // Sends a value to its place by context and key. Page members go to fields of the reader and
    // wait for EndPage; most cell members go straight into the cell.
    bool Scalar(const TValue& v) {
        switch (FCtx) {
        case TCtx::Top:
            if (FKey == tkFormat) return Format(v);
            return WrongType();
        case TCtx::Page:
            switch (FKey) {
            case pkOrientation: {
                static constexpr std::string_view names[] = {"portrait", "landscape"};
                static constexpr TPrinterOrientation values[] = {poPortrait, poLandscape};
                return Choice(v, names, values, FOrientation);
            }
            case pkPaperWidth: return Number(v, FPaperWidth);
            case pkPaperHeight: return Number(v, FPaperHeight);
            default: return WrongType();
            }
        case TCtx::Margins: return Number(v, FMargins[FKey]);
        case TCtx::Cell: return CellValue(v);
        case TCtx::Code: return CodeValue(v);
        default: return WrongType();
        }
    }

    bool Format(const TValue& v) {
        // Any whole number from 1 up is taken, also when written as 1.0; 0, 1.5 or a text means
        // that this is no report. Only a number above the version read here gets the message about
        // a newer program.
        if (v.Kind != TValue::Number || !(v.N >= 1) || v.N != std::floor(v.N)) return Fail(kNotAReport);
        if (v.N > kReportFormatVersion)
            return Fail("it was written by a newer Quillmark (report format " + Num(v.N) +
                        "; this version reads format " + std::to_string(kReportFormatVersion) + ").");
        FFormatSeen = true;
        FFormat = v.N;
        return true;
    }

    bool CodeValue(const TValue& v) {
        // The members may come in any order, while SetCode wants symbology, data and shape
        // together and the sizes need checking first, so these wait here until EndCode. Only the
        // position goes straight into the code.
        TCodeValues& c = FCodeValues;
        switch (FKey) {
        case cdLeft: return Number(v, FCode->Left);
        case cdTop: return Number(v, FCode->Top);
        case cdSymbology:
            if (v.Kind != TValue::String || !SymbologyFromKey(*v.S, c.Symbology)) return WrongType();
            return true;
        case cdData:
            if (v.Kind != TValue::String) return WrongType();
            c.Data = std::move(*v.S);
            return true;
        case cdModuleDots: return Number(v, c.ModuleDots);
        case cdQuietZone: return Number(v, c.QuietZone);
        case cdBarDots: return Number(v, c.BarDots);
        case cdShape: {
            static constexpr std::string_view names[] = {"square", "rectangle"};
            static constexpr TCodeShape values[] = {shSquare, shRectangle};
            return Choice(v, names, values, c.Shape);
        }
        default: return WrongType();
        }
    }

    // A whole number in [lo, hi].
    bool Whole(const std::string& prefix, const char* name, double v, int lo, int hi, const char* unit, int& out) {
        // The range is checked before the conversion, because converting a double that an int
        // cannot hold is undefined: 1e20 is refused here, and 3.5 by the next line.
        if (!InRange(prefix, name, v, lo, false, hi, unit)) return false;
        if (v != std::floor(v)) return Fail(prefix + "\"" + name + "\" is " + Num(v) + "; it must be a whole number.");
        out = static_cast<int>(v);
        return true;
    }

    bool EndCode() {
        if (const std::string k = Missing(kCodeKeys, AllOf(kCodeKeys), FCodeSeen); !k.empty())
            return Fail(CodePrefix() + "\"" + k + "\" is missing.");
        const std::string at = CodePrefix();
        TfrxCodeView& c = *FCode;
        const TCodeValues& v = FCodeValues;
        // The limits are checked in turn and the first failure ends the chain, with its message
        // already set by Whole.
        if (!Whole(at, "moduleDots", v.ModuleDots, 1, TLimits::kMaxModuleDots, "dots", c.ModuleDots) ||
            !Whole(at, "quietZone", v.QuietZone, 0, TLimits::kMaxQuietZone, "modules", c.QuietZone) ||
            !Whole(at, "barDots", v.BarDots, 0, TLimits::kMaxBarDots, "dots", c.BarDots))
            return false;
        try {
            // A refusal by SetCode arrives as an exception. It is caught here so that it becomes
            // an ordinary message with page and code number and does not pass through the parser.
            c.SetCode(v.Symbology, v.Data, v.Shape);
        } catch (const ECodeError& e) {
            return Fail(at + e.what() + ".");
        }
        // The range above allows 0 for barDots because the other symbologies may have it; Code 128
        // needs at least 1.
        if (v.Symbology == csCode128 && c.BarDots == 0) return Fail(at + "a Code 128 code needs \"barDots\" of at least 1.");
        return true;
    }

    bool CellValue(const TValue& v) {
        TfrxMemoView& m = *FCell;
        switch (FKey) {
        case ckLeft: return Number(v, m.Left);
        case ckTop: return Number(v, m.Top);
        case ckWidth: return Number(v, m.Width);
        case ckHeight: return Number(v, m.Height);
        case ckText:
            if (v.Kind != TValue::String) return WrongType();
            // Checked before the move, while the parser's string still holds the text.
            if (!TextFits(*v.S)) return Fail(TextTooLong(CellPrefix() + "the text") + ".");
            m.Text = std::move(*v.S);
            return true;
        // Held back until EndCell, which stores it in the font only after its range was checked.
        case ckFontSize: return Number(v, FFontSize);
        case ckBold: return Bool(v, m.Font.Bold);
        case ckHAlign: {
            static constexpr std::string_view names[] = {"left", "right", "center"};
            static constexpr TfrxHAlign values[] = {haLeft, haRight, haCenter};
            return Choice(v, names, values, m.HAlign);
        }
        case ckVAlign: {
            static constexpr std::string_view names[] = {"top", "bottom", "center"};
            static constexpr TfrxVAlign values[] = {vaTop, vaBottom, vaCenter};
            return Choice(v, names, values, m.VAlign);
        }
        case ckGapX: return Number(v, m.GapX);
        case ckWordWrap: return Bool(v, m.WordWrap);
        case ckAlign: {
            static constexpr std::string_view names[] = {"none", "center"};
            static constexpr TfrxAlign values[] = {baNone, baCenter};
            return Choice(v, names, values, m.Align);
        }
        case ckFrame: return Bool(v, m.Frame.AllSides);
        case ckFontName:
            if (v.Kind != TValue::String) return WrongType();
            if (v.S->empty() || v.S->size() > TLimits::kMaxFontName || v.S->find('\0') != std::string::npos)
                return Fail(CellPrefix() + "the font name " + Quoted(*v.S) + " is not one a font can have.");
            // The list is kept for the whole report, not for each page, so the limit counts
            // different names across all pages. A name already in it is accepted even when the
            // list is full. The copy is taken before the move below empties the parser's string.
            if (std::find(FFontNames.begin(), FFontNames.end(), *v.S) == FFontNames.end()) {
                if (FFontNames.size() == TLimits::kMaxFontNames)
                    return Fail(CellPrefix() + "more than " + std::to_string(TLimits::kMaxFontNames) +
                                " different font names, the most a report uses.");
                FFontNames.push_back(*v.S);
            }
            m.Font.Name = std::move(*v.S);
            return true;
        case ckGapY: return Number(v, m.GapY);
        case ckFrameWidth: return Number(v, m.Frame.Width);
        default: return WrongType();
        }
    }

    // v must lie in (lo, hi] (open) or [lo, hi].
    bool InRange(const std::string& prefix, const char* name, double v, double lo, bool loOpen, double hi,
                 const char* unit) {
        // Written as a test for being inside, so that a value that is not a number, for which
        // every comparison is false, is refused as well.
        if ((loOpen ? v > lo : v >= lo) && v <= hi) return true;
        return Fail(prefix + "\"" + name + "\" is " + Num(v) + "; it must be " + (loOpen ? "more than " : "at least ") +
                    Num(lo) + " and at most " + Num(hi) + " " + unit + ".");
    }

    bool EndCell() {
        TfrxMemoView& m = *FCell;
        // Only the required members are demanded; fontName, gapY and frameWidth keep what a new
        // cell holds when they are absent. The position is not judged yet, because the paper size
        // may come after the cells in the file.
        if (const std::string k = Missing(kCellKeys, kCellRequired, FCellSeen); !k.empty())
            return Fail(CellPrefix() + "\"" + k + "\" is missing.");
        const std::string at = CellPrefix();
        if (!InRange(at, "fontSize", FFontSize, 0, true, TLimits::kMaxFontPt, "pt")) return false;
        m.Font.Size = FFontSize;
        if (!(m.Width >= 0)) return Fail(at + "\"width\" is " + Num(m.Width) + "; it must not be negative.");
        if (!(m.Height >= 0)) return Fail(at + "\"height\" is " + Num(m.Height) + "; it must not be negative.");
        return InRange(at, "gapX", m.GapX, 0, false, TLimits::kMaxGap, "report units") &&
               InRange(at, "gapY", m.GapY, 0, false, TLimits::kMaxGap, "report units") &&
               InRange(at, "frameWidth", m.Frame.Width, 0, false, TLimits::kMaxFrameWidth, "report units");
    }

    bool EndPage() {
        if (const std::string k = Missing(kPageKeys, kPageRequired, FPageSeen); !k.empty())
            return Fail(PagePrefix() + "\"" + k + "\" is missing.");
        const std::string at = PagePrefix();
        if (!InRange(at, "paperWidth", FPaperWidth, 0, true, TLimits::kMaxPaperMm, "mm") ||
            !InRange(at, "paperHeight", FPaperHeight, 0, true, TLimits::kMaxPaperMm, "mm"))
            return false;
        // The first two margins, left and right, are measured against the width and the other two
        // against the height, in the order of kMarginKeys.
        for (int i = 0; i < 4; ++i)
            if (!InRange(at + "margins: ", std::string(kMarginKeys[i]).c_str(), FMargins[i], 0, false,
                         i < 2 ? FPaperWidth : FPaperHeight, "mm"))
                return false;
        // Each margin may fit and the pair still not: 25 mm and 20 mm on 40 mm paper pass the loop
        // above, but their sum of 45 is refused here. Margins that fill the paper exactly are
        // accepted.
        if (FMargins[mkLeft] + FMargins[mkRight] > FPaperWidth)
            return Fail(at + "the left and right margins are wider than the paper.");
        if (FMargins[mkTop] + FMargins[mkBottom] > FPaperHeight)
            return Fail(at + "the top and bottom margins are higher than the paper.");

        // The orientation first: setting it turns the engine's default sizes,
        // which the stored ones then replace.
        TfrxReportPage& p = *FPage;
        p.SetOrientation(FOrientation);
        p.PaperWidth = FPaperWidth;
        p.PaperHeight = FPaperHeight;
        p.LeftMargin = FMargins[mkLeft];
        p.RightMargin = FMargins[mkRight];
        p.TopMargin = FMargins[mkTop];
        p.BottomMargin = FMargins[mkBottom];

        // A cell may reach past the paper's edge (the renderer clips it),
        // but not by more than the paper's own size.
        const double w = p.PaperWidth * fr01cm, h = p.PaperHeight * fr01cm;
        const double x0 = p.LeftMargin * fr01cm, y0 = p.TopMargin * fr01cm;
        // With paper 100 units wide an item may lie anywhere from -100 to 200. One from 150 with a
        // width of 60 ends at 210 and is refused.
        auto within = [](double from, double size, double paper) {
            return from >= -paper && from + size <= 2 * paper;
        };
        for (std::size_t i = 0; i < p.Memos().size(); ++i) {
            const TfrxMemoView& m = *p.Memos()[i];
            // The horizontal test is made twice, for the stored Left and for the position
            // LayoutLeft gives, so that neither can be far off the page.
            if (!within(x0 + m.Left, m.Width, w) || !within(x0 + p.LayoutLeft(m), m.Width, w) ||
                !within(y0 + m.Top, m.Height, h))
                return Fail(at + "cell " + std::to_string(i + 1) + " lies far outside its page.");
        }
        for (std::size_t i = 0; i < p.Codes().size(); ++i) {
            const TfrxCodeView& c = *p.Codes()[i];
            if (!within(x0 + c.Left, c.Width(), w) || !within(y0 + c.Top, c.Height(), h))
                return Fail(at + "code " + std::to_string(i + 1) + " lies far outside its page.");
        }
        return true;
    }

    // This is the fresh report made by Read, not the caller's, so a failure halfway through can
    // leave it incomplete.
    TfrxReport& FReport;
    TByteSource& FIn;
    TCtx FCtx = TCtx::Start;
    // Shared by all levels. After an inner object ends it still holds that object's key, which
    // does no harm: JSON lets only another key or the object's end follow, and a key sets it anew.
    int FKey = 0;
    unsigned FTopSeen = 0, FPageSeen = 0, FMarginSeen = 0, FCellSeen = 0;
    bool FFormatSeen = false;
    TfrxReportPage* FPage = nullptr;
    TfrxMemoView* FCell = nullptr;
    TfrxCodeView* FCode = nullptr;
    unsigned FCodeSeen = 0;
    double FFormat = 0;
    // A code's members, applied when it is complete.
    struct TCodeValues {
        TCodeSymbology Symbology = csQr;
        TCodeShape Shape = shSquare;
        std::string Data;
        double ModuleDots = 0, QuietZone = 0, BarDots = 0;
    } FCodeValues;
    // The page's members, applied when the page is complete.
    TPrinterOrientation FOrientation = poPortrait;
    // These are not cleared between pages. That is sound because each of them is a required
    // member, so EndPage accepts a page only when the page has set them itself.
    double FPaperWidth = 0, FPaperHeight = 0;
    double FMargins[4] = {};
    double FFontSize = 0;
    std::vector<std::string> FFontNames;   // the different ones so far
};

void Read(TByteSource& in, const std::string& name, TfrxReport& report) {
    // Everything is read into a report of its own, and the swap at the end is the only change to
    // the caller's. Any exception before it leaves the caller's report as it was.
    TfrxReport fresh;
    TReader reader(fresh, in);
    // The parser is strict by default, so anything but blanks after the outermost object is an
    // error too.
    const bool ok = TJson::sax_parse(TByteIterator(&in), TByteIterator(), &reader);
    // The source's faults come first: to the parser a failed read, an input over the limit and a
    // cut token all look like the end of the file, and the reader would call the file truncated.
    if (in.Error()) throw EReportError(CannotOpen(name, std::strerror(in.Error())));
    if (in.GrewTooLarge()) throw EReportError(CannotOpen(name, TooLarge(0)));
    // The parser saw the input end where it was cut.
    if (in.TokenTooLong())
        throw EReportError(CannotOpen(name, "at byte " + std::to_string(in.TokenEnd()) +
                                                ", a text or number has run on for more than " +
                                                std::to_string(TLimits::kMaxToken >> 10) +
                                                " KB, far more than a label holds."));
    // A parse that failed without a recorded reason still gets a message, the general one.
    if (!ok || !reader.Error.empty())
        throw EReportError(CannotOpen(name, reader.Error.empty() ? std::string(kNotAReport) : reader.Error));
    report.Swap(fresh);
}

// Owns a descriptor and closes it when the scope is left, also by an exception. It cannot be
// copied, so the descriptor is closed only once.
class TFd {
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd() { ::close(FFd); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
private:
    int FFd;
};

} // namespace

void LoadReportJson(std::string_view json, const std::string& name, TfrxReport& report) {
    // The size limit in the byte source covers only input read from a descriptor, so a document in
    // memory has to be measured here.
    if (json.size() > TLimits::kMaxBytes) throw EReportError(CannotOpen(name, TooLarge(json.size())));
    TByteSource in(json);
    Read(in, name, report);
}

void LoadReport(const std::string& path, TfrxReport& report) { LoadReport(path, path, report); }

// The name is used only in messages, so a caller may show something other than the path that is
// opened.
void LoadReport(const std::string& path, const std::string& name, TfrxReport& report) {
    // Not blocking: a named pipe or a device must not hang the program.
    const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (raw < 0) throw EReportError(CannotOpen(name, std::strerror(errno)));
    const TFd fd(raw);
    struct stat st;
    // Asks about the open descriptor, not the path, so that the thing examined is the thing read,
    // even if the path is replaced meanwhile.
    if (::fstat(fd.Get(), &st) != 0) throw EReportError(CannotOpen(name, std::strerror(errno)));
    if (S_ISDIR(st.st_mode)) throw EReportError(CannotOpen(name, "it is a folder, not a file."));
    if (!S_ISREG(st.st_mode)) throw EReportError(CannotOpen(name, "it is not a regular file."));
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    // Refuses a large file before reading it and can tell its size. The byte source counts again
    // while reading, because the file may still grow after this.
    if (size > TLimits::kMaxBytes) throw EReportError(CannotOpen(name, TooLarge(size)));
    TByteSource in(fd.Get());
    Read(in, name, report);
}

// Accepts any readable descriptor, a pipe too, and leaves it open for the caller. As the length is
// not known beforehand, the size limit takes effect while reading, with the message that gives no
// size.
void LoadReportStream(int fd, const std::string& name, TfrxReport& report) {
    TByteSource in(fd);
    Read(in, name, report);
}

namespace {

// A file name holds 255 bytes on the usual file systems; 200 leave room
// for " (n)" and the extension, also for texts of 3- and 4-byte characters.
constexpr std::size_t kMaxStemChars = 100, kMaxStemBytes = 200;

// A character that turns the direction of the text after it (U+202A to
// U+202E, U+2066 to U+2069), or the byte-order mark U+FEFF: in a file name
// it would make the name read other than it is ("x\u202Efdp.exe").
bool IsBidiControl(const std::string& text, std::size_t i, std::size_t len) {
    // All the characters looked for take three bytes in UTF-8, so any other length is settled at
    // once, and the reads below stay within the character.
    if (len != 3) return false;
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    // U+202A to U+202E are E2 80 AA to E2 80 AE, U+2066 to U+2069 are E2 81 A6 to E2 81 A9, and
    // U+FEFF is EF BB BF.
    return (b(0) == 0xE2 && b(1) == 0x80 && b(2) >= 0xAA && b(2) <= 0xAE) ||
           (b(0) == 0xE2 && b(1) == 0x81 && b(2) >= 0xA6 && b(2) <= 0xA9) ||
           (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF);
}

// The line text[pos, end) made fit for a file name: "/" a dash, control
// characters and runs of blanks one blank, no bidirectional controls, no dot
// in front (no hidden file), no blank at either end.
std::string StemOfLine(const std::string& text, std::size_t pos, std::size_t end) {
    std::string stem;
    std::size_t chars = 0;
    // Goes character by character. Characters that are left out count towards kMaxStemChars as
    // well, so the stem may come out shorter than that. As an example, " ./a<tab>b " gives "-a b".
    for (std::size_t i = pos; i < end && chars < kMaxStemChars; ++chars) {
        std::size_t len = 1;
        while (i + len < end && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
        // Stops before a character that would not fit, so that none is cut in two: with characters
        // of three bytes the stem ends at 66 of them, 198 bytes, because one more would make 201.
        if (stem.size() + len > kMaxStemBytes) break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == 0x7f) {
            // Adds a blank only after something other than a blank, which drops those in front and
            // joins runs into one.
            if (!stem.empty() && stem.back() != ' ') stem += ' ';
        } else if (IsBidiControl(text, i, len)) {
            // left out
        } else if (c == '/') {
            stem += '-';
        } else if (!(c == '.' && stem.empty())) {
            // A dot is skipped as long as the stem is empty, so several in front all go: "..a"
            // becomes "a". Dots further on are kept.
            stem.append(text, i, len);
        }
        i += len;
    }
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    return stem;
}

} // namespace

// Takes the first line that leaves anything usable, going through pages, cells and lines in order.
// Codes are not looked at, and a line such as "..." or one of blanks only is passed over.
std::string ReportFileStem(const TfrxReport& report) {
    for (const auto& page : report.Pages()) {
        for (const auto& m : page->Memos()) {
            const std::string text = SanitizeUtf8(m->Text);
            // The bound includes the text's size, so an empty text or an empty last line is tried
            // once and yields no stem. The step past the line break then ends the loop. A CR LF
            // pair shows up as an extra empty line, which is skipped in the same way.
            for (std::size_t pos = 0; pos <= text.size();) {
                std::size_t end = text.find_first_of("\r\n", pos);
                if (end == std::string::npos) end = text.size();
                if (std::string stem = StemOfLine(text, pos, end); !stem.empty()) return stem;
                pos = end + 1;
            }
        }
    }
    // Reached when no cell gives a usable line, also for a report without pages, so the result is
    // never empty.
    return "labels";
}

} // namespace qm
