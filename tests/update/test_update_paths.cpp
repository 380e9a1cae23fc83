// Where the update puts things, which names and addresses it takes, the
// texts it shows and the script it writes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/HttpsRig.h"
#include "update/HttpTransfer.h"
#include "update/UpdatePaths.h"

namespace qm::update {
namespace {

// An empty variable counts as one that is not set, and the search moves on to the next. The result
// ends in exactly one slash, whether or not the variable had one, so callers can append a file
// name directly.
TEST(UpdatePaths, TempFolderIsTempThenTmpThenTmpdirElseSlashTmp) {
    struct Case {
        std::map<std::string, std::string> Env;
        const char* Want;
    };
    const Case cases[] = {
        {{}, "/tmp/"},
        {{{"TEMP", "/t1"}, {"TMP", "/t2"}, {"TMPDIR", "/t3"}}, "/t1/"},
        {{{"TMP", "/t2"}, {"TMPDIR", "/t3/"}}, "/t2/"},
        {{{"TEMP", ""}, {"TMP", "/t2/"}}, "/t2/"},
        {{{"TEMP", ""}, {"TMP", ""}, {"TMPDIR", "/t3"}}, "/t3/"},
        {{{"TEMP", ""}, {"TMP", ""}, {"TMPDIR", ""}}, "/tmp/"},
        {{{"TMPDIR", "relative"}}, "relative/"},
    };
    for (const Case& c : cases) {
        // The lookup is passed in, so the test needs no changes to the real environment. The
        // pointers it returns belong to the case's map, which outlives the call.
        const std::string got = TempFolder([&](const char* name) -> const char* {
            const auto it = c.Env.find(name);
            return it == c.Env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(got, c.Want);
    }
}

TEST(UpdatePaths, ServerAddressIsHttpsAndAHostWithAnOptionalPort) {
    // These hold the edges of what is allowed: ports 1 and 65535, IPv6 addresses in brackets, and
    // host names with capitals, digits and inner hyphens.
    for (const char* good : {"https://update.example.org", "https://127.0.0.1:8443", "https://localhost:1",
                             "https://[::1]", "https://[::1]:65535", "https://A-b.C9.example"})
        EXPECT_TRUE(IsServerAddress(good)) << good;
    // The scheme must be in small letters, and nothing may follow the host and port, not even a
    // single slash. Ports 0 and 65536 lie just outside the range, and "000443" shows that leading
    // zeros are refused as well.
    for (const char* bad : {"http://update.example.org", "HTTPS://x", "https://", "https://x/", "https://x/WebUpdates",
                            "https://u@x", "https://u:p@x", "https://x:0", "https://x:65536", "https://x:", "https://x:8a",
                            "https://x:000443", "https://-x", "https://x-", "https://a..b", "https://.x", "https://x.",
                            "https://x?y", "https://x#y", "https://x y", "https://[::1", "https://[zz::1]", "https://[]",
                            "https://[::1]x", "ftp://x", "x", "", "https://x\n"})
        EXPECT_FALSE(IsServerAddress(bad)) << bad;
}

TEST(UpdatePaths, RemoteFileNameMustBeAPlainNameOfOurOwn) {
    // Shell characters are fine in a name because the script quotes it. The length limit is 255
    // bytes. The update script's own name is reserved only in its exact spelling, so "UPDATE.SH"
    // and "update.sh.7z" pass.
    for (const std::string& good : std::vector<std::string>{"quillmark-1.0.5.7z", "a", "..a", "a b'c$(x)", "update.sh.7z", "UPDATE.SH",
                                   std::string(255, 'x'), std::string("\xc3\xa9t\xc3\xa9.7z")})
        EXPECT_TRUE(IsUsableRemoteFileName(good)) << good;
    // An archive called update.sh would collide with the script, which lies in the same folder.
    // The explicit length 3 is needed to get the zero byte into the string, as a plain literal
    // would end at it.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", "/a", "a/", "update.sh", std::string(256, 'x'), "a\nb",
                                  "a\rb", "a\tb", "a\x7f", std::string("a\0b", 3), "\x1b[31m"})
        EXPECT_FALSE(IsUsableRemoteFileName(bad)) << bad;
}

// Encoding works byte by byte with capital hex digits. A percent sign in the name becomes %25, so
// the server decodes it back to the same name.
TEST(UpdatePaths, NamesArePercentEncodedAsOnePathSegment) {
    EXPECT_EQ(PercentEncodePathSegment("quillmark-1.0.5_x~.7z"), "quillmark-1.0.5_x~.7z");
    EXPECT_EQ(PercentEncodePathSegment("a b"), "a%20b");
    EXPECT_EQ(PercentEncodePathSegment("a?b#c%d"), "a%3Fb%23c%25d");
    // These characters are legal in a path segment and are left as they are.
    EXPECT_EQ(PercentEncodePathSegment("!$&'()*+,;=:@"), "!$&'()*+,;=:@");
    EXPECT_EQ(PercentEncodePathSegment("\"<>\\^`{|}"), "%22%3C%3E%5C%5E%60%7B%7C%7D");
    EXPECT_EQ(PercentEncodePathSegment("\xc3\xa9"), "%C3%A9");
}

TEST(UpdatePaths, EachPathIsOneShellWordWhateverItHolds) {
    test::TTempDir dir;
    for (const std::string& path : std::vector<std::string>{"/opt/q/quillmark", "/a b/c", "/it's/here", "/$(touch pwned)/`x`/\"q\"",
                                   "/''/'", "/new\nline", "/semi;colon&|>*?~"}) {
        // bash reads the word back to exactly the path, and runs nothing in it
        const std::string out = dir / "out";
        // The path is an argument and not the format, so percent signs in it would mean nothing to
        // printf. No line feed is added either, which lets the output be compared with the path
        // exactly.
        const std::string script = "printf %s " + ShellQuote(path) + " >" + test::Sq(out);
        test::WriteAll(dir / "s.sh", script);
        // Changing to the test folder first decides where a command hidden in a path would leave
        // its file, and that is where the check below looks.
        ASSERT_EQ(test::Shell("cd " + test::Sq(dir.Str()) + " && /bin/bash s.sh"), 0) << script;
        EXPECT_EQ(test::ReadAll(out), path);
        EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    }
    // A single quote cannot stand inside single quotes, so the word is closed, a backslashed quote
    // is added and the word is opened again.
    EXPECT_EQ(ShellQuote("/it's"), "'/it'\\''s'");
}

// Major, minor and build take no part in the decision. Each of the first three checks sets the
// other numbers against the revision, so a comparison that used them would give the wrong answer.
TEST(UpdatePaths, NewerIsAHigherRevisionAlone) {
    TVersRec own;
    own.Major = 1, own.Minor = 2, own.Revision = 5, own.Build = 9;
    const auto remote = [](int major, int minor, int revision, int build) {
        TVersRec v;
        v.Major = major, v.Minor = minor, v.Revision = revision, v.Build = build;
        return v;
    };
    EXPECT_FALSE(IsNewerRelease(own, remote(9, 9, 5, 99)));   // equal revision, all else higher
    EXPECT_FALSE(IsNewerRelease(own, remote(2, 0, 4, 0)));
    EXPECT_TRUE(IsNewerRelease(own, remote(0, 0, 6, 0)));     // one higher, all else lower
    EXPECT_TRUE(IsNewerRelease(TVersRec{}, remote(0, 0, 1, 0)));
    EXPECT_FALSE(IsNewerRelease(TVersRec{}, remote(0, 0, -1, 0)));
}

TEST(UpdatePaths, TextsShownToTheUser) {
    // The remote build is 45 but appears in none of the expected texts: versions are shown as
    // major, minor and revision.
    TVersRec own, remote;
    own.Major = 1, own.Minor = 0, own.Revision = 1;
    remote.Major = 1, remote.Minor = 2, remote.Revision = 3, remote.Build = 45;
    EXPECT_EQ(NewVersionMessage(own, remote),
              "New version found.\r\nYour version = 1.0.1\r\nNew version = 1.2.3\r\n\r\n"
              "New version will be downloaded, setup\r\nand will restarted when done");
    // Both checksums are shown as given, so a difference in case alone remains visible.
    EXPECT_EQ(ChecksumMismatchMessage("AB", "ab"), "ABORT: Checksums do not match\r\n  Remote = AB\r\n  Local  = ab");
    EXPECT_EQ(NotWritableMessage(remote, "/usr/bin/"),
              "A newer version (1.2.3) exists, but this copy cannot replace itself: its folder \"/usr/bin/\" is not "
              "writable.\r\nUpdate it through the system's package manager.");
    EXPECT_EQ(ProgressCaption(4200, 10000), "Download @ 42% (4200 of 10000 bytes)");
    // 10001 of 10000 is 100.01 percent and is cut down to 100. The next line shows that the
    // percentage is not capped when more arrives than was announced.
    EXPECT_EQ(ProgressCaption(10001, 10000), "Download @ 100% (10001 of 10000 bytes)");
    EXPECT_EQ(ProgressCaption(15000, 10000), "Download @ 150% (15000 of 10000 bytes)");
    // A length of 0 stands for an unknown one, so the caption falls back to the bytes received.
    EXPECT_EQ(ProgressCaption(4200, 0), "Downloaded 4200 bytes");
    EXPECT_EQ(ProgressCaption(5000000000LL, 0), "Downloaded 5000000000 bytes");
}

// With a known length the step is the percentage rounded down, so 4299 of 10000 gives 42. With
// length 0 it counts full blocks of 65536 bytes: 65535 gives 0, 65536 gives 1, and 5000000000
// gives 76293 with a remainder.
TEST(UpdatePaths, ProgressStepIsThePercentageOrTheWhole64KiBReceived) {
    const struct {
        long long Done, Length, Step;
    } cases[] = {
        {0, 10000, 0},        {99, 10000, 0},   {100, 10000, 1}, {4299, 10000, 42}, {10000, 10000, 100},
        {15000, 10000, 150},  {0, 0, 0},        {65535, 0, 0},   {65536, 0, 1},     {5000000000LL, 0, 76293},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressStep(c.Done, c.Length), c.Step) << c.Done << " of " << c.Length;
}

// Anything that is not a whole number from 1 to 2147483647 comes back as 0, the same value that
// ProgressStep and ProgressCaption take as an unknown length. Blanks around the digits and a plus
// sign are accepted.
TEST(UpdatePaths, ContentLengthIsAPositiveSigned32BitDecimal) {
    const std::pair<const char*, long long> cases[] = {
        {"10000", 10000}, {"  10000", 10000}, {" 10000 ", 10000}, {"2147483647", 2147483647}, {"0", 0}, {"-5", 0},
        {"2147483648", 0}, {"99999999999", 0}, {"abc", 0}, {"12abc", 0}, {"", 0}, {"+7", 7},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(ContentLengthValue(text), want) << '"' << text << '"';
}

TEST(UpdatePaths, InstallPathsBesideTheProgram) {
    const TInstallPaths p = TInstallPaths::For("/opt/my q/quillmark");
    // The program folder keeps its trailing slash while the update folder has none, so code that
    // joins names to them has to treat the two differently.
    EXPECT_EQ(p.ProgramFolder, "/opt/my q/");
    EXPECT_EQ(p.UpdateFolder, "/opt/my q/update");
    EXPECT_EQ(p.OldProgram, "/opt/my q/update/quillmark.old");
}

TEST(UpdatePaths, ScriptStartsWithItsFiveLinesAndQuotesEveryPath) {
    const TInstallPaths p = TInstallPaths::For("/opt/it's/quillmark");
    const std::string s = UpdateScriptText(p, "/opt/it's/update/q $(x) 1.7z", "/opt/it's/quillmark", "ab12");
    const std::string head = "#!/bin/bash\n# Script to update Quillmark\necho \"Wait 2s....\"\nsleep 2s\necho \"Lets go ...\"\n";
    ASSERT_EQ(s.substr(0, head.size()), head);
    // the installer does the install and says what came of it; then the program starts
    EXPECT_EQ(s.substr(head.size()), "'/opt/it'\\''s/quillmark' --install-update '/opt/it'\\''s/quillmark' "
                                     "'/opt/it'\\''s/update/q $(x) 1.7z' 'ab12'\n'/opt/it'\\''s/quillmark'\n");
}

} // namespace
} // namespace qm::update
