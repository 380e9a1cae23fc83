// quillmark-batch writing to targets that are no plain files: devices in a
// mount namespace of the test's own (tests/fixtures/private-devices.sh), a
// full disk, stdout. Links, FIFOs, odd modes and long names are in
// tests/core/test_report_export.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "batch/BatchRun.h"

namespace {

using namespace batchtest;

const std::string kDevices = std::string(QM_FIXTURES) + "/private-devices.sh";

// Runs a shell script in a private mount namespace where dir is a 256 KiB
// tmpfs with the devices null and full; the script gets the batch tool as
// $1 and the folder as $2, and its stderr goes to its stdout.
TResult InPrivateMounts(const fs::path& dir, const std::string& script) {
    return Spawn({kDevices, dir.string(), "256k", "sh", "-c", "exec 2>&1\n" + script, "sh", QM_BATCH_EXE, dir.string()});
}

TEST(ExportTargets, DevicesAreWrittenInPlaceAndAFullDiskKeepsTheOldFiles) {
    TTempDir probeDir;
    const TResult probe = Spawn({kDevices, probeDir.Path().string(), "64k", "true"});
    if (probe.Code != 0)
        GTEST_SKIP() << "cannot make a private mount namespace with device nodes here (needs root: unshare -m, "
                        "mount, mknod): "
                     << probe.Err;

    // A job of 200 labels: about 1.5 MB of PNG files, 150 KB of PDF.
    const std::string labels = "$(seq -f 'CBG-KBTX-OFSO-%04g' 200)";
    struct TCase {
        const char* What;
        std::string Script;
        std::string Out;   // exact; "<dir>" stands for the folder
    } cases[] = {
        {"a null device takes the PDF and stays a device",
         R"("$1" simple --pdf "$2/null" A; echo "rc=$?"; stat -c '%F %a %t,%T' "$2/null"; ls -A "$2")",
         "rc=0\ncharacter special file 666 1,3\nfull\nnull\n"},
        {"a full device says so",
         R"("$1" simple --pdf "$2/full" A; echo "rc=$?"; stat -c '%F' "$2/full")",
         "quillmark-batch: Cannot write \"<dir>/full\": No space left on device\nrc=1\ncharacter special file\n"},
        {"a terminal is refused",
         R"(mknod "$2/tty" c 5 0; script -qec "'$1' simple --pdf '$2/tty' A" /dev/null | tr -d '\r'
            stat -c '%F' "$2/tty")",
         "quillmark-batch: Cannot write \"<dir>/tty\": it is a terminal.\ncharacter special file\n"},
        {"a link to a device writes the device",
         R"(ln -s full "$2/labels.pdf"; "$1" simple --pdf "$2/labels.pdf" A; echo "rc=$?"; readlink "$2/labels.pdf")",
         "quillmark-batch: Cannot write \"<dir>/labels.pdf\": No space left on device\nrc=1\nfull\n"},
        {"a PDF on a full disk leaves the old one",
         R"(echo old > "$2/labels.pdf"; cat /dev/zero > "$2/filler" 2>/dev/null || true
            "$1" simple --pdf "$2/labels.pdf" )" + labels + R"(; echo "rc=$?"; cat "$2/labels.pdf"; ls -A "$2")",
         "quillmark-batch: Cannot write \"<dir>/labels.pdf\": No space left on device\nrc=1\nold\n"
         "filler\nfull\nlabels.pdf\nnull\n"},
        {"PNG files on a full disk: none of the job's, the old ones as they were",
         R"(mkdir "$2/out"; echo old1 > "$2/out/label-0001.png"; echo old5 > "$2/out/label-0005.png"
            echo mine > "$2/out/notes.txt"
            msg=$("$1" simple --png "$2/out" )" + labels + R"( 2>&1); rc=$?
            echo "$msg" | sed 's/label-[0-9]*\.png/label-N.png/'; echo "rc=$rc"
            ls -A "$2/out"; cat "$2/out/label-0001.png" "$2/out/label-0005.png")",
         "quillmark-batch: Cannot write \"<dir>/out/label-N.png\": No space left on device\nrc=1\n"
         "label-0001.png\nlabel-0005.png\nnotes.txt\nold1\nold5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir dir;
        const TResult r = InPrivateMounts(dir.Path(), c.Script);
        std::string want = c.Out;
        for (std::size_t at; (at = want.find("<dir>")) != std::string::npos;) want.replace(at, 5, dir.Path().string());
        EXPECT_EQ(r.Out, want) << r.Err;
        EXPECT_TRUE(fs::is_empty(dir.Path())) << "the tmpfs was the namespace's own";
    }
}

TEST(ExportTargets, StdoutTakesThePdf) {
    // stdout is a regular file here, as with "> labels.pdf". The link stands
    // for /dev/stdout, which a faulty build would replace for the whole machine.
    TTempDir d;
    const fs::path link = d.Path() / "stdout";
    fs::create_symlink("/proc/self/fd/1", link);
    for (const std::string& target : {std::string("-"), link.string()}) {
        SCOPED_TRACE(target);
        const TResult r = Batch({"simple", "--pdf", target, "A", "B"});
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_TRUE(r.Out.starts_with("%PDF-") && r.Out.ends_with("%%EOF\n")) << r.Out.substr(0, 16);
        EXPECT_EQ(r.Err, "");
        EXPECT_TRUE(fs::is_symlink(link));
    }
    // Never binary data to a terminal.
    const TResult t = Spawn({"script", "-qec", std::string(QM_BATCH_EXE) + " simple --pdf - A", "/dev/null"});
    EXPECT_EQ(t.Code, 1) << t.Out;
    EXPECT_NE(t.Out.find("quillmark-batch: a PDF is not written to a terminal"), std::string::npos) << t.Out;
    EXPECT_EQ(t.Out.find("%PDF"), std::string::npos);
}

// Files of which the user may write none, or which another user owns. As
// user nobody, in a folder of nobody's own: a read-only PDF or PNG, one of
// root's; each is refused as cp or the shell's > refuse it, and stays as
// it was. As root over nobody's file: replaced, and still nobody's.
TEST(ExportTargets, AFileTheUserMayNotWriteIsRefusedAndAnothersStaysTheirs) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
    TTempDir d;
    fs::permissions(d.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const fs::path theirs = d.Path() / "nobody";
    fs::create_directory(theirs);
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    ASSERT_EQ(chown(theirs.c_str(), nobody, nogroup), 0);
    auto file = [&](const fs::path& p, uid_t uid, gid_t gid, mode_t mode) {
        std::ofstream(p) << "the earlier file";
        ASSERT_EQ(chown(p.c_str(), uid, gid), 0);
        ASSERT_EQ(chmod(p.c_str(), mode), 0);
    };
    auto asNobody = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "env",
                                   "XDG_CACHE_HOME=" + (theirs / ".cache").string(), QM_BATCH_EXE});
        return Spawn(args);
    };
    struct stat st;

    const fs::path readOnly = theirs / "p.pdf", roots = theirs / "r.pdf";
    file(readOnly, nobody, nogroup, 0444);
    file(roots, 0, 0, 0644);
    fs::create_directory(theirs / "png");
    ASSERT_EQ(chown((theirs / "png").c_str(), nobody, nogroup), 0);
    const fs::path png = theirs / "png" / "label-0001.png";
    file(png, nobody, nogroup, 0444);
    struct TCase { fs::path Target; std::vector<std::string> Output; } cases[] = {
        {readOnly, {"--pdf", readOnly.string()}},
        {roots, {"--pdf", roots.string()}},
        {png, {"--png", (theirs / "png").string()}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target.string());
        std::vector<std::string> args = {"simple", "A"};
        args.insert(args.end(), c.Output.begin(), c.Output.end());
        const TResult r = asNobody(args);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Err, "quillmark-batch: Cannot write \"" + c.Target.string() + "\": Permission denied\n");
        EXPECT_EQ(ReadAll(c.Target), "the earlier file");
    }
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(theirs / "png"), {}), std::vector<fs::path>{png});

    const fs::path others = theirs / "q.pdf";
    file(others, nobody, nogroup, 0640);
    const TResult r = Batch({"simple", "A", "--pdf", others.string()});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(ReadAll(others).starts_with("%PDF-"));
    ASSERT_EQ(stat(others.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_gid, nogroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

} // namespace
