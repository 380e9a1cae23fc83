// quillmark-batch's progress line: shown on stderr when it is a terminal
// (here a pseudo-terminal of python3's pty module) once the job has run for a
// second, or from the start with --progress; wiped at the end; never when
// stderr is a file. No case here depends on how fast the job runs.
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

// Runs the tool with stderr on a pseudo-terminal and stdin a pipe that gives
// two lines and then stays open, so that the job cannot end by itself. A
// second, plain "simple --json" is started just after it the same way: once
// that one's terminal shows the line (it has run for a second, and so has
// the job under test) and the job under test shows its own (unless it was
// told never to), or after a generous guard, both stdins are closed and the
// jobs end. Returns what reached the first job's terminal.
TResult WithStdinHeldOpen(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"timeout", "-s", "KILL", "240", "python3", "-c",
        "import os, pty, select, subprocess, sys, time\n"
        "def start(cmd):\n"
        "    master, slave = pty.openpty()\n"
        "    p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=slave)\n"
        "    os.close(slave)\n"
        "    p.stdin.write(b'RACK A01\\nRACK A02\\n')\n"
        "    p.stdin.flush()\n"
        "    return p, master\n"
        "def drain(master):\n"
        "    seen = b''\n"
        "    while True:\n"
        "        try:\n"
        "            data = os.read(master, 65536)\n"
        "        except OSError:\n"
        "            return seen\n"
        "        if not data:\n"
        "            return seen\n"
        "        seen += data\n"
        "job, out = start(sys.argv[1:])\n"
        "ref, refout = start([sys.argv[1], 'simple', '--json'])\n"
        "seen, refseen = b'', b''\n"
        "guard = time.monotonic() + 180\n"
        "own = '--no-progress' not in sys.argv\n"
        "while (b' labels built' not in refseen or (own and b' labels built' not in seen)) and time.monotonic() < guard:\n"
        "    for fd in select.select([out, refout], [], [], 1)[0]:\n"
        "        data = os.read(fd, 65536)\n"
        "        if fd == out: seen += data\n"
        "        else: refseen += data\n"
        "job.stdin.close()\n"
        "ref.stdin.close()\n"
        "seen += drain(out)\n"
        "drain(refout)\n"
        "ref.wait()\n"
        "sys.stdout.buffer.write(seen)\n"
        "sys.exit(job.wait())\n",
        QM_BATCH_EXE};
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

TEST(ProgressLine, AskedForItCountsTheJobOnATerminalAndWipesTheLine) {
    TTempDir d;
    const fs::path in = d.Path() / "in.txt", pdf = d.Path() / "labels.pdf";
    {
        std::ofstream f(in);
        for (int i = 1; i <= 300; ++i) f << "CBG-KBTX OFSO " << i << " (24)\n";
    }
    const TResult r = OnTerminal({"simple", "--progress", "--pdf", pdf.string()}, in);
    ASSERT_EQ(r.Code, 0) << r.Out;
    // Drawn at the start, and with the counts the job ended with before it is wiped.
    EXPECT_NE(r.Out.find("\r0 labels built"), std::string::npos) << r.Out.substr(0, 200);
    EXPECT_NE(r.Out.find("300 labels built, 300 of 300 pages written"), std::string::npos) << r.Out.substr(0, 400);
    EXPECT_EQ(r.Out.find('\n'), std::string::npos) << "one line only";
    EXPECT_EQ(Shown(r.Out), "") << "the line is wiped at the end";

    // The same job with stderr in a file shows nothing, even when asked.
    const TResult quiet = SpawnFrom({QM_BATCH_EXE, "simple", "--progress", "--pdf", pdf.string()}, in);
    ASSERT_EQ(quiet.Code, 0);
    EXPECT_EQ(quiet.Err, "");
}

TEST(ProgressLine, AJobStillRunningAfterASecondShowsTheLineUnasked) {
    const TResult r = WithStdinHeldOpen({"simple", "--json"});
    ASSERT_EQ(r.Code, 0) << r.Out;
    EXPECT_NE(r.Out.find(" labels built"), std::string::npos) << r.Out.substr(0, 200);
    EXPECT_NE(r.Out.find("2 labels built, "), std::string::npos) << r.Out.substr(0, 400);
    EXPECT_EQ(Shown(r.Out), "") << "the line is wiped at the end";

    // --no-progress: the same job never shows it.
    const TResult none = WithStdinHeldOpen({"simple", "--no-progress", "--json"});
    ASSERT_EQ(none.Code, 0) << none.Out;
    EXPECT_EQ(none.Out, "");
}

TEST(ProgressLine, MessagesNeverRunIntoTheLine) {
    // A question for every row, while the line counts the labels.
    TTempDir d;
    const fs::path in = d.Path() / "rows.csv";
    std::string want;
    {
        std::ofstream f(in);
        f << "StacA,StacB,RemStac,Distance\n";
        for (int i = 1; i <= 200; ++i) {
            f << "A" << i << ",B,C,0\n";
            want += "row " + std::to_string(i) + ": Confirm: Distance is 0\nIs this correct? [Yes (--yes)]\n";
        }
    }
    const TResult r = OnTerminal({"3m-drawer", "--progress", "--json", "--yes", "--csv", in.string()}, "/dev/null");
    ASSERT_EQ(r.Code, 0) << r.Out.substr(0, 300);
    EXPECT_NE(r.Out.find(" labels built"), std::string::npos);
    EXPECT_EQ(Shown(r.Out), want);
}

TEST(ProgressLine, WithoutTheLineMessagesStandAlone) {
    TTempDir d;
    const fs::path in = d.Path() / "rows.csv";
    std::ofstream(in) << "StacA,StacB,RemStac,Distance\nA,B,C,0\n";
    const TResult r = OnTerminal({"3m-drawer", "--no-progress", "--json", "--yes", "--csv", "-"}, in);
    ASSERT_EQ(r.Code, 0) << r.Out;
    // The pseudo-terminal turns each line feed into CR LF.
    EXPECT_EQ(r.Out, "row 1: Confirm: Distance is 0\r\nIs this correct? [Yes (--yes)]\r\n");
}

} // namespace
