/*
 * Turns a CSV file into a queue of data rows. AtEnd and Next call ReadPiece until a row is queued
 * or the input ends. ReadPiece hands its bytes to libcsv, which calls back into Cell for a
 * finished cell and RowEnd for a finished row; RowEnd passes the first row with cells to Header
 * and later ones to DataRow. A failure inside a callback is stored in FFailure, makes the later
 * callbacks return at once, and is rethrown when libcsv has returned.
 */
#include "batch/CsvRows.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "batch/Printable.h"
#include "report/Errors.h"
#include "report/ReportModel.h"

namespace qm {

namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr char kBom[] = "\xef\xbb\xbf";

// RFC 4180: spaces are part of a cell.
int NoSpace(unsigned char) { return 0; }

// Line breaks in a cell's text: CR LF, LF or CR each end one line.
std::size_t LineBreaks(const char* s, std::size_t n) {
    // For example, the text a CR LF b LF holds two breaks: the CR counts, the LF right after it
    // does not, and the last LF does.
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (s[i] == '\r' || (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))) ++breaks;
    return breaks;
}

std::string Join(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

} // namespace

TCsvRows::TCsvRows(const std::string& path, const std::vector<std::string>& columns, const std::string& kind)
    : FName(path == "-" ? "stdin" : Quoted(path)), FKind(kind), FKnown(columns) {
    if (path == "-") {
        FFd = STDIN_FILENO;
    } else {
        FFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (FFd < 0) throw Exception("Cannot open " + FName + ": " + std::strerror(errno));
        FOwnFd = true;
    }
    // The strict flags make libcsv report a misplaced quote while parsing and an unclosed one at
    // the end. CSV_REPALL_NL has it report blank lines as well, without which the line and row
    // numbers would fall behind.
    csv_init(&FParser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL);
    // By default libcsv trims spaces and tabs around an unquoted cell.
    csv_set_space_func(&FParser, NoSpace);
    try {
        while (!FHaveHeader && !FEnded) ReadPiece();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the parser and the
        // descriptor are released here. The piece with the header can hold data rows too, so a bad
        // row among them also ends up here.
        csv_free(&FParser);
        if (FOwnFd) ::close(FFd);
        throw;
    }
}

TCsvRows::~TCsvRows() {
    csv_free(&FParser);
    if (FOwnFd) ::close(FFd);
}

// A piece may finish many rows or, inside a long quoted cell, none, hence the loop.
bool TCsvRows::AtEnd() {
    while (FReady.empty() && !FEnded) ReadPiece();
    return FReady.empty();
}

bool TCsvRows::Next(TBatchRow& row) {
    if (AtEnd()) return false;
    row = std::move(FReady.front());
    FReady.pop_front();
    return true;
}

void TCsvRows::ReadPiece() {
    std::string& piece = FPiece;
    piece.resize(kPieceBytes);
    std::size_t size = 0;
    // The first piece holds at least the three bytes a byte-order mark takes,
    // however the file comes in.
    const std::size_t want = FStarted ? 1 : 3;
    bool eof = false;
    while (size < want) {
        const ssize_t n = ::read(FFd, piece.data() + size, piece.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Exception("Cannot read " + FName + ": " + std::strerror(errno));
        if (n == 0) {
            eof = true;
            break;
        }
        size += static_cast<std::size_t>(n);
    }
    std::size_t from = 0;
    if (!FStarted && size >= 3 && piece.compare(0, 3, kBom) == 0) from = 3;
    FStarted = true;
    if (size > from) Parse(piece.data() + from, size - from);
    if (!eof) return;

    FEnded = true;
    // This also delivers the last cell and row of a file that does not end in a line break, with
    // -1 as the row's end character. FLine moves on only when a cell is complete, so the message
    // names the line on which the unclosed cell starts.
    if (csv_fini(&FParser, OnCell, OnRowEnd, this) != 0)
        throw Exception("Line " + std::to_string(FLine) + " of " + FName + ": a quoted cell is not closed (" +
                        (FHaveHeader ? "row " + std::to_string(FRows + 1) + ", " : std::string()) + "column " +
                        std::to_string(FCells.size() + 1) + ")");
    if (FFailure) std::rethrow_exception(FFailure);
}

void TCsvRows::Parse(const char* data, std::size_t size) {
    const std::size_t done = csv_parse(&FParser, data, size, OnCell, OnRowEnd, this);
    if (FFailure) std::rethrow_exception(FFailure);
    // Stopping short means either a malformed quote or that libcsv could not grow its buffer.
    if (done < size) {
        if (csv_error(&FParser) != CSV_EPARSE) throw std::bad_alloc();
        throw Exception(Where(FCells.size() + 1, FLine) +
                        " is not valid CSV: a quote inside a cell that does not start with one, or text after "
                        "a closing quote (in a quoted cell a quote is written twice: \"\")");
    }
    // The cell being read has grown past the most a cell may hold (libcsv
    // grows its buffer 128 bytes at a time, and every cell before this one
    // was within the limit): it is refused now rather than read to its end.
    if (csv_get_buffer_size(&FParser) > kMaxTextBytes + 256)
        throw Exception(TextTooLong(Where(FCells.size() + 1, FLine)));
}

void TCsvRows::OnCell(void* data, std::size_t size, void* self) {
    static_cast<TCsvRows*>(self)->Cell(static_cast<const char*>(data), size);
}

void TCsvRows::OnRowEnd(int c, void* self) { static_cast<TCsvRows*>(self)->RowEnd(c); }

void TCsvRows::Fail(const std::string& message) {
    if (!FFailure) FFailure = std::make_exception_ptr(Exception(message));
}

std::string TCsvRows::Where(std::size_t column, std::size_t line) const {
    std::string where;
    if (FHaveHeader) {
        where = "Row " + std::to_string(FRows + 1) + ", column " + std::to_string(column);
        // FHeader counts from 0 and columns from 1; a column past the header gets no name.
        if (column <= FHeader.size()) where += " (" + FHeader[column - 1] + ")";
        where += ", line " + std::to_string(line);
    } else {
        where = "Line " + std::to_string(line) + ", column " + std::to_string(column);
    }
    return where + " of " + FName;
}

void TCsvRows::Cell(const char* data, std::size_t size) {
    if (FFailure) return;
    try {
        // The line is noted before the cell's own breaks are added, so messages name the line the
        // cell starts on.
        const std::size_t line = FLine, column = FCells.size() + 1;
        FLine += LineBreaks(data, size);
        // This check is what lets DataRow index FHeader by cell. A row with fewer cells than the
        // header is accepted.
        if (FHaveHeader && column > FHeader.size())
            return Fail("Line " + std::to_string(FRowLine) + " of " + FName + ": row " + std::to_string(FRows + 1) +
                        " has more cells than the header's " + std::to_string(FHeader.size()));
        if (size > kMaxTextBytes) return Fail(TextTooLong(Where(column, line)));
        // g_utf8_validate would refuse a NUL as well, but with the less telling message below.
        if (std::memchr(data, '\0', size))
            return Fail(Where(column, line) + " holds a NUL byte: the file is not UTF-8 text");
        const gchar* bad = nullptr;
        if (!g_utf8_validate(data, static_cast<gssize>(size), &bad))
            return Fail(Where(column, line) + " is not UTF-8 text (byte " + std::to_string(bad - data + 1) +
                        " of the cell); save the file as UTF-8 CSV");
        FCells.emplace_back(data, size);
    } catch (...) {
        // An exception must not unwind through libcsv's C code, so even a failed allocation is
        // stored.
        FFailure = std::current_exception();
    }
}

void TCsvRows::RowEnd(int c) {
    if (FFailure) return;
    try {
        // After a row that ends in CR LF, the CR closes the row and sets FAfterCr; the LF then
        // arrives with no cells and is dropped, so the line counts once. With LF LF the flag is
        // clear, and the second LF counts as a blank line. The old flag has to be read before it
        // is overwritten.
        if (FCells.empty()) {
            // No cell: a blank line, or the LF of a CR LF that ended a row.
            const bool crlf = c == CSV_LF && FAfterCr;
            FAfterCr = c == CSV_CR;
            if (crlf || c < 0) return;
            if (FHaveHeader) ++FRows;
            FRowLine = ++FLine;
            return;
        }
        FAfterCr = c == CSV_CR;
        if (FHaveHeader) DataRow();
        else Header();
        FCells.clear();
        if (c >= 0) ++FLine;
        FRowLine = FLine;
    } catch (...) {
        FFailure = std::current_exception();
    }
}

void TCsvRows::Header() {
    const std::string at = "Line " + std::to_string(FRowLine) + " of " + FName + ": ";
    for (std::size_t i = 0; i < FCells.size(); ++i) {
        const std::string& name = FCells[i];
        const std::string column = "column " + std::to_string(i + 1);
        if (name.empty())
            return Fail(at + "the header's " + column + " has no name; " + FKind + " takes " + Join(FKnown));
        // The kind's spelling is stored rather than the file's, because TFieldBinder compares
        // field names exactly.
        const std::string* known = nullptr;
        for (const std::string& k : FKnown)
            if (g_ascii_strcasecmp(k.c_str(), name.c_str()) == 0) known = &k;
        if (!known)
            return Fail(at + "unknown column " + Quoted(name) + " (" + column + "); " + FKind + " takes " +
                        Join(FKnown));
        // FHeader gains one name per column, so j + 1 is the number of the earlier column.
        for (std::size_t j = 0; j < FHeader.size(); ++j)
            if (FHeader[j] == *known)
                return Fail(at + "columns " + std::to_string(j + 1) + " and " + std::to_string(i + 1) +
                            " both name " + *known);
        FHeader.push_back(*known);
    }
    FHaveHeader = true;
}

void TCsvRows::DataRow() {
    ++FRows;
    TBatchRow row;
    row.Number = FRows;
    // An empty cell is left out rather than passed on as an empty value, so a value given for that
    // field on the command line stays in force.
    for (std::size_t i = 0; i < FCells.size(); ++i)
        if (!FCells[i].empty()) row.Cells.emplace_back(FHeader[i], std::move(FCells[i]));
    // The row was numbered above, so a skipped one still leaves a gap in the numbers.
    if (row.Cells.empty()) return;
    // Each row makes at least one label: a file with more rows than a report
    // holds labels is refused here, before their labels are made.
    if (++FValueRows > TfrxReport::kMaxPages)
        return Fail("Row " + std::to_string(FRows) + " of " + FName + ": " + TooManyLabels());
    FReady.push_back(std::move(row));
}

} // namespace qm
