// The codes the code tests print and read back: per symbology and tape,
// realistic data, the longest data that fits the tape at one dot a module,
// and data with letters beyond ASCII. Each case is one simple label; where
// the code's data is not the label's text it comes from the CSV Code column.
#pragma once

#include <string>
#include <vector>

namespace qm::test {

struct TCodeCase {
    std::string Code;        // --code
    int TapeMm;
    std::string Text;        // the label's text
    std::string Data;        // the code's data (empty: the text)
    int ModuleDots;          // the module the code must print with
    std::string Decoder;     // "zbarimg", "dmtxread" or "zxing" (Code 128 beyond ASCII)

    const std::string& CodeData() const { return Data.empty() ? Text : Data; }
    std::string Size() const { return std::to_string(TapeMm) + "mm"; }
};

// head, then fill repeated, cut to n bytes.
inline std::string Repeated(const std::string& head, const std::string& fill, std::size_t n) {
    std::string s = head;
    while (s.size() < n) s += fill;
    return s.substr(0, n);
}

inline const std::string kCableId = "CBG-KBTX OFSO 0001 (24)";
inline const std::string kPortId = "2A4S1C201P3S1F2P1";
inline const std::string kRecordUrl = "https://inventory.example.net/cables/CBG-KBTX-OFSO-0001?p=24";   // 60 characters
inline const std::string kNordic = "Kabel Ø12 Å";

inline std::string LongUrl(std::size_t n) { return Repeated("https://inventory.example.net/cables/", "CBG-KBTX-OFSO-0001-24/", n); }
inline std::string LongPorts(std::size_t n) { return Repeated("", kPortId, n); }

// The longest data of these kinds that fit: one byte more is refused (the
// fitting test checks that too).
inline std::vector<TCodeCase> CodeCases() {
    return {
        {"code128", 9, kCableId, "", 2, "zbarimg"},
        {"code128", 9, kPortId, "", 2, "zbarimg"},
        {"code128", 9, "LONGEST", Repeated(kCableId + " ", kCableId + " ", 60), 2, "zbarimg"},
        {"code128", 9, kNordic, "", 2, "zxing"},
        {"code128", 12, kCableId, "", 2, "zbarimg"},
        {"code128", 12, kPortId, "", 2, "zbarimg"},
        {"code128", 12, "LONGEST", Repeated(kCableId + " ", kCableId + " ", 60), 2, "zbarimg"},
        {"code128", 12, kNordic, "", 2, "zxing"},
        {"qr", 9, kCableId, "", 2, "zbarimg"},
        {"qr", 9, kCableId, kRecordUrl, 1, "zbarimg"},
        {"qr", 9, "LONGEST", LongUrl(203), 1, "zbarimg"},
        {"qr", 9, kNordic, "", 2, "zbarimg"},
        {"qr", 12, kCableId, "", 2, "zbarimg"},
        {"qr", 12, kCableId, kRecordUrl, 2, "zbarimg"},
        {"qr", 12, "LONGEST", LongUrl(463), 1, "zbarimg"},
        {"qr", 12, kNordic, "", 3, "zbarimg"},
        {"datamatrix", 9, kPortId, "", 4, "dmtxread"},
        {"datamatrix", 9, kCableId, "", 2, "dmtxread"},
        {"datamatrix", 9, "LONGEST", LongPorts(259), 1, "dmtxread"},
        {"datamatrix", 9, kNordic, "", 3, "dmtxread"},
        {"datamatrix", 12, kPortId, "", 5, "dmtxread"},
        {"datamatrix", 12, kCableId, "", 3, "dmtxread"},
        {"datamatrix", 12, "LONGEST", LongPorts(418), 1, "dmtxread"},
        {"datamatrix", 12, kNordic, "", 4, "dmtxread"},
    };
}

// The CSV of some cases: a Text and a Code column.
inline std::string CodeCasesCsv(const std::vector<TCodeCase>& cases) {
    std::string csv = "Text,Code\n";
    for (const TCodeCase& c : cases) csv += c.Text + "," + c.Data + "\n";
    return csv;
}

} // namespace qm::test
