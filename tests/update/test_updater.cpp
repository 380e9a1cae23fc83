// The update command's routine against the loopback server: the check's
// result codes, the manifest file, the archive's download and verification,
// the update folder, the script file and how the script is started.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/HttpsRig.h"
#include "update/SigningKey.h"
#include "update/UpdateTestHost.h"
#include "update/Signature.h"
#include "update/Updater.h"

namespace qm::update {
namespace {

namespace fs = std::filesystem;

// The named fields are set one by one; the rest of the record, such as Checksum and FileSize,
// keeps its defaults until a manifest is read.
TVersRec Version(int major, int minor, int revision, int build = 0) {
    TVersRec v;
    v.Major = major, v.Minor = minor, v.Revision = revision, v.Build = build;
    return v;
}

// Fixture with a fresh server, folders and recording host for each test. The tests either take the
// updater through its steps (FetchVersionInfo, DownloadNewSetup, CreateUpdateScript,
// RunUpdateScript) or call CheckForUpdates for the whole command. What came of it is read from the
// host's records, the server's request list, the disk and UpdateState(), which is reached without
// the updater object.
class Updater : public testing::Test {
protected:
    test::THttpsRig rig;
    test::TTempDir temp{"qm-temp"};     // the user's temporary folder
    test::TTempDir program{"qm-prog"};  // the program folder
    test::TRecordingHost host;
    TUpdateSettings settings;
    // Revision 5 is the number the manifests are measured against: the tests publish 4 for older,
    // 5 for the same and 6 for newer.
    TVersRec own = Version(1, 0, 5);
    // The size is 14 + 100000 = 100014 bytes. Publish() puts that number into the manifest and the
    // caption test expects it, so the three have to change together.
    std::string archive = "archive bytes " + std::string(100000, 'z');
    std::string name = "quillmark-1.0.6.7z";

    // The updater takes its temporary folder from these variables. They belong to the process and
    // outlive a test, so they are set anew before each one; that also undoes what the previous
    // test did to TEMP or TMP.
    void SetUp() override {
        setenv("TEMP", temp.Str().c_str(), 1);
        unsetenv("TMP");
        unsetenv("TMPDIR");
        settings.Server = rig.Base();
        settings.CaFile = rig.CaFile;
        // The update folder is expected beside this file. The text "old program" is what later
        // tests look for to show that a failed update left the program alone.
        settings.ProgramFile = program / "quillmark";
        test::WriteAll(settings.ProgramFile, "old program");
    }
    std::string UpdateFolder() const { return program / "update"; }
    std::string ArchiveFile() const { return UpdateFolder() + "/" + name; }
    // The checksum is passed in apart from the archive, so a test can announce a wrong one while
    // the server still delivers the true bytes. Both paths use `name` as it is at the call, so a
    // test that wants another name has to set it first.
    void Publish(int revision, const std::string& checksum) {
        rig.Put(test::kManifestUrlPath, test::Manifest(revision, name, checksum, 1, 0, 0, 100014));
        rig.Put(test::ArchiveUrlPath(name), archive);
    }
    void Publish(int revision = 6) { Publish(revision, test::Sha256Hex(archive)); }
    // Requests for anything but the manifest.
    std::vector<std::string> OtherRequests() const {
        // Only an exact match with the manifest's request is dropped, so a request for the
        // signature beside it would be listed too.
        std::vector<std::string> out;
        for (const std::string& r : rig.Requests())
            if (r != std::string("good GET ") + test::kManifestUrlPath)
                out.push_back(r);
        return out;
    }
};

// Only the revision decides: against 1.0.5, a manifest for 9.9.5 counts as up to date and one for
// 0.0.6 as newer. A revision that is missing or not a usable number ends as up to date, not as an
// error.
TEST_F(Updater, CheckResultsAndWhatTheyLeave) {
    struct Case {
        const char* Name;
        std::string Manifest;  // "" : none on the server
        std::string Route;     // a behaviour for the manifest's path
        std::uint8_t Want;
        std::string Message;   // shown by the check itself ("" none)
    };
    const std::string url = rig.Url(test::kManifestUrlPath);
    // The limits are passed on purpose: 2147483648 is one more than a signed 32-bit number holds,
    // and 70000 semicolons exceed the 65536 bytes of 64 KiB. The manifest that is too large does
    // name revision 6, so reading just its beginning would wrongly report a newer version.
    const Case cases[] = {
        {"same revision, higher major and build", test::Manifest(5, name, "x", 9, 9, 99), "", kCheckUpToDate, ""},
        {"lower revision", test::Manifest(4, name, "x", 2), "", kCheckUpToDate, ""},
        {"one revision higher, all else lower", test::Manifest(6, name, "x", 0, 0, 0), "", kCheckNewer, ""},
        {"edited on Windows", "\xEF\xBB\xBF[VersInfo]\r\nRevision=5\r\n[Linux]\r\nFileName=q\r\n", "", kCheckUpToDate, ""},
        {"Windows, newer", "\xEF\xBB\xBF[VersInfo]\r\nRevision=6\r\n[Linux]\r\nFileName=q\r\n", "", kCheckNewer, ""},
        {"revision not a number", "[VersInfo]\nRevision=six\n", "", kCheckUpToDate, ""},
        {"revision beyond 32 bits", "[VersInfo]\nRevision=2147483648\n", "", kCheckUpToDate, ""},
        {"no revision", "[VersInfo]\nMajor=9\n", "", kCheckUpToDate, ""},
        {"not on the server", "", "", kCheckFetchFailed, "The server answered 404 Not Found for " + url},
        {"redirects are not followed", test::Manifest(6, name, "x"),
         R"({"kind": "redirect", "location": "/elsewhere"})", kCheckFetchFailed, "The server answered 302 Found for " + url},
        {"larger than 64 KiB", "[VersInfo]\nRevision=6\n" + std::string(70000, ';'), "", kCheckFetchFailed,
         "The version information from the server is larger than 64 KiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The server's folder is shared by the cases, so the previous manifest has to go, or "not
        // on the server" would find it.
        fs::remove(rig.Www + test::kManifestUrlPath);
        if (!c.Manifest.empty())
            rig.Put(test::kManifestUrlPath, c.Manifest);
        // The route is set in every case, with "{}" as the plain one, so a special behaviour does
        // not carry over to the next case.
        rig.Route(test::kManifestUrlPath, c.Route.empty() ? "{}" : c.Route);
        host.Messages.clear();
        TUpdater updater(host, settings, own);
        EXPECT_EQ(updater.FetchVersionInfo(), c.Want);
        EXPECT_EQ(host.Messages, c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
        // The path and the program's own version have to be in the shared state whatever the
        // result, a failed fetch included.
        EXPECT_EQ(UpdateState().LocalManifestPath, temp / "QuillmarkVersion.ini");
        EXPECT_EQ(UpdateState().OwnVersion.Revision, 5);
        if (c.Want == kCheckFetchFailed) {
            EXPECT_FALSE(fs::exists(UpdateState().LocalManifestPath));  // no partial file left
        } else {
            // The file is kept byte for byte, with byte order mark and CRLF line ends, even when
            // there is nothing newer.
            EXPECT_EQ(test::ReadAll(UpdateState().LocalManifestPath), c.Manifest);
            struct stat st {};
            // lstat looks at the name itself, so a link left at the path would show up here
            // instead of its target's mode.
            ASSERT_EQ(lstat(UpdateState().LocalManifestPath.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
        }
        // A title is recorded once an archive download begins, so an empty list shows that the
        // check by itself starts none.
        EXPECT_TRUE(host.Titles.empty());
    }
}

// The quotes around the file name are taken off and the blank inside stays. The size of 5000000000
// is above 4294967295, so it is kept whole only if no step on the way narrows it to 32 bits.
TEST_F(Updater, ManifestValuesAreKept) {
    rig.Put(test::kManifestUrlPath, "[VersInfo]\nMajor=2\nMinor=3\nRevision=7\nBuild=11\n[Linux]\n"
                                    "FileName=\"q 1.7z\"\nChecksum=abc\nFileSize=5000000000\n");
    TUpdater updater(host, settings, own);
    ASSERT_EQ(updater.FetchVersionInfo(), kCheckNewer);
    const TUpdateState& s = UpdateState();
    EXPECT_EQ(s.NewVersion.Major, 2);
    EXPECT_EQ(s.NewVersion.Minor, 3);
    EXPECT_EQ(s.NewVersion.Revision, 7);
    EXPECT_EQ(s.NewVersion.Build, 11);
    EXPECT_EQ(s.RemoteFileName, "q 1.7z");
    EXPECT_EQ(s.NewVersion.Checksum, "abc");
    EXPECT_EQ(s.NewVersion.FileSize, 5000000000LL);
}

// SetUp sets TEMP, so it has to be removed here for TMP to be used. The expected path also shows
// that the missing slash is put in between folder and file name.
TEST_F(Updater, TheTempFolderComesFromTheEnvironment) {
    Publish();
    unsetenv("TEMP");
    setenv("TMP", temp.Str().c_str(), 1);  // no trailing slash
    TUpdater updater(host, settings, own);
    EXPECT_EQ(updater.FetchVersionInfo(), kCheckNewer);
    EXPECT_EQ(UpdateState().LocalManifestPath, temp.Str() + "/QuillmarkVersion.ini");
    EXPECT_TRUE(fs::exists(UpdateState().LocalManifestPath));
}

// Writing through the link would show in two ways: a dangling link would make the victim file
// appear, and a link to a file would replace "precious".
TEST_F(Updater, WhatStandsAtTheManifestPathIsRemovedNeverWrittenThrough) {
    Publish();
    const std::string path = temp / "QuillmarkVersion.ini";
    const std::string victim = temp / "victim";
    // a dangling link, and a link to an existing file
    for (bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
        fs::remove(victim);
        if (!dangling)
            test::WriteAll(victim, "precious");
        // After the first round a regular file stands here, and create_symlink fails when the name
        // is taken.
        fs::remove(path);
        fs::create_symlink(victim, path);
        TUpdater updater(host, settings, own);
        EXPECT_EQ(updater.FetchVersionInfo(), kCheckNewer);
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_TRUE(fs::is_regular_file(path));
        if (dangling) {
            EXPECT_FALSE(fs::exists(victim));
        } else {
            EXPECT_EQ(test::ReadAll(victim), "precious");
        }
    }
    // something that cannot be removed: result 3, and nothing was asked of the server
    fs::remove(path);
    // A folder with something in it withstands a plain remove, which makes this the case where the
    // path cannot be cleared.
    fs::create_directories(path + "/inside");
    // The rounds above have already made requests, so the count before and after is compared
    // instead of expecting an empty list.
    const std::size_t before = rig.Requests().size();
    TUpdater updater(host, settings, own);
    EXPECT_EQ(updater.FetchVersionInfo(), kCheckUnexpected);
    EXPECT_EQ(rig.Requests().size(), before);
}

// A missing folder is reported by an exception that carries the path and the system's reason, not
// by a result code. The empty request list shows that the local file is made before the server is
// asked.
TEST_F(Updater, AManifestFileThatCannotBeMadeIsAnError) {
    setenv("TEMP", (temp / "no such folder").c_str(), 1);
    TUpdater updater(host, settings, own);
    try {
        updater.FetchVersionInfo();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create " + temp.Str() + "/no such folder/QuillmarkVersion.ini: No such file or directory");
    }
    EXPECT_TRUE(rig.Requests().empty());
}

// Runs the whole command where it ends at the check. A failed fetch gives two messages, first the
// cause and then the general advice; an up-to-date program gives one.
TEST_F(Updater, TheCommandSaysWhatTheCheckFound) {
    struct Case {
        const char* Name;
        std::string Server;
        std::string Manifest;
        std::vector<std::string> Messages;
    };
    const std::string url = rig.Url(test::kManifestUrlPath);
    const Case cases[] = {
        {"up to date", rig.Base(), test::Manifest(5, name, "x"), {"You already have the latest version"}},
        {"fetch failed", rig.Base(), "", {"The server answered 404 Not Found for " + url,
                                          "Unable to fetch version information\r\nCheck internet connection"}},
        {"unreachable", "https://127.0.0.1:1", "", {"", "Unable to fetch version information\r\nCheck internet connection"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(rig.Www + test::kManifestUrlPath);
        if (!c.Manifest.empty())
            rig.Put(test::kManifestUrlPath, c.Manifest);
        host.Messages.clear();
        TUpdateSettings s = settings;
        s.Server = c.Server;
        TUpdater updater(host, s, own);
        const TUpdateOutcome outcome = updater.CheckForUpdates();
        // The expected outcome follows from the number of messages: one means up to date, two mean
        // failed. A new case with another count needs this line changed.
        EXPECT_EQ(outcome, c.Messages.size() == 1 ? TUpdateOutcome::UpToDate : TUpdateOutcome::Failed);
        ASSERT_EQ(host.Messages.size(), c.Messages.size());
        for (std::size_t i = 0; i < c.Messages.size(); ++i) {
            // An empty expected text stands for wording that is not fixed here; such a message is
            // only required to be there.
            if (!c.Messages[i].empty()) {
                EXPECT_EQ(host.Messages[i], c.Messages[i]);
            }
        }
        EXPECT_FALSE(host.Messages.front().empty());  // the client's own text
        EXPECT_EQ(host.Closed, 0);
        EXPECT_FALSE(fs::exists(UpdateFolder()));
    }
}

// The steps depend on each other: FetchVersionInfo fills the shared state with the remote name and
// checksum, and DownloadNewSetup works from them. On success the archive stands under its final
// name and the .part name is gone.
TEST_F(Updater, AVerifiedArchiveLiesInAFolderOfItsOwn) {
    Publish();
    TUpdater updater(host, settings, own);
    ASSERT_EQ(updater.FetchVersionInfo(), kCheckNewer);
    ASSERT_TRUE(updater.DownloadNewSetup());
    EXPECT_EQ(host.Messages, std::vector<std::string>{"LocalSetup: " + ArchiveFile()});
    EXPECT_EQ(host.Titles, std::vector<std::string>{"Downloading New Archive"});
    EXPECT_EQ(UpdateState().LocalSetupPath, ArchiveFile());
    EXPECT_EQ(test::ReadAll(ArchiveFile()), archive);
    EXPECT_EQ(updater.LocalChecksum(), test::Sha256Hex(archive));
    EXPECT_FALSE(fs::exists(ArchiveFile() + ".part"));
    struct stat st {};
    ASSERT_EQ(lstat(UpdateFolder().c_str(), &st), 0);
    // Only the owner may enter the folder, and the mask 07777 makes sure no special bit is set
    // beside that.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_FALSE(host.Captions.empty());
    EXPECT_EQ(host.Captions.back(), "Download @ 100% (100014 of 100014 bytes)");
}

// The comparison is exact: the same digest in upper case, an empty one, one changed digit and one
// trailing blank are each refused. The message shows both values, so it must carry the remote one
// unchanged.
TEST_F(Updater, TheChecksumMustMatchCharacterForCharacter) {
    const std::string sum = test::Sha256Hex(archive);
    std::string upper = sum;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string wrong = sum;
    // The digit becomes '0', or '1' if it was '0' already, so it differs from the true one
    // whatever the digest is and remains a hex digit.
    wrong[10] = wrong[10] == '0' ? '1' : '0';
    for (const std::string& remote : {upper, std::string(), wrong, sum + " "}) {
        SCOPED_TRACE("remote checksum '" + remote + "'");
        Publish(6, "'" + remote + "'");  // quoted, so the blank stays
        host.Messages.clear();
        TUpdater updater(host, settings, own);
        ASSERT_EQ(updater.FetchVersionInfo(), kCheckNewer);
        EXPECT_FALSE(updater.DownloadNewSetup());
        ASSERT_EQ(host.Messages.size(), 2u);
        EXPECT_EQ(host.Messages[1], "ABORT: Checksums do not match\r\n  Remote = " + remote + "\r\n  Local  = " + sum);
        // The mismatch is found after the download is complete, so the file is in place under its
        // final name. From the second round on, the download therefore meets an archive left by
        // the round before.
        EXPECT_EQ(test::ReadAll(ArchiveFile()), archive);  // the archive stays
    }
}

// The name becomes a file in the update folder, so one that is empty, has a slash or control
// character, or means a folder is refused. So is "update.sh", the script's own name, and a name of
// 256 characters, one more than Linux file systems usually take.
TEST_F(Updater, UnusableArchiveNamesAreRefusedBeforeAnythingIsWritten) {
    // The literal is split after \x01 because the b would otherwise be read as another hex digit
    // of the escape.
    const std::vector<std::string> names = {"", "a/b", "../quillmark", ".", "..", "update.sh", "a\x01" "b",
                                            std::string(256, 'n')};
    for (const std::string& bad : names) {
        SCOPED_TRACE("name '" + bad + "'");
        rig.Put(test::kManifestUrlPath, "[VersInfo]\nRevision=6\n[Linux]\nFileName=" + bad + "\nChecksum=x\n");
        host.Messages.clear();
        TUpdater updater(host, settings, own);
        EXPECT_EQ(updater.CheckForUpdates(), TUpdateOutcome::Failed);
        ASSERT_EQ(host.Messages.size(), 3u);
        // The first message goes on after this, so only its start is compared: 18 characters of
        // text and the carriage return make 19.
        EXPECT_EQ(host.Messages[0].substr(0, 19), "New version found.\r");
        EXPECT_EQ(host.Messages[1], "Error getting remote filename");
        EXPECT_EQ(host.Messages[2], "Error getting new setup");
        EXPECT_FALSE(fs::exists(UpdateFolder()));
        EXPECT_TRUE(fs::exists(settings.ProgramFile));
    }
    // No request but those for the manifest was made in all the rounds, so the name is judged
    // before the archive is asked for.
    EXPECT_EQ(OtherRequests(), std::vector<std::string>{});
}

TEST_F(Updater, NamesArePercentEncodedInTheAddress) {
    // Set before Publish(), which builds the manifest and the archive's path from it.
    name = "q 1#%?.7z";
    Publish();
    TUpdater updater(host, settings, own);
    ASSERT_EQ(updater.FetchVersionInfo(), kCheckNewer);
    EXPECT_TRUE(updater.DownloadNewSetup());
    // The blank becomes %20, # becomes %23, % becomes %25 and ? becomes %3F. Unencoded, # would
    // end the path as a fragment and ? would begin a query. On the disk the name stays as the
    // manifest has it.
    EXPECT_EQ(OtherRequests(), std::vector<std::string>{"good GET /WebUpdates/Quillmark/q%201%23%25%3F.7z"});
    EXPECT_EQ(test::ReadAll(ArchiveFile()), archive);
}

// Unlike the manifest, the archive may be redirected, here to another https path. The local file
// keeps the manifest's name and does not take a.7z from the mirror.
TEST_F(Updater, RedirectedArchivesAreFollowedOverHttps) {
    Publish();
    rig.Put("/mirror/a.7z", archive);
    rig.Route(test::ArchiveUrlPath(name), R"({"kind": "redirect", "location": "{https}/mirror/a.7z"})");
    TUpdater updater(host, settings, own);
    ASSERT_EQ(updater.FetchVersionInfo(), kCheckNewer);
    EXPECT_TRUE(updater.DownloadNewSetup());
    EXPECT_EQ(test::ReadAll(ArchiveFile()), archive);
}

// The five messages come in a fixed order: the new version, the local path, the cause, the missing
// file and the closing line. The program must stay open and unchanged in each case.
TEST_F(Updater, AFailedOrCancelledDownloadLeavesNoPartAndSaysWhy) {
    struct Case {
        const char* Name;
        std::string Route;
        std::int64_t CancelAfterBytes;   // cancelled once this much has come (-1: never)
        std::string Error;  // the error's text starts so
    };
    // The slow case sends 2000 bytes every 0.05 seconds, so the 100014 bytes need 51 pieces and
    // about 2.5 seconds. The cancel at 4000 bytes falls due after the second piece, long before
    // the end.
    const Case cases[] = {
        {"not on the server", R"({"kind": "status", "status": 404})", -1,
         "The server answered 404 Not Found for " + rig.Url(test::ArchiveUrlPath("quillmark-1.0.6.7z"))},
        {"shorter than announced", R"({"kind": "truncated"})", -1, "transfer closed with"},
        {"redirected to http", R"({"kind": "redirect", "location": "{http}/x.7z"})", -1, "Protocol \"http\""},
        // Cancelled once the stall has begun: ending with the stall would be
        // "transfer closed with ... remaining", not the cancel's message.
        {"cancelled while the server stalls", R"({"kind": "stall", "bytes": 5000, "seconds": 20})", 5000,
         "Download terminated by user"},
        {"cancelled while it drips", R"({"kind": "slow", "chunk": 2000, "delay": 0.05})", 4000,
         "Download terminated by user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Publish();
        // The archive is still published; the route decides what the server does when its path is
        // asked for.
        rig.Route(test::ArchiveUrlPath(name), c.Route);
        host.Messages.clear();
        host.CancelAfterBytes = c.CancelAfterBytes;
        TUpdater updater(host, settings, own);
        EXPECT_EQ(updater.CheckForUpdates(), TUpdateOutcome::Failed);
        ASSERT_EQ(host.Messages.size(), 5u);
        EXPECT_EQ(host.Messages[1], "LocalSetup: " + ArchiveFile());
        // Only the start is compared, since some texts go on with byte counts or other details;
        // the whole message is printed on a mismatch.
        EXPECT_EQ(host.Messages[2].substr(0, c.Error.size()), c.Error) << host.Messages[2];
        EXPECT_EQ(host.Messages[3], "File not found\r\n" + ArchiveFile());
        EXPECT_EQ(host.Messages[4], "Error getting new setup");
        EXPECT_FALSE(fs::exists(ArchiveFile()));
        EXPECT_FALSE(fs::exists(ArchiveFile() + ".part"));
        EXPECT_EQ(test::ReadAll(settings.ProgramFile), "old program");
        EXPECT_EQ(host.Closed, 0);
    }
}

// Three links wait in the folder, at the archive, its .part file and the script. The first two
// dangle, so writing through them would create "a" or "p" outside; the third leads to a file whose
// "keep" would be lost.
TEST_F(Updater, WhatStandsAtTheArchivePartOrScriptNameIsRemovedNotFollowed) {
    Publish();
    fs::create_directories(UpdateFolder());
    // Gives the folder the mode the updater itself uses, whatever the umask, so that only the
    // links inside are being tested.
    chmod(UpdateFolder().c_str(), 0700);
    const std::string outside = program / "outside";
    fs::create_directories(outside);
    fs::create_symlink(outside + "/a", ArchiveFile());
    fs::create_symlink(outside + "/p", ArchiveFile() + ".part");
    test::WriteAll(outside + "/s", "keep");
    fs::create_symlink(outside + "/s", UpdateFolder() + "/update.sh");
    TUpdater updater(host, settings, own);
    ASSERT_EQ(updater.FetchVersionInfo(), kCheckNewer);
    ASSERT_TRUE(updater.DownloadNewSetup());
    ASSERT_TRUE(updater.CreateUpdateScript());
    EXPECT_FALSE(fs::is_symlink(ArchiveFile()));
    EXPECT_FALSE(fs::is_symlink(UpdateFolder() + "/update.sh"));
    EXPECT_FALSE(fs::exists(outside + "/a"));
    EXPECT_FALSE(fs::exists(outside + "/p"));
    EXPECT_EQ(test::ReadAll(outside + "/s"), "keep");
    EXPECT_EQ(test::ReadAll(ArchiveFile()), archive);
}

// The folder is checked before anything goes into it: a refusal gives its reason as the third
// message, no download title appears and the server is not asked for the archive.
TEST_F(Updater, TheUpdateFolderMustBeARealFolderOfTheUser) {
    const std::string elsewhere = program / "elsewhere";
    struct Case {
        const char* Name;
        std::function<void()> Plant;
        std::string Why;
    };
    const std::vector<Case> cases = {
        {"a link to a folder", [&] { fs::create_directories(elsewhere); fs::create_symlink(elsewhere, UpdateFolder()); },
         "it is a symbolic link, not a folder"},
        {"a file", [&] { test::WriteAll(UpdateFolder(), "x"); }, "it is not a folder"},
        {"another user's folder", [&] {
             fs::create_directories(UpdateFolder());
             if (chown(UpdateFolder().c_str(), 65534, 65534) != 0)
                 GTEST_SKIP() << "cannot give a folder away here";
         }, "it belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // remove_all takes away a link without touching the folder it leads to, so `elsewhere` is
        // cleared separately.
        fs::remove_all(UpdateFolder());
        fs::remove_all(elsewhere);
        c.Plant();
        Publish();
        host.Messages.clear();
        TUpdater updater(host, settings, own);
        EXPECT_EQ(updater.CheckForUpdates(), TUpdateOutcome::Failed);
        ASSERT_EQ(host.Messages.size(), 4u);
        EXPECT_EQ(host.Messages[2], "Cannot use the update folder \"" + UpdateFolder() + "\": " + c.Why);
        EXPECT_EQ(host.Messages[3], "Error getting new setup");
        // With the link followed, the archive would have landed here.
        EXPECT_FALSE(fs::exists(elsewhere + "/" + name));
        EXPECT_TRUE(host.Titles.empty());
    }
    EXPECT_EQ(OtherRequests(), std::vector<std::string>{});
}

// With a umask of 077, a file created with mode 0755 would end up as 0700. The expected 0755
// therefore shows that the mode does not depend on the user's umask.
TEST_F(Updater, TheScriptIsWrittenWithMode755) {
    Publish();
    const mode_t old = umask(077);
    TUpdater updater(host, settings, own);
    ASSERT_EQ(updater.FetchVersionInfo(), kCheckNewer);
    ASSERT_TRUE(updater.DownloadNewSetup());
    ASSERT_TRUE(updater.CreateUpdateScript());
    umask(old);
    EXPECT_EQ(UpdateState().ScriptPath, UpdateFolder() + "/update.sh");
    // The expected text comes from UpdateScriptText with the same paths and checksum, so this
    // holds what is handed over and written, not the script's wording.
    EXPECT_EQ(test::ReadAll(UpdateState().ScriptPath), UpdateScriptText(updater.Paths(), ArchiveFile(), ThisProgramFile(), test::Sha256Hex(archive)));
    struct stat st {};
    ASSERT_EQ(lstat(UpdateState().ScriptPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// The download succeeds and the failure comes only at the script, the last step before the program
// would close. It must not close then, as no script would be there to carry on.
TEST_F(Updater, WhenTheScriptCannotBePreparedTheProgramStaysOpen) {
    Publish();
    fs::create_directories(UpdateFolder() + "/update.sh/busy");  // cannot be removed
    chmod(UpdateFolder().c_str(), 0700);
    TUpdater updater(host, settings, own);
    EXPECT_EQ(updater.CheckForUpdates(), TUpdateOutcome::Failed);
    ASSERT_FALSE(host.Messages.empty());
    EXPECT_EQ(host.Messages.back(), "Error creating script");
    EXPECT_EQ(host.Closed, 0);
    EXPECT_EQ(test::ReadAll(settings.ProgramFile), "old program");
}

TEST_F(Updater, TheScriptRunsInItsOwnGroupWithOnlyTheStandardHandles) {
    Publish();
    TUpdater updater(host, settings, own);
    ASSERT_EQ(updater.FetchVersionInfo(), kCheckNewer);
    ASSERT_TRUE(updater.DownloadNewSetup());
    ASSERT_TRUE(updater.CreateUpdateScript());
    // the same file, now telling what the shell got
    const std::string report = program / "report";
    // The script reports on itself. The fifth field of /proc/PID/stat is the process group, so
    // four fields are skipped; the second is the command name, and a blank in it would shift the
    // rest. The braces run in the shell itself, so the handles listed are its own.
    test::WriteAll(UpdateState().ScriptPath,
                    "#!/bin/bash\n"
                    "{ echo \"args $#:$0\"; read -r _ _ _ _ pgid _ </proc/$$/stat; echo \"pid $$ pgid $pgid\";\n"
                    "  for f in /proc/$$/fd/*; do echo \"fd ${f##*/}\"; done; } >" + test::Sq(report) + "\n");
    // a handle of ours that is not close-on-exec
    const int leak = 77;
    // dup2 leaves close-on-exec off on the new handle, so it would reach the script unless the
    // updater closes it or marks it.
    ASSERT_EQ(dup2(STDERR_FILENO, leak), leak);
    const pid_t pid = updater.RunUpdateScript();
    close(leak);
    int status = 0;
    // The report is complete only when the script has ended, so the wait comes before reading. It
    // works because the returned pid is a direct child.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    const std::string out = test::ReadAll(report);
    EXPECT_NE(out.find("args 0:" + UpdateState().ScriptPath + "\n"), std::string::npos) << out;
    // A group number equal to the pid means the script leads a group of its own, so a signal sent
    // to the program's group does not reach it.
    EXPECT_NE(out.find("pid " + std::to_string(pid) + " pgid " + std::to_string(pid) + "\n"), std::string::npos) << out;
    // The three standard handles must be there and 77 must not. The list is not compared as a
    // whole, since bash opens handles of its own, for the script file among others.
    for (const char* fd : {"fd 0\n", "fd 1\n", "fd 2\n"})
        EXPECT_NE(out.find(fd), std::string::npos) << out;
    EXPECT_EQ(out.find("fd " + std::to_string(leak) + "\n"), std::string::npos) << out;
}

// With a publisher key, only a manifest that carries the key's signature of
// its exact bytes counts; nothing else of the release is asked for before.
TEST_F(Updater, WithAPublisherKeyOnlyASignedManifestCounts) {
    const test::TSigningKey key, other;
    settings.PublicKey = key.PublicKey;
    const std::string manifest = test::Manifest(6, name, test::Sha256Hex(archive));
    const std::string good = key.Sign(manifest);
    std::string flipped = good;
    // The exclusive or turns over exactly one bit of this byte, so the signature keeps its length
    // and is certain to differ.
    flipped[17] = static_cast<char>(flipped[17] ^ 0x04);
    struct Case {
        const char* Name;
        std::string Manifest;
        std::string Signature;  // "" : none on the server
        std::uint8_t Want;
    };
    // The signature is judged before the content: an altered manifest naming revision 7 is not
    // signed, whereas a properly signed revision 4 or 5 is simply up to date. A missing signature
    // file counts as not signed, not as a failed fetch.
    const Case cases[] = {
        {"good signature", manifest, good, kCheckNewer},
        {"no signature", manifest, "", kCheckNotSigned},
        {"truncated signature", manifest, good.substr(0, 63), kCheckNotSigned},
        {"signature with a byte more", manifest, good + "x", kCheckNotSigned},
        {"another key's signature", manifest, other.Sign(manifest), kCheckNotSigned},
        {"one bit flipped", manifest, flipped, kCheckNotSigned},
        {"manifest changed after signing", test::Manifest(7, name, test::Sha256Hex(archive)), good, kCheckNotSigned},
        {"a line added after signing", manifest + "[Extra]\n", good, kCheckNotSigned},
        {"signed, older release", test::Manifest(4, name, "x"), key.Sign(test::Manifest(4, name, "x")), kCheckUpToDate},
        {"signed, same release", test::Manifest(5, name, "x"), key.Sign(test::Manifest(5, name, "x")), kCheckUpToDate},
    };
    const std::string sigPath = std::string(test::kManifestUrlPath) + ".sig";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        rig.Put(test::kManifestUrlPath, c.Manifest);
        // Takes away the signature of the case before, which "no signature" would otherwise find.
        fs::remove(rig.Www + sigPath);
        if (!c.Signature.empty())
            rig.Put(sigPath, c.Signature);
        host.Messages.clear();
        TUpdater updater(host, settings, own);
        EXPECT_EQ(updater.FetchVersionInfo(), c.Want);
        // The check keeps silent about a bad signature and leaves the message to CheckForUpdates,
        // unlike a failed fetch, which it reports itself.
        EXPECT_EQ(host.Messages, std::vector<std::string>{});
        // an unverified manifest is not kept
        EXPECT_EQ(fs::exists(UpdateState().LocalManifestPath), c.Want != kCheckNotSigned);
    }
    // the command says so and asks for nothing more than manifest and signature
    rig.Put(test::kManifestUrlPath, manifest);
    rig.Put(sigPath, flipped);
    // The archive is there to be had, so its absence from the requests below is the updater's
    // decision.
    rig.Put(test::ArchiveUrlPath(name), archive);
    host.Messages.clear();
    const std::size_t before = rig.Requests().size();
    TUpdater updater(host, settings, own);
    EXPECT_EQ(updater.CheckForUpdates(), TUpdateOutcome::Failed);
    EXPECT_EQ(host.Messages, std::vector<std::string>{"The update is not signed by the publisher"});
    const std::vector<std::string> all = rig.Requests();
    // Only the requests since `before` count: the manifest, then its signature, and nothing after
    // them.
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              (std::vector<std::string>{std::string("good GET ") + test::kManifestUrlPath,
                                        std::string("good GET ") + test::kManifestUrlPath + ".sig"}));
    EXPECT_FALSE(fs::exists(UpdateFolder()));
    EXPECT_TRUE(host.Titles.empty());
}

// SetUp gives no key, and the manifest is then the single request; a failed attempt at the
// signature would be listed here too.
TEST_F(Updater, WithoutAPublisherKeyNoSignatureIsAskedFor) {
    Publish();
    TUpdater updater(host, settings, own);
    EXPECT_EQ(updater.FetchVersionInfo(), kCheckNewer);
    EXPECT_EQ(rig.Requests(), std::vector<std::string>{std::string("good GET ") + test::kManifestUrlPath});
}

TEST(Signature, KeysAndFingerprints) {
    const test::TSigningKey key;
    EXPECT_TRUE(IsPublicKeyText(key.PublicKey));
    // the fingerprint openssl gives for the same key
    const test::TTempDir dir("qm-fp");
    // The raw key is the last 32 bytes of the DER form. Their SHA-256 is written in base64 without
    // the closing "=", the same form KeyFingerprint gives after its "SHA256:".
    test::Shell("openssl pkey -in " + test::Sq(key.KeyFile()) + " -pubout -outform DER | tail -c 32 | "
                "openssl dgst -sha256 -binary | base64 -w0 | tr -d = >" + test::Sq(dir / "fp"));
    EXPECT_EQ(KeyFingerprint(key.PublicKey), "SHA256:" + test::ReadAll(dir / "fp"));
    // A key is 32 bytes, which base64 writes as 44 characters. Refused are one character less,
    // three more bytes, the right length in characters base64 does not have, and proper base64
    // that holds only 3 bytes.
    for (const std::string& bad : std::vector<std::string>{"", "abc", key.PublicKey.substr(0, 43), key.PublicKey + "AAAA", std::string(44, '*'),
                                  std::string("QUJD")})
        EXPECT_FALSE(IsPublicKeyText(bad)) << bad;
    EXPECT_EQ(KeyFingerprint("abc"), "");
    // The signature has the right length of 64 bytes, so the refusal is due to the unusable key;
    // it comes as false, not as an exception.
    EXPECT_FALSE(VerifySignature("abc", "m", std::string(64, 's')));
}

} // namespace
} // namespace qm::update
