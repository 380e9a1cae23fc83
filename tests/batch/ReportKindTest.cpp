// quillmark-batch report FILE: a report that any kind wrote with --json goes
// to every output as the kind itself would have sent it. The kinds and
// their fields are read from --help, so that every kind is covered.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "support/PdfInfo.h"

namespace {

// The report file keeps millimetres to four decimals: a page size comes
// back within 0.0003 pt (0.1 micrometre).
constexpr double kPtEps = 1e-3;

using namespace batchtest;

struct TKind {
    std::string Name;
    std::vector<std::string> Args;   // a job it takes: every field, or a TEXT for kinds without fields
};

// Every kind listed by --help, with a value for each of its fields that
// the field's description allows.
std::vector<TKind> KindsFromHelp() {
    const TResult help = Batch({"--help"});
    EXPECT_EQ(help.Code, 0);
    std::istringstream lines(help.Out.substr(help.Out.find("\nKinds")));
    const std::regex kind("([a-z0-9-]+):"), field("  ([A-Za-z_][A-Za-z0-9_]*)=\\.\\.\\.  +(.*)");
    std::vector<TKind> kinds;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, kind)) {
            kinds.push_back({m[1], {}});
        } else if (!kinds.empty() && std::regex_match(line, m, field)) {
            const std::string type = m[2];
            const std::string value = type.starts_with("whole number")     ? "2"
                                      : type.starts_with("decimal number") ? "1.5"
                                      : type.starts_with("true|false")     ? "true"
                                      : type.starts_with("\"")             ? "0"   // the first item of a list
                                                                           : "A1";
            kinds.back().Args.push_back(std::string(m[1]) + "=" + value);
        }
    }
    for (TKind& k : kinds)
        if (k.Args.empty()) k.Args = {"--", "RACK A01"};
    return kinds;
}

TResult RunKind(const TKind& kind, const std::vector<std::string>& output) {
    std::vector<std::string> args = {kind.Name, "--yes"};
    args.insert(args.end(), output.begin(), output.end());
    args.insert(args.end(), kind.Args.begin(), kind.Args.end());
    return Batch(args);
}

TEST(BatchReport, AReportOfEveryKindGoesToEveryOutputAsTheKindSentIt) {
    const std::vector<TKind> kinds = KindsFromHelp();
    ASSERT_GE(kinds.size(), 10u);
    TTempDir dir;
    int covered = 0;
    for (const TKind& kind : kinds) {
        if (kind.Name == "report") continue;
        SCOPED_TRACE(kind.Name);
        const TResult json = RunKind(kind, {"--json"});
        ASSERT_EQ(json.Code, 0) << json.Err;
        const std::string file = (dir.Path() / (kind.Name + ".qmreport")).string();
        std::ofstream(file, std::ios::binary) << json.Out;

        // The same document again, byte for byte, from the file and from stdin.
        const TResult again = Batch({"report", file, "--json"});
        ASSERT_EQ(again.Code, 0) << again.Err;
        EXPECT_EQ(again.Out, json.Out);
        EXPECT_EQ(Batch({"report", "-", "--json"}, json.Out).Out, json.Out);

        // The same PDF pages and texts.
        const std::string direct = (dir.Path() / (kind.Name + "-direct.pdf")).string();
        const std::string saved = (dir.Path() / (kind.Name + "-saved.pdf")).string();
        ASSERT_EQ(RunKind(kind, {"--pdf", direct}).Code, 0);
        const TResult pdf = Batch({"report", file, "--pdf", saved});
        ASSERT_EQ(pdf.Code, 0) << pdf.Err;
        const auto a = qm::test::PdfInfo(direct), b = qm::test::PdfInfo(saved);
        EXPECT_EQ(a.Pages, b.Pages);
        ASSERT_EQ(a.Sizes.size(), b.Sizes.size());
        for (std::size_t i = 0; i < a.Sizes.size(); ++i) {
            EXPECT_NEAR(a.Sizes[i].W, b.Sizes[i].W, kPtEps) << "page " << i + 1;
            EXPECT_NEAR(a.Sizes[i].H, b.Sizes[i].H, kPtEps) << "page " << i + 1;
        }
        EXPECT_EQ(qm::test::RunCommand("pdftotext -layout '" + saved + "' -"),
                  qm::test::RunCommand("pdftotext -layout '" + direct + "' -"));

        // One PNG per page.
        const fs::path png = dir.Path() / (kind.Name + "-png");
        ASSERT_EQ(Batch({"report", file, "--png", png.string()}).Code, 0);
        EXPECT_EQ(std::distance(fs::directory_iterator(png), fs::directory_iterator()), b.Pages);
        ++covered;
    }
    EXPECT_EQ(covered + 1, static_cast<int>(kinds.size())) << "report itself is one of the kinds";
}

TEST(BatchReport, WhatCannotBeReadIsAnErrorNamingTheFile) {
    TTempDir dir;
    const std::string good = (dir.Path() / "good.qmreport").string();
    ASSERT_EQ(Batch({"simple", "--json", "RACK A01"}).Code, 0);
    std::ofstream(good, std::ios::binary) << Batch({"simple", "--json", "RACK A01"}).Out;
    const std::string cut = (dir.Path() / "cut.qmreport").string();
    std::ofstream(cut, std::ios::binary) << ReadAll(good).substr(0, 100);
    const std::string missing = (dir.Path() / "missing.qmreport").string();
    // A file name may hold a line break: it is a name, not a label's text.
    const std::string broken = (dir.Path() / "two\nlines.qmreport").string();
    std::ofstream(broken, std::ios::binary) << ReadAll(good);
    const TResult opened = Batch({"report", broken, "--json"});
    EXPECT_EQ(opened.Code, 0) << opened.Err;
    EXPECT_EQ(opened.Out, ReadAll(good));
    const std::string brokenMissing = (dir.Path() / "no\nsuch.qmreport").string();
    // A page too large for PNG: the folder made for the files goes again.
    const std::string wide = (dir.Path() / "wide.qmreport").string();
    {
        std::string doc = ReadAll(good);
        const std::size_t at = doc.find("\"paperWidth\":") + 13;
        std::ofstream(wide, std::ios::binary) << doc.substr(0, at) + "5000.0000" + doc.substr(doc.find(',', at));
    }

    struct TCase {
        std::vector<std::string> Args;
        std::string In;
        std::string Err;
    };
    const TCase cases[] = {
        {{"report", cut, "--json"}, "", "quillmark-batch: Cannot open \"" + cut +
                                            "\": the file ends before the report does; it may be truncated.\n"},
        {{"report", missing, "--pdf", (dir.Path() / "x.pdf").string()}, "",
         "quillmark-batch: Cannot open \"" + missing + "\": No such file or directory\n"},
        {{"report", "-", "--json"}, "PATCH 1\nPATCH 2\n",
         "quillmark-batch: Cannot open \"-\": it is not a Quillmark report.\n"},
        {{"report", "--json"}, "", "quillmark-batch: report needs the report file (or - for stdin)\n"},
        {{"report", good, good, "--json"}, "",
         "quillmark-batch: report takes one report file, not \"" + good + "\" as well\n"},
        {{"report", "Shelf=1", "--json"}, "",
         "quillmark-batch: report takes no fields (\"Shelf=...\"); put a file name that contains '=' after --\n"},
        {{"report", "--size", "9mm", good, "--json"}, "",
         "quillmark-batch: --size is for simple labels; a saved report keeps its own sizes\n"},
        {{"report", brokenMissing, "--json"}, "",
         "quillmark-batch: Cannot open \"" + (dir.Path() / "no\\nsuch.qmreport").string() +
             "\": No such file or directory\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args[1]);
        const TResult r = Batch(c.Args, c.In);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "x.pdf"));
    // A 5,000 mm label, the longest a report holds, is drawn in bands: it
    // exports to PNG like any other, into a folder made for it.
    const TResult r = Batch({"report", wide, "--png", (dir.Path() / "new" / "png").string()});
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(fs::exists(dir.Path() / "new" / "png" / "label-0001.png"));
}

} // namespace
