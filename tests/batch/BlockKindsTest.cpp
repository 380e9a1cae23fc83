// The block-strip kinds of quillmark-batch: the A4 pages as JSON and as a PDF
// read back with poppler's tools, the dialogs' checks (exit 2 with their
// message) and the tie cable's First Tie, which no record keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "support/PdfInfo.h"

namespace {

using namespace batchtest;

// Values keep their JSON spelling: a text still has its quotes and a number its four decimals. The
// geometry checks compare these strings as they are, so a change in the last decimal already
// counts as a difference.
struct TJsonCell {
    std::map<std::string, std::string> F;   // field -> value as written ("389.2916", "\"TIE\"", "true")
};
struct TJsonPage {
    std::map<std::string, std::string> F;   // paperWidth, margins.left, ...
    // Cells stand at their index in the JSON, which lets the tests address a cell by its number.
    std::vector<TJsonCell> Cells;
};

// The pages of a --json run, read through python3's parser.
std::vector<TJsonPage> Pages(const std::string& json) {
    std::vector<TJsonPage> pages;
    for (const std::string& leaf : FlattenJson(json)) {
        // The first "=" ends the path, as paths hold none, so a text with an "=" in it stays whole
        // in the value.
        const std::size_t eq = leaf.find('=');
        std::string path = leaf.substr(0, eq);
        const std::string value = leaf.substr(eq + 1);
        std::size_t page = 0, cell = 0;
        if (std::sscanf(path.c_str(), "pages[%zu]", &page) != 1) continue;
        // Pages and cells grow on demand, so the leaves need not come in index order. An index
        // that was passed over would stay an empty entry, and F.at() on it throws.
        if (pages.size() <= page) pages.resize(page + 1);
        // The + 2 steps over the bracket and the dot: "pages[1].cells[4].text" becomes
        // "cells[4].text", and the same cut further down leaves "text".
        path = path.substr(path.find(']') + 2);
        if (std::sscanf(path.c_str(), "cells[%zu]", &cell) == 1) {
            auto& cells = pages[page].Cells;
            if (cells.size() <= cell) cells.resize(cell + 1);
            cells[cell].F[path.substr(path.find(']') + 2)] = value;
        } else {
            pages[page].F[path] = value;
        }
    }
    return pages;
}

// Gives a text the spelling that JSON values have in TJsonCell. Nothing is escaped, so s must hold
// no quote or backslash.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The texts that are whole numbers, as read: on a strip page, the positions.
std::vector<long long> Numbers(const std::vector<std::string>& texts) {
    // Only digits and minus signs pass, so "17" counts while "1/1" and "2A4S6" do not. The sort
    // makes the result independent of the order in which the cells or pdftotext deliver the texts,
    // so an expected list has to be ascending too.
    std::vector<long long> v;
    for (const std::string& t : texts)
        if (!t.empty() && t.find_first_not_of("-0123456789") == std::string::npos) v.push_back(std::stoll(t));
    std::sort(v.begin(), v.end());
    return v;
}
// Both ends are included: Range(1, 230) has 230 values. If from is greater than to, the result is
// empty.
std::vector<long long> Range(long long from, long long to) {
    std::vector<long long> v;
    for (long long i = from; i <= to; ++i) v.push_back(i);
    return v;
}
// Joins two lists and sorts again to match what Numbers() returns. Page 2 holds 231 to 400
// followed by 1 to 60; merely joined, that list would start at 231 and could not equal a sorted
// one.
std::vector<long long> operator+(std::vector<long long> a, const std::vector<long long>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
}

// 400 ports on Krone blocks: 40 RXI strips then 40 TXO strips on four pages.
// Page 1: the RXI heading and 23 strips; page 2: 17 RXI strips, the TXO
// heading and 6 TXO strips; page 3: 24; page 4: 10.
const std::vector<std::string> kFourPages = {"general-2mbps", "SysName=hzl+001 (hit 7025)", "SysPos=2a4s6",
                                             "TotalPorts=400"};
// A strip has ten positions, and TXO starts again at 1. Page 1 ends at 23 x 10 = 230. Page 2 takes
// the other 17 x 10 up to 400, then 6 x 10 = 60. Page 3 goes 24 x 10 further, to 300, and page 4
// has the last 100.
const std::vector<std::vector<long long>> kFourPagesPositions = {
    Range(1, 230), Range(231, 400) + Range(1, 60), Range(61, 300), Range(301, 400)};

// The list is taken by value, so shared ones such as kFourPages stay unchanged. The additions go
// to the end, which matters where a test is about the order of the arguments.
std::vector<std::string> With(std::vector<std::string> base, std::initializer_list<std::string> more) {
    base.insert(base.end(), more);
    return base;
}

TEST(BlockKinds, JsonPagesAreA4WithTheStripGeometry) {
    const TResult r = Batch(With(kFourPages, {"--json"}));
    ASSERT_EQ(r.Code, 0) << r.Err;
    const std::vector<TJsonPage> pages = Pages(r.Out);
    // The loop below indexes cellCounts and kFourPagesPositions by page, so a fifth page would
    // read past their ends; a wrong count has to end the test here.
    ASSERT_EQ(pages.size(), 4u);
    // A strip is 24 cells: four in its top row, then ten circuits and ten positions. A heading is
    // one cell more. Pages 1 and 2 therefore both hold 553 cells, page 3 holds 576 and page 4
    // holds 240.
    const std::size_t cellCounts[] = {1 + 23 * 24, 17 * 24 + 1 + 6 * 24, 24 * 24, 10 * 24};
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        const TJsonPage& page = pages[p];
        EXPECT_EQ(page.F.at("orientation"), "\"portrait\"");
        EXPECT_EQ(page.F.at("paperWidth") + " x " + page.F.at("paperHeight"), "210.0000 x 297.0000");
        for (const char* m : {"margins.left", "margins.right", "margins.top", "margins.bottom"})
            EXPECT_EQ(page.F.at(m), "10.0000") << m;
        EXPECT_EQ(page.Cells.size(), cellCounts[p]);
        // Strip cells are framed and in regular type. The headings are bold and have no frame, so
        // the filter leaves them out.
        std::vector<std::string> stripTexts;
        for (std::size_t i = 0; i < page.Cells.size(); ++i)
            if (page.Cells[i].F.at("bold") == "false" && page.Cells[i].F.at("frame") == "true") {
                // The JSON quotes have to go, or Numbers() would turn down every text.
                const std::string& t = page.Cells[i].F.at("text");
                stripTexts.push_back(t.substr(1, t.size() - 2));
            }
        // The strips' only whole-number texts are their positions.
        EXPECT_EQ(Numbers(stripTexts), kFourPagesPositions[p]);
    }

    // The first heading and the first strip, cell by cell.
    auto cell = [&](std::size_t p, std::size_t i) {
        // One line per cell makes a failure readable at once. The at() calls throw on a missing
        // cell or field, so a gap cannot pass as an empty value.
        const auto& f = pages[p].Cells.at(i).F;
        return f.at("left") + " " + f.at("top") + " " + f.at("width") + " " + f.at("height") + " " + f.at("text") +
               " " + f.at("fontSize") + (f.at("bold") == "true" ? " bold" : "") + " " + f.at("hAlign") + " " +
               f.at("vAlign") + " gap " + f.at("gapX") + (f.at("frame") == "true" ? " framed" : "");
    };
    // A millimetre is about 3.7795 units, so the heading's 37.7953 is 10 mm. Its width matches the
    // ten columns of 38.9291 (10.3 mm) below it.
    EXPECT_EQ(cell(0, 0), "0.0000 0.0000 389.2916 37.7953 \"RXI T&P Labels\" 10.0000 bold \"left\" \"center\" gap 1.0000");
    // The top row shares the ten columns as 1 + 4 + 4 + 1, since 155.7165 is four times 38.9291.
    // Name and position appear in capitals although they were entered in lower case. Each row
    // starts 3.66 mm (13.8331) below the one before: 37.7953, 51.6284, 65.4614.
    const char* const first[] = {
        "0.0000 37.7953 38.9291 13.8331 \"RXI\" 8.0000 \"center\" \"center\" gap 1.0000 framed",
        "38.9291 37.7953 155.7165 13.8331 \"HZL+001 (HIT 7025)\" 8.0000 \"center\" \"center\" gap 1.0000 framed",
        "194.6457 37.7953 155.7165 13.8331 \"2A4S6\" 8.0000 \"center\" \"center\" gap 1.0000 framed",
        "350.3622 37.7953 38.9291 13.8331 \"\" 8.0000 \"center\" \"center\" gap 1.0000 framed",
        "0.0000 51.6284 38.9291 13.8331 \"1/1\" 8.0000 \"center\" \"center\" gap 1.0000 framed",
        "38.9291 51.6284 38.9291 13.8331 \"1/2\" 8.0000 \"center\" \"center\" gap 1.0000 framed",
    };
    for (std::size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(cell(0, i + 1), first[i]);
    // The positions begin after the heading, the four cells of the top row and the ten circuits: 1
    // + 4 + 10 = 15. Cell 24 ends the strip with position 10.
    EXPECT_EQ(cell(0, 1 + 14), "0.0000 65.4614 38.9291 13.8331 \"1\" 8.0000 \"center\" \"center\" gap 1.0000 framed");
    EXPECT_EQ(cell(0, 1 + 23), "350.3622 65.4614 38.9291 13.8331 \"10\" 8.0000 \"center\" \"center\" gap 1.0000 framed");
    // The TXO heading low on page 2, after 17 strips, and the last strip of
    // page 2 starting at 251.56 mm.
    EXPECT_EQ(cell(1, 17 * 24), "0.0000 705.4866 389.2916 37.7953 \"TXO T&P Labels\" 10.0000 bold \"left\" \"center\" gap 1.0000");
    // Strips follow each other without a gap, 3 x 3.66 = 10.98 mm each. Seventeen make 186.66 mm,
    // the heading adds 10 and five more strips 54.9, which gives 251.56. The last cell is in the
    // third row, two rows (7.32 mm) lower.
    EXPECT_EQ(pages[1].Cells.back().F.at("top"), "978.4441");   // (251.56 + 7.32) mm
}

// The same job as a PDF, read back page by page as a user's tools see it:
// A4 pages, each strip's texts on its own page, "&" printed as it stands,
// both faces embedded.
TEST(BlockKinds, PdfPagesHoldEachStripsTextsOnItsPage) {
    TTempDir dir;
    const std::string pdf = (dir.Path() / "strips.pdf").string();
    const TResult r = Batch(With(kFourPages, {"--pdf", pdf}));
    ASSERT_EQ(r.Code, 0) << r.Err;
    const qm::test::TPdfInfo info = qm::test::PdfInfo(pdf);
    ASSERT_EQ(info.Pages, 4);
    // A4 is 595.28 x 841.89 points. Rounding to hundredths of a point avoids comparing raw
    // floating-point values.
    for (const auto& s : info.Sizes) EXPECT_EQ(std::make_pair(std::round(s.W * 100), std::round(s.H * 100)),
                                                std::make_pair(59528.0, 84189.0));
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE("page " + std::to_string(p));
        const std::string text =
            qm::test::RunCommand("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + pdf + "' -");
        // Split at white space, each position is a word of its own, so the list expected of the
        // JSON serves for the PDF as well.
        std::vector<std::string> words;
        std::istringstream in(text);
        for (std::string w; in >> w;) words.push_back(w);
        EXPECT_EQ(Numbers(words), kFourPagesPositions[p - 1]);
        auto count = [&](const std::string& w) { return std::count(words.begin(), words.end(), w); };
        // Page 2 is where RXI ends and TXO begins, so both flags are true there.
        const bool rxi = p <= 2, txo = p >= 2;
        EXPECT_EQ(count("T&P"), (p == 1) + (p == 2)) << text.substr(0, 200);
        EXPECT_EQ(text.find("RXI T&P Labels") != std::string::npos, p == 1);
        EXPECT_EQ(text.find("TXO T&P Labels") != std::string::npos, p == 2);
        // Every strip's heading row: the system's name and position.
        const long strips[] = {23, 23, 24, 10};
        // Each strip prints the position once in its top row, so the count of this word is the
        // count of strips; page 2 has 17 + 6 = 23.
        EXPECT_EQ(count("2A4S6"), strips[p - 1]);
        EXPECT_EQ(count("RXI") > 0, rxi);
        EXPECT_EQ(count("TXO") > 0, txo);
    }
    // Circuits of the last TXO strip: 25/9 .. 25/16 on page 4.
    const std::string last = qm::test::RunCommand("pdftotext -f 4 -l 4 '" + pdf + "' -");
    for (const char* c : {"25/9", "25/16"}) EXPECT_NE(last.find(c), std::string::npos) << c;
    const std::string fonts = qm::test::RunCommand("pdffonts '" + pdf + "'");
    EXPECT_NE(fonts.find("NimbusSans-Regular"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("NimbusSans-Bold"), std::string::npos) << fonts;
}

TEST(BlockKinds, PngPagesAreA4At300Dpi) {
    TTempDir dir;
    const TResult r = Batch({"martis-subs", "Node=N", "MdfPos=M", "--png", dir.Path().string()});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const std::string png = ReadAll(dir.Path() / "label-0001.png");
    // A PNG has its width and height in bytes 16 to 23, after 8 bytes of signature, 4 of chunk
    // length and 4 of chunk type. A shorter file must stop the test before be32 reads past its
    // end.
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](std::size_t at) {
        // Where char is signed, a byte above 127 is negative, and without the cast its sign bits
        // would spill into the higher bytes. 2480 is 0x09B0, and 0xB0 is such a byte.
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // 210 mm / 25.4 x 300 = 2480.3 and 297 mm / 25.4 x 300 = 3507.9, each rounded to whole pixels.
    EXPECT_EQ(be32(16), 2480);   // IHDR width
    EXPECT_EQ(be32(20), 3508);   // IHDR height
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "label-0002.png"));
}

TEST(BlockKinds, FirstTieIsTheDialogsEntryStartingAtOne) {
    const std::vector<std::string> cable = {"tie-cable", "--json", "RackA=2a4", "RackB=3b1", "CableName=tc-01",
                                            "NumTies=2"};
    std::vector<std::string> plain = Texts(Batch(cable));
    // The next check takes the range up to begin() + 7, which has to exist.
    ASSERT_GT(plain.size(), 7u);
    // Side A carries the rack at the other end, 3B1. With no FirstTie given, the count starts at
    // 1.
    EXPECT_EQ(std::vector<std::string>(plain.begin(), plain.begin() + 7),
              (std::vector<std::string>{Quoted("Side A Labels"), Quoted("TIE"), Quoted("TC-01"), Quoted("3B1"),
                                        Quoted("TIE"), Quoted("1"), Quoted("2")}));
    // Given before or after the record's fields, it numbers both sides.
    for (const auto& args : {With(cable, {"FirstTie=2147483647"}),
                             With({"tie-cable", "FirstTie=2147483647"}, {"--json", "RackA=2a4", "RackB=3b1",
                                                                         "CableName=tc-01", "NumTies=2"})}) {
        const TResult r = Batch(args);
        ASSERT_EQ(r.Code, 0) << r.Err;
        const auto texts = Texts(r);
        // The start is the largest signed 32-bit value, so 2147483648 for the second tie shows
        // that the count goes on without wrapping. Each number is there twice, once per side,
        // while each rack is there once, on the opposite side.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), Quoted("2147483647")), 2);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), Quoted("2147483648")), 2);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), Quoted("3B1")), 1);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), Quoted("2A4")), 1);
    }
}

TEST(BlockKinds, ListFieldsTakeTheItemTextOrItsIndex) {
    const std::vector<std::string> job = {"general-2mbps", "--json", "SysName=S", "SysPos=P", "TotalPorts=5"};
    // Items are indexed from 0 in the order the help lists them: Krone, Krone (NC), Quante, Quante
    // (NC). Index 3 is therefore the last, and equal output shows that both spellings pick the
    // same item.
    const TResult byText = Batch(With(job, {"BlockType=Quante (NC)", "PortsCountFrom=0"}));
    const TResult byIndex = Batch(With(job, {"BlockType=3", "PortsCountFrom=0"}));
    ASSERT_EQ(byText.Code, 0) << byText.Err;
    EXPECT_EQ(byText.Out, byIndex.Out);
    const auto texts = Texts(byText);
    EXPECT_EQ(texts.front(), Quoted("RXI/TXO T&P Labels"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), Quoted("1/0")), 2);   // on both halves
    // Five ports counted from 0 end long before 15.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), Quoted("1/15")), 0);
}

TEST(BlockKinds, RefusalsAndErrors) {
    // Exit code 2 stands for entries that a dialog's check refuses, 1 for arguments that cannot be
    // taken at all, such as an unknown field, a value that is no number or an item not in the
    // list. The limit is tried one above, 100001 against 100000. The largest 32-bit value meets
    // the same limit message, not the one for an invalid integer.
    struct {
        const char* Name;
        std::vector<std::string> Args;
        int Code;
        const char* Err;
    } const cases[] = {
        {"GeneralNeedsTheSystemName", {"general-2mbps", "--json", "SysPos=P"}, 2, "System Name needs a value"},
        {"GeneralTooManyPorts", {"general-2mbps", "--json", "SysName=S", "SysPos=P", "TotalPorts=100001"}, 2,
         "Number of ports cannot be more than 100000"},
        {"TieCableNeedsTies", {"tie-cable", "--json", "RackA=A", "RackB=B", "CableName=C", "NumTies=0"}, 2,
         "Number of ties cannot be 0"},
        {"TieCableTooManyTies", {"tie-cable", "--json", "RackA=A", "RackB=B", "CableName=C", "NumTies=2147483647"}, 2,
         "Number of ties cannot be more than 100000"},
        {"TieCableNeedsTheCableName", {"tie-cable", "--json", "RackA=A", "RackB=B"}, 2, "Cable name needs a value"},
        {"FirstTieNotANumber", {"tie-cable", "--json", "RackA=A", "RackB=B", "CableName=C", "FirstTie=x"}, 1,
         "\"x\" is an invalid integer"},
        {"UnknownFieldListsFirstTie", {"tie-cable", "--json", "Ties=2"}, 1, "PosB, BlockType, FirstTie"},
        {"FirstTieIsNotAMartisField", {"martis-subs", "--json", "Node=N", "MdfPos=M", "FirstTie=2"}, 1,
         "Unknown field \"FirstTie\""},
        {"MartisNeedsTheMdfPosition", {"martis-subs", "--json", "Node=N"}, 2, "MDF position needs a value"},
        {"MartisTooManyTies", {"martis-subs", "--json", "Node=N", "MdfPos=M", "NumTies=100001"}, 2,
         "Number of ties cannot be more than 100000"},
        {"MartisNoSuchBlockType", {"martis-subs", "--json", "Node=N", "MdfPos=M", "BlockType=2"}, 1,
         "BlockType takes one of the items"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TResult r = Batch(c.Args);
        EXPECT_EQ(r.Code, c.Code) << r.Err;
        EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
        // A refused job leaves stdout empty, so a caller never gets the start of a JSON document.
        EXPECT_EQ(r.Out, "");
    }
}

TEST(BlockKinds, HelpSaysStripsComeAsA4Pages) {
    const TResult r = Batch({"--help"});
    ASSERT_EQ(r.Code, 0);
    EXPECT_NE(r.Out.find("A4 portrait pages\n(PNG at 300 dpi: 2480 x 3508 px)"), std::string::npos) << r.Out;
    // The line breaks around each piece tie it to whole lines of the help, so the column where a
    // description starts is checked too.
    for (const char* k : {"\ngeneral-2mbps:\n", "\ntie-cable:\n", "\nmartis-subs:\n", "\n  FirstTie=...        whole number\n",
                          "\n  BlockType=...       \"Krone\"|\"Krone (NC)\"|\"Quante\"|\"Quante (NC)\" or its index\n"})
        EXPECT_NE(r.Out.find(k), std::string::npos) << k;
}

} // namespace
