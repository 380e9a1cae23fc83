// What quillmark-batch makes of texts that do not fit: an IFC cable label
// shrinks its text to one line and says so in the JSON; a label too long for
// any tape printer is refused with its length before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/BatchRun.h"

namespace {

using namespace batchtest;

// "text=fontSize" for every cell of a --json run.
std::vector<std::string> SizedTexts(const TResult& r) {
    std::vector<std::string> leaves = FlattenJson(r.Out), out;
    std::string text;
    for (const std::string& leaf : leaves) {
        const std::size_t eq = leaf.find('=');
        const std::string path = leaf.substr(0, eq), value = leaf.substr(eq + 1);
        if (path.size() > 5 && path.compare(path.size() - 5, 5, ".text") == 0) text = value;
        if (path.size() > 9 && path.compare(path.size() - 9, 9, ".fontSize") == 0) out.push_back(text + "=" + value);
    }
    return out;
}

TEST(LabelSize, IfcCableNumberTooWideForItsCellIsPrintedSmallerOnOneLine) {
    const TResult r = Batch({"ifc", "--json", "TFNo=12345", "RackA=2A4", "RackB=1B6"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    const std::vector<std::string> sizes = SizedTexts(r);
    ASSERT_EQ(sizes.size(), 4u + 2 * 4) << r.Out;
    // The two cable labels: "TF 12345" at 14.5 pt (16 pt is 90.9 units in a cell of 84.9).
    EXPECT_EQ(sizes[4], "\"TF 12345\"=14.5000") << r.Out;
    EXPECT_EQ(sizes[8], "\"TF 12345\"=14.5000") << r.Out;
    EXPECT_EQ(sizes[6], "\"2A4S1P1-48\"=9.0000");
}

TEST(LabelSize, ALabelOverFiveMetresIsRefusedWithItsLength) {
    const std::string huge(60000, 'M');   // 60,000 capitals at 16 pt: about 280 m
    TTempDir d;
    const fs::path pdf = d.Path() / "labels.pdf";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"simple", "--pdf", pdf.string()}, std::vector<std::string>{"simple", "--json"}}) {
        SCOPED_TRACE(args[1]);
        const TResult r = Batch(args, "FIRST LABEL\n" + huge + "\n");
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find("The label would be 2"), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find(" mm long; a label can be at most 5000 mm long."), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(pdf));
        EXPECT_EQ(r.Out, "");   // not even the first label's JSON
    }
}

} // namespace
