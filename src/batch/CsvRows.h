// The rows of a CSV file for quillmark-batch --csv, read with libcsv.
//
// The file is RFC 4180: cells separated by commas; a cell holding a comma, a
// quote or a line break is quoted, a quote in it doubled; rows end at CR LF,
// LF or CR; a UTF-8 byte-order mark at the start is skipped. Cells are taken
// as they stand, spaces included. The first row that is not blank is the
// header: it names the columns, each a name the kind takes (matched without
// regard to case), none twice. Each later row is a data row, counted from 1
// (a blank line or a row of empty cells counts, so the numbers are those of
// a spreadsheet's rows less the header); it is handed out with the cells
// that hold a value, and not at all when none does.
//
// The file is read in pieces of 64 KiB as rows are asked for. It is refused,
// naming the line or the row and column, for a malformed quote, a row with
// more cells than the header, a cell that is not UTF-8 text or holds a NUL
// byte, a cell longer than kMaxTextBytes (at most a piece past it is ever held) and
// more rows with values than a report holds labels.
#pragma once

#include <csv.h>

#include <cstddef>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "batch/BatchKinds.h"

namespace qm {

class TCsvRows : public TBatchRows {
public:
    // Opens path ("-": stdin) and reads up to the header row, which it
    // checks against columns, the names kind takes.
    TCsvRows(const std::string& path, const std::vector<std::string>& columns, const std::string& kind);
    ~TCsvRows();
    TCsvRows(const TCsvRows&) = delete;
    TCsvRows& operator=(const TCsvRows&) = delete;

    bool Next(TBatchRow& row) override;
    // Whether no row with a value follows (reads on to the next one).
    bool AtEnd();
    // Whether the file had a header row (it is not empty or blank).
    bool HasHeader() const { return FHaveHeader; }
    // The file as messages name it: its quoted path, or stdin.
    const std::string& Name() const { return FName; }

private:
    static void OnCell(void* data, std::size_t size, void* self);
    static void OnRowEnd(int c, void* self);
    void Cell(const char* data, std::size_t size);
    void RowEnd(int c);
    void Header();
    void DataRow();
    // Reads and parses the next piece of the file (or ends it).
    void ReadPiece();
    void Parse(const char* data, std::size_t size);
    // Keeps the first failure met inside libcsv's callbacks, which must not
    // throw; it is thrown once libcsv has returned.
    void Fail(const std::string& message);
    // "Row 3, column 2 (StacB), line 4 of FILE", or in the header "Line 1,
    // column 2 of FILE".
    std::string Where(std::size_t column, std::size_t line) const;

    std::string FName;         // in messages: the quoted path, or stdin
    std::string FKind;
    std::vector<std::string> FKnown;
    int FFd = -1;
    bool FOwnFd = false;
    csv_parser FParser{};
    std::string FPiece;        // the piece being parsed
    bool FStarted = false, FEnded = false;

    std::vector<std::string> FHeader;     // the column names, as the kind spells them
    bool FHaveHeader = false;
    std::vector<std::string> FCells;      // the row being read
    std::size_t FLine = 1;                // the line being read
    std::size_t FRowLine = 1;             // the line the row being read starts on
    std::size_t FRows = 0;                // data rows complete
    std::size_t FValueRows = 0;           // of them, those with a value
    bool FAfterCr = false;                // the last row ended at a CR
    std::deque<TBatchRow> FReady;
    std::exception_ptr FFailure;
};

} // namespace qm
