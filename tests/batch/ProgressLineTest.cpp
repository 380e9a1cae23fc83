// quillmark-batch's progress line: shown on stderr when it is a terminal
// (here a pseudo-terminal of python3's pty module) and the job takes more
// than a second, wiped at the end; never when stderr is a file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "batch/BatchRun.h"

namespace {

using namespace batchtest;

// Runs the tool with stdin from a file, stdout to /dev/null and stderr on a
// pseudo-terminal; returns what reached the terminal and the exit status.
TResult OnTerminal(const std::vector<std::string>& args, const fs::path& in) {
    std::vector<std::string> argv = {"timeout", "-s", "KILL", "120", "python3", "-c",
        "import os, pty, subprocess, sys\n"
        "master, slave = pty.openpty()\n"
        "p = subprocess.Popen(sys.argv[2:], stdin=open(sys.argv[1], 'rb'), stdout=subprocess.DEVNULL, stderr=slave)\n"
        "os.close(slave)\n"
        "seen = b''\n"
        "while True:\n"
        "    try:\n"
        "        data = os.read(master, 65536)\n"
        "    except OSError:\n"
        "        break\n"
        "    if not data:\n"
        "        break\n"
        "    seen += data\n"
        "sys.stdout.buffer.write(seen)\n"
        "sys.exit(p.wait())\n",
        in.string(), QM_BATCH_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv);
}

// What a terminal shows at the end, its lines' trailing blanks left out:
// each carriage return starts the line over, what is written after it
// covering what was there.
std::string Shown(const std::string& bytes) {
    std::string screen, line;
    std::size_t col = 0;
    auto trimmed = [&line] { return line.substr(0, line.find_last_not_of(' ') + 1); };
    for (char c : bytes) {
        if (c == '\r') { col = 0; continue; }
        if (c == '\n') { screen += trimmed() + "\n"; line.clear(); col = 0; continue; }
        if (col < line.size()) line[col] = c;
        else line += c;
        ++col;
    }
    return screen + trimmed();
}

TEST(ProgressLine, ALongJobCountsOnATerminalAndWipesTheLine) {
    TTempDir d;
    const fs::path in = d.Path() / "in.txt", pdf = d.Path() / "labels.pdf";
    {
        std::ofstream f(in);
        for (int i = 1; i <= 50000; ++i) f << "CBG-KBTX OFSO " << i << " (24)\n";
    }
    const TResult r = OnTerminal({"simple", "--pdf", pdf.string()}, in);
    ASSERT_EQ(r.Code, 0) << r.Out;
    EXPECT_NE(r.Out.find(" labels built"), std::string::npos) << r.Out.substr(0, 200);
    EXPECT_NE(r.Out.find("50000 labels built, "), std::string::npos) << r.Out.substr(0, 200);
    EXPECT_NE(r.Out.find(" of 50000 pages written"), std::string::npos) << r.Out.substr(0, 200);
    EXPECT_EQ(r.Out.find('\n'), std::string::npos) << "one line only";
    EXPECT_EQ(Shown(r.Out), "") << "the line is wiped at the end";

    // The same job with stderr in a file shows nothing.
    const TResult quiet = SpawnFrom({QM_BATCH_EXE, "simple", "--pdf", pdf.string()}, in);
    ASSERT_EQ(quiet.Code, 0);
    EXPECT_EQ(quiet.Err, "");
}

TEST(ProgressLine, MessagesNeverRunIntoTheLine) {
    // A question for every row, while the line counts the labels.
    TTempDir d;
    const fs::path in = d.Path() / "rows.csv";
    std::string want;
    {
        std::ofstream f(in);
        f << "StacA,StacB,RemStac,Distance\n";
        for (int i = 1; i <= 20000; ++i) {
            f << "A" << i << ",B,C,0\n";
            want += "row " + std::to_string(i) + ": Confirm: Distance is 0\nIs this correct? [Yes (--yes)]\n";
        }
    }
    const TResult r = OnTerminal({"3m-drawer", "--json", "--yes", "--csv", in.string()}, "/dev/null");
    ASSERT_EQ(r.Code, 0) << r.Out.substr(0, 300);
    EXPECT_NE(r.Out.find(" labels built"), std::string::npos) << "the job was too short to show the line";
    EXPECT_EQ(Shown(r.Out), want);
}

TEST(ProgressLine, AShortJobShowsNothingAndMessagesStandAlone) {
    TTempDir d;
    const fs::path in = d.Path() / "rows.csv";
    std::ofstream(in) << "StacA,StacB,RemStac,Distance\nA,B,C,0\n";
    const TResult r = OnTerminal({"3m-drawer", "--json", "--yes", "--csv", "-"}, in);
    ASSERT_EQ(r.Code, 0) << r.Out;
    // The pseudo-terminal turns each line feed into CR LF.
    EXPECT_EQ(r.Out, "row 1: Confirm: Distance is 0\r\nIs this correct? [Yes (--yes)]\r\n");
}

} // namespace
