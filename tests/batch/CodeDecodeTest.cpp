// Codes on simple labels, read back from the PDF that quillmark-batch
// writes, rendered at 300 dpi by pdftoppm, by decoders written elsewhere.
// (tests/print reads the same codes from the P-touch raster.)
#include "BatchRun.h"
#include "support/CodeCases.h"
#include "support/CodeDecode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace batchtest;
using namespace qm::test;

namespace {

// The cases in groups of one code and one tape: one CSV job each.
std::map<std::pair<std::string, int>, std::vector<TCodeCase>> Groups() {
    std::map<std::pair<std::string, int>, std::vector<TCodeCase>> groups;
    for (const TCodeCase& c : CodeCases()) groups[{c.Code, c.TapeMm}].push_back(c);
    return groups;
}

TEST(CodeDecode, EveryCodeReadsBackExactlyFromThePdfAt300Dpi) {
    for (const auto& [key, cases] : Groups()) {
        SCOPED_TRACE(key.first + " " + std::to_string(key.second) + "mm");
        TTempDir dir;
        std::ofstream(dir / "labels.csv", std::ios::binary) << CodeCasesCsv(cases);
        const TResult r = Batch({"simple", "--csv", dir / "labels.csv", "--code", key.first, "--size",
                                 cases[0].Size(), "--pdf", dir / "labels.pdf"});
        ASSERT_EQ(r.Code, 0) << r.Err;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const TCodeCase& c = cases[i];
            SCOPED_TRACE(c.CodeData().substr(0, 40));
            // A Data Matrix module of one printer dot is 1.67 pixels at 300
            // dpi, which dmtxread cannot sample; such a code is read at 600.
            const int dpi = c.Code == "datamatrix" && c.ModuleDots == 1 ? 600 : 300;
            const std::string page = std::to_string(i + 1), stem = dir / ("page" + page);
            int status = -1;
            RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f " + page + " -l " + page +
                           " -singlefile -png '" + dir / "labels.pdf" + "' '" + stem + "' 2>&1",
                       &status);
            ASSERT_EQ(status, 0);
            AddWhiteBorder(stem + ".png", stem + "-border.png", dpi / 5);
            EXPECT_EQ(DecodeCode(c.Decoder, c.Code, stem + "-border.png"), c.CodeData());
        }
    }
}

// Bad input on the command line: refused with what is wrong, nothing written.
TEST(CodeDecode, CodesThatCannotBePrintedAreRefusedBeforeAnythingIsWritten) {
    TTempDir dir;
    std::ofstream(dir / "codes.csv", std::ios::binary) << "Text,Code\nODF 3,\nODF 4,https://example.net/x\n";
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        int Code;
        std::string Err;
    };
    const TCase cases[] = {
        {"UnknownCode", {"simple", "--code", "ean13", "ODF 3"}, 1,
         "quillmark-batch: --code takes code128, qr or datamatrix, not \"ean13\"\n"},
        {"BeyondLatin1", {"simple", "--code", "code128", "ODF 3", "Ω 12"}, 2,
         "Label 2 (\"Ω 12\"): Code 128 cannot encode \"Ω 12\": invalid character in input data "
         "(ISO/IEC 8859-1 only).\n"},
        {"CodeColumnWithoutCode", {"simple", "--csv", dir / "codes.csv"}, 1,
         "quillmark-batch: row 2: a Code column needs --code to say which code to print\n"},
        {"CodeForAnotherKind", {"ifc", "--code", "qr", "Cable=1"}, 1, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--pdf", dir / "out.pdf"});
        const TResult r = Batch(args);
        EXPECT_EQ(r.Code, c.Code) << r.Err;
        if (!c.Err.empty()) EXPECT_EQ(r.Err, c.Err);
        else EXPECT_NE(r.Err.find("--code is for simple labels"), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(dir / "out.pdf"));
    }
}

} // namespace
