// `quillmark --check-for-updates` as a user runs it: a copy of the program in
// a folder of its own, no display, the loopback update server; what it
// prints on stderr, its exit status, and what it asks of the server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/HttpsRig.h"
#include "update/InstallCases.h"
#include "update/SigningKey.h"

// Drives the real quillmark executable as a child process against an HTTPS server on the loopback
// address and judges it from outside: by exit status, the two output streams, the files it leaves
// and the requests the server logged. The fixture gives each test its own program folder,
// temporary folder and server, since a successful update overwrites the program that is running. A
// test publishes what it needs, starts the copy and compares the captured text, often to the last
// byte. A hook on stderr lets the signal tests act while the child is still working.
extern char** environ;

namespace qm {
namespace {

namespace fs = std::filesystem;

struct TRun {
    int Status = -1;  // exit status, or -1
    // Kept apart, so the order between a line on stdout and one on stderr is not known afterwards.
    std::string Out, Err;
};

// Runs argv with the environment env until its output ends (also that of
// anything it started); onErr may answer what arrived on stderr so far.
TRun RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
         const std::function<void(pid_t, const std::string&)>& onErr = {}) {
    int out[2], err[2];
    // Close-on-exec keeps the child from inheriting these four descriptors under their own
    // numbers. The copies that dup2 puts on 1 and 2 below do not carry the flag, so they alone
    // survive into the program.
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> a, e;
    // The arrays only borrow the characters of argv and env, so both vectors must stay unchanged
    // until posix_spawn has returned. Each array ends with a null pointer, as exec demands.
    for (const std::string& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const std::string& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    pid_t pid = -1;
    // The first element is taken as a path and not searched for in PATH, so argv must not be
    // empty. The array e is the child's whole environment: a variable of the test process reaches
    // the program only if the caller lists it.
    const int rc = posix_spawn(&pid, a[0], &fa, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&fa);
    // The parent must give up its write ends. While it held one, the pipe would never report its
    // end and the loop below would run to the deadline.
    close(out[1]);
    close(err[1]);
    TRun r;
    // posix_spawn returns the error number itself. The result keeps Status -1, which no exit
    // status equals.
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return r;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);   // a hang guard
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    // Both pipes are drained in one loop, so a program that fills one of them cannot block while
    // the test waits on the other. The 100 ms limit on poll brings control back here to check the
    // deadline even when nothing is printed.
    while (open > 0 && std::chrono::steady_clock::now() < end) {
        if (poll(fds, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // A pipe whose writers are gone and whose data has been read may report POLLHUP
            // without POLLIN. Testing for both lets the read below return 0 and close it.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[65536];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the slot can stay in the array while the
                // other stream goes on.
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? r.Out : r.Err).append(buf, static_cast<std::size_t>(n));
            // The callback gets all of stderr so far and is called again for each new piece, so
            // one that acts once needs a flag of its own. It runs inside this loop: nothing is
            // read from either pipe until it returns.
            if (i == 1 && onErr)
                onErr(pid, r.Err);
        }
    }
    // A descriptor still open here means that the deadline passed. The kill lets waitpid return
    // instead of hanging the test; the pid cannot have been reused, because the child has not been
    // waited for yet.
    for (pollfd& f : fds)
        if (f.fd >= 0) {
            ADD_FAILURE() << "the program did not end";
            kill(pid, SIGKILL);
            close(f.fd);
        }
    int status = 0;
    // A program ended by a signal does not satisfy WIFEXITED and so keeps Status -1. That is how a
    // test tells a handled SIGINT (status 1) from one that killed the process.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        r.Status = WEXITSTATUS(status);
    return r;
}

// The lines of a text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // A newline ends a line and does not begin another: "a\nb\n" gives {"a", "b"}, "a\n\n" gives
    // {"a", ""}, and an empty text gives no lines at all.
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        // Without a final newline nl is npos; nl - start is then still at least the length of the
        // rest, and substr cuts it to what is there.
        out.push_back(text.substr(start, nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return out;
}

// Said first by a build without a publisher key.
const std::string kNotVerified = "Note: this program was built without the publisher's key, so releases are not verified\n";

// The announcement of a newer release to the program's own version.
const std::string kAnnouncement = "New version found.\nYour version = " QM_OWN_VERSION
                                  "\nNew version = 1.0.99\n\nNew version will be downloaded, setup\n"
                                  "and will restarted when done\n";

// The server and the folders are made anew for each test, so request logs and leftovers do not
// mix. SetUp only prepares the folders and the environment; publishing is left to the test, and a
// path that was not published is answered with 404.
class CheckForUpdates : public testing::Test {
protected:
    test::THttpsRig rig;
    test::TTempDir base{"qm-cli"};
    std::string folder, program, temp, marker;
    // PATH must stay the first entry, because the install cases replace env[0] by position.
    std::vector<std::string> env;

    void SetUp() override {
        folder = base / "prog";
        temp = base / "tmp";
        fs::create_directories(folder);
        fs::create_directories(temp);
        program = folder + "/quillmark";
        // The update replaces the file it was started from, so the tests run a copy and leave the
        // built executable alone.
        fs::copy_file(QM_QUILLMARK_EXE, program);
        marker = base / "marker";
        // no display, no proxy, no override of the trust store
        env = {"PATH=" + std::string(getenv("PATH")), "HOME=" + base.Str(), "TEMP=" + temp, "LC_ALL=C.UTF-8",
               "QM_TEST_MARKER=" + marker, "NO_PROXY=127.0.0.1,localhost", "no_proxy=127.0.0.1,localhost"};
    }
    // Extra options go after the server and the CA file. A test that needs other trust settings or
    // another server builds its own list instead.
    std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
        std::vector<std::string> a = {program, "--check-for-updates", "--update-server", rig.Base(), "--update-cafile",
                                      rig.CaFile};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    std::string ArchivePath(const std::string& name) const { return folder + "/update/" + name; }
    // Announces version 1.0.99 and puts the archive under the same name. The checksum is passed in
    // and not computed here, so that a test can publish one that does not match.
    void Publish(const std::string& archive, const std::string& checksum, const std::string& name = "q.7z") {
        rig.Put(test::kManifestUrlPath, test::Manifest(99, name, checksum, 1, 0, 0));
        rig.Put(test::ArchiveUrlPath(name), archive);
    }
};

// The comparison covers the whole of stderr, so it also proves that nothing is said about a
// download. The checksum "x" is never put to use, as the check ends with the version.
TEST_F(CheckForUpdates, UpToDateNeedsNoDisplay) {
    rig.Put(test::kManifestUrlPath, test::Manifest(0, "q.7z", "x"));
    const TRun r = RunProgram(Args(), env);
    EXPECT_EQ(r.Err, kNotVerified + "You already have the latest version\n");
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Status, 0);
}

// Nothing is published, so the manifest request itself gets the 404. A check that could not be
// made exits with 1, unlike an up-to-date copy, which exits with 0.
TEST_F(CheckForUpdates, AFailedCheckPrintsTheClientsTextThenTheMessage) {
    const TRun r = RunProgram(Args(), env);
    EXPECT_EQ(r.Err, kNotVerified + "The server answered 404 Not Found for " + rig.Url(test::kManifestUrlPath) +
                         "\nUnable to fetch version information\nCheck internet connection\n");
    EXPECT_EQ(r.Status, 1);
}

// The first case offers the right CA through the environment variables that OpenSSL and curl know,
// and must still fail. The second names a CA that did not issue the certificate. The third names
// the right CA, so trust in the issuer alone must not be enough when the host does not match.
TEST_F(CheckForUpdates, OnlyTheOptionChangesTheTrustAndTheHostIsAlwaysVerified) {
    rig.Put(test::kManifestUrlPath, test::Manifest(0, "q.7z", "x"));
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::vector<std::string> Env;
    };
    const std::string wrongHost = "https://127.0.0.1:" + std::to_string(rig.WrongPort);
    const Case cases[] = {
        {"environment names the test CA", {program, "--check-for-updates", "--update-server", rig.Base()},
         {"SSL_CERT_FILE=" + rig.CaFile, "SSL_CERT_DIR=" + fs::path(rig.CaFile).parent_path().string(),
          "CURL_CA_BUNDLE=" + rig.CaFile}},
        {"another CA", {program, "--check-for-updates", "--update-server", rig.Base(), "--update-cafile", rig.OtherCaFile}, {}},
        {"wrong host name", {program, "--check-for-updates", "--update-server", wrongHost, "--update-cafile", rig.CaFile}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy for each case, so the CA variables of the first do not reach the later
        // ones.
        std::vector<std::string> e = env;
        e.insert(e.end(), c.Env.begin(), c.Env.end());
        const TRun r = RunProgram(c.Args, e);
        EXPECT_EQ(r.Status, 1);
        const std::vector<std::string> lines = Lines(r.Err);
        // The four lines are the note about the missing key, the client's TLS error and the two
        // lines of the check's own message. Only the word SSL is looked for in the second, which
        // leaves its wording open.
        ASSERT_EQ(lines.size(), 4u) << r.Err;
        EXPECT_NE(lines[1].find("SSL"), std::string::npos) << r.Err;
        EXPECT_EQ(lines[2], "Unable to fetch version information");
    }
}

// A usage error exits with 2, so that a script can tell it from a failed check, which exits with
// 1. Among the refused server values are plain http, a path, a bare trailing slash and a user
// name. The last case has no --check-for-updates: the server value is checked even when no update
// is asked for.
TEST_F(CheckForUpdates, BadOptionsExitWith2AndAskNothing) {
    const std::string b = rig.Base();
    const std::vector<std::vector<std::string>> cases = {
        {"--check-for-updates", "--update-server", "http://127.0.0.1:" + std::to_string(rig.HttpPort)},
        {"--check-for-updates", "--update-server", b + "/WebUpdates"},
        {"--check-for-updates", "--update-server=" + b + "/"},
        {"--check-for-updates", "--update-server", "https://user@127.0.0.1:" + std::to_string(rig.Port)},
        {"--check-for-updates", "--update-server"},
        {"--check-for-updates", "--update-server", b, "--update-cafile", base / "no such file"},
        {"--check-for-updates", "--update-server", b, "--update-cafile"},
        {"--check-for-updates", "--update-server", b, "report.qmr"},
        {"--check-for-updates", "--update-server", b, "--no-such-option"},
        {"--update-server", "ftp://x"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        SCOPED_TRACE(args.back());
        const TRun r = RunProgram(argv, env);
        EXPECT_EQ(r.Status, 2);
        // rfind with position 0 is a test for a prefix: it finds the text at the very start or not
        // at all.
        EXPECT_EQ(r.Err.rfind("quillmark: ", 0), 0u) << r.Err;
        EXPECT_NE(r.Err.find("Try 'quillmark --help'."), std::string::npos) << r.Err;
    }
    // The log covers all the cases above, so one look at the end shows that not one of them
    // reached the server.
    EXPECT_TRUE(rig.Requests().empty());
}

TEST_F(CheckForUpdates, HelpNamesTheOptions) {
    const TRun r = RunProgram({program, "--help"}, env);
    EXPECT_EQ(r.Status, 0);
    for (const char* o : {"--check-for-updates", "--update-server URL", "--update-cafile FILE", "--help"})
        EXPECT_NE(r.Out.find(o), std::string::npos) << o;
    EXPECT_TRUE(rig.Requests().empty());
}

TEST_F(CheckForUpdates, ANewerReleaseIsDownloadedVerifiedAndInstalled) {
    // If this script were ever started it would add a line to the marker file. The absence of that
    // file later on is the proof that the command installed the program without running it.
    const std::string newProgram = "#!/bin/bash\necho new >>\"$QM_TEST_MARKER\"\n";
    const std::string archive = test::Make7z({{"quillmark", newProgram}, {"big.bin", std::string(300000, 'b')}});
    // The space in the name makes the test cover the URL, the local path and the printed text for
    // a name that needs quoting.
    Publish(archive, test::Sha256Hex(archive), "quillmark 1.0.99.7z");
    const TRun r = RunProgram(Args(), env);
    EXPECT_EQ(r.Status, 0);
    const std::string head =
        kNotVerified + kAnnouncement + "LocalSetup: " + ArchivePath("quillmark 1.0.99.7z") + "\nWaiting for connection\n";
    ASSERT_EQ(r.Err.substr(0, head.size()), head) << r.Err;
    // then one line per percentage, rising, ending with the whole, then where the new program is
    std::vector<std::string> lines = Lines(r.Err.substr(head.size()));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "The new program is in place: " + program);
    lines.pop_back();
    // Begins below zero so that a first line of 0% counts as rising.
    int last = -1;
    for (const std::string& l : lines) {
        int pct = 0;
        long long done = 0, total = 0;
        ASSERT_EQ(std::sscanf(l.c_str(), "Download @ %d%% (%lld of %lld bytes)", &pct, &done, &total), 3) << l;
        // Strictly greater: a second line for the same percentage would fail here, even with a
        // higher byte count.
        EXPECT_GT(pct, last) << l;
        EXPECT_EQ(total, static_cast<long long>(archive.size()));
        last = pct;
    }
    EXPECT_EQ(lines.back(), "Download @ 100% (" + std::to_string(archive.size()) + " of " +
                                std::to_string(archive.size()) + " bytes)");
    // installed, and not started: the command waited for the install and ended
    EXPECT_EQ(test::ReadAll(program), newProgram);
    EXPECT_EQ(test::ReadAll(folder + "/big.bin"), std::string(300000, 'b'));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(r.Out, "");
    // An iterator over an empty folder equals the end iterator. The folder itself must still
    // exist, or the constructor throws.
    EXPECT_EQ(fs::directory_iterator(folder + "/update"), fs::directory_iterator());  // nothing left there
}

// Each install case through the command: the exit status and the last line
// tell the truth; a failure leaves the program folder as it was.
class CheckForUpdatesInstall : public CheckForUpdates, public testing::WithParamInterface<test::TInstallCase> {};

TEST_P(CheckForUpdatesInstall, ExitStatusAndMessageAreTrue) {
    const test::TInstallCase& c = GetParam();
    const std::string newProgram = "#!/bin/bash\necho new\n";
    const test::TRelease release = test::PrepareInstallCase(c.Fault, folder, base.Str(), newProgram);
    // A mode unlike the 0775 expected after an install, so the mode at the end also shows whether
    // the old file was left in place.
    chmod(program.c_str(), 0750);
    if (!release.Bin.empty())
        env[0] = "PATH=" + release.Bin;
    Publish(release.Archive, test::Sha256Hex(release.Archive), release.FileName);
    const std::string oldProgram = test::ReadAll(program);
    // Taken after the case was prepared and the mode was set, since a failed install must restore
    // exactly this state.
    const auto before = test::FolderListing(folder);
    // Watches the path during the whole run, because a look afterwards would not show a moment in
    // which the program was absent. It is stopped before its findings are read.
    test::TPathWatch watch(program);
    const TRun r = RunProgram(Args(), env);
    watch.Stop();
    EXPECT_EQ(watch.Gone(), std::vector<std::string>{});
    EXPECT_EQ(watch.Absent, 0);
    const std::vector<std::string> lines = Lines(r.Err);
    ASSERT_GE(lines.size(), 2u) << r.Err;
    struct stat st {};
    // lstat describes the path itself and would not follow a symbolic link put in its place.
    ASSERT_EQ(lstat(program.c_str(), &st), 0);
    if (c.Installs) {
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(lines.back(), "The new program is in place: " + program);
        EXPECT_EQ(test::ReadAll(program), newProgram);
        EXPECT_EQ(st.st_mode & 07777, 0775u);
        EXPECT_EQ(test::ReadAll(folder + "/notes.txt"), "release notes");
    } else {
        EXPECT_EQ(r.Status, 1) << r.Err;
        EXPECT_EQ(lines.back(), "Update failed, the old program is kept");
        // Compares only as many characters as Reason has, so details that follow it in the line
        // may vary.
        EXPECT_EQ(lines[lines.size() - 2].substr(0, std::string(c.Reason).size()), c.Reason) << r.Err;
        EXPECT_EQ(test::ReadAll(program), oldProgram);
        EXPECT_EQ(st.st_mode & 07777, 0750u);
        EXPECT_EQ(test::FolderListing(folder), before);
    }
    // An empty folder passes as well; what fails is a leftover under another name, such as the
    // downloaded archive.
    for (const auto& e : fs::directory_iterator(folder + "/update"))
        EXPECT_EQ(e.path().filename(), "z-stale.7z");
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckForUpdatesInstall, testing::ValuesIn(test::kInstallCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A move that fails half way (a folder the user may not write): what was
// moved before goes back, the old program stays.
TEST_F(CheckForUpdates, AMoveThatFailsHalfWayIsUndone) {
    // Only root can give files away and start the program under another user id. Running it as
    // root would prove nothing, since root is not held back by the permission bits set below.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to run the program as another user";
    const std::string newProgram = "#!/bin/bash\necho new\n";
    // The files cover both kinds of undo: a-new.txt has no older file in the folder and must
    // vanish again, while notes.txt replaces one whose old text must come back.
    const std::string archive = test::Make7z(
        {{"quillmark", newProgram}, {"a-new.txt", "new"}, {"notes.txt", "release notes"}, {"zz/inside", "x"}});
    Publish(archive, test::Sha256Hex(archive));
    test::WriteAll(folder + "/notes.txt", "old notes");
    fs::create_directories(folder + "/zz");
    // The other user must be able to read the CA file, so a copy with open permissions goes into
    // base, which is itself opened for passing through.
    const std::string ca = base / "ca.pem";
    fs::copy_file(rig.CaFile, ca);
    chmod(ca.c_str(), 0644);
    chmod(base.Str().c_str(), 0755);
    chmod(temp.c_str(), 01777);
    for (const auto& e : fs::recursive_directory_iterator(folder))
        ASSERT_EQ(lchown(e.path().c_str(), 65534, 65534), 0);
    // The recursive iterator visits what is in the folder but not the folder itself, which the
    // other user must own too in order to create and rename files there.
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    chmod((folder + "/zz").c_str(), 0555);  // moves into it fail, after a-new.txt and notes.txt moved
    const auto before = test::FolderListing(folder);
    const std::string oldProgram = test::ReadAll(program);
    const TRun r = RunProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", program,
                               "--check-for-updates", "--update-server", rig.Base(), "--update-cafile", ca},
                              env);
    EXPECT_EQ(r.Status, 1) << r.Err;
    const std::vector<std::string> lines = Lines(r.Err);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Cannot move the new \"" + folder + "/zz/inside\" into place: Permission denied");
    EXPECT_EQ(lines.back(), "Update failed, the old program is kept");
    EXPECT_EQ(test::FolderListing(folder), before);
    EXPECT_EQ(test::ReadAll(program), oldProgram);
    chmod((folder + "/zz").c_str(), 0755);
}

TEST_F(CheckForUpdates, WithAPublisherKeyASignedReleaseInstallsAndAnUnsignedOneIsRefused) {
    const test::TSigningKey key;
    const std::string newProgram = "#!/bin/bash\necho new\n";
    const std::string archive = test::Make7z({{"quillmark", newProgram}});
    Publish(archive, test::Sha256Hex(archive));
    // Read back from the server's folder, so that the signature covers the very bytes that will be
    // sent.
    const std::string manifest = test::ReadAll(rig.Www + test::kManifestUrlPath);
    const std::string sigPath = std::string(test::kManifestUrlPath) + ".sig";
    const std::string oldProgram = test::ReadAll(program);

    // refused: nothing but the manifest and its signature asked for, nothing written
    rig.Put(sigPath, key.Sign(manifest + " "));
    TRun r = RunProgram(Args({"--update-pubkey", key.PublicKey}), env);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "The update is not signed by the publisher\n");
    // The exact list and its order matter: the manifest, then its signature, and no request for
    // the archive.
    EXPECT_EQ(rig.Requests(), (std::vector<std::string>{"good GET " + std::string(test::kManifestUrlPath),
                                                         "good GET " + sigPath}));
    EXPECT_EQ(test::ReadAll(program), oldProgram);
    EXPECT_FALSE(fs::exists(folder + "/update"));
    EXPECT_FALSE(fs::exists(temp + "/QuillmarkVersion.ini"));

    // Replaces the signature on the same server, so between the two runs only the signature
    // differs.
    rig.Put(sigPath, key.Sign(manifest));
    r = RunProgram(Args({"--update-pubkey", key.PublicKey}), env);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err.rfind(kAnnouncement, 0), 0u) << r.Err;  // no note: releases are verified
    EXPECT_EQ(test::ReadAll(program), newProgram);
}

TEST_F(CheckForUpdates, VersionShowsThePublisherKeysFingerprint) {
    const test::TSigningKey key;
    TRun r = RunProgram({program, "--version"}, env);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "quillmark " QM_FULL_VERSION "\nUpdate signing key: none, releases are not verified\n");
    r = RunProgram({program, "--update-pubkey", key.PublicKey, "--version"}, env);
    EXPECT_EQ(r.Status, 0);
    const test::TTempDir dir("qm-fp");
    // Works the fingerprint out separately, from the key file: the last 32 bytes of the DER form
    // are the raw key. Their SHA-256 is 32 bytes, which gives 44 base64 characters with one "=" at
    // the end, and 43 once tr has removed it.
    test::Shell("openssl pkey -in " + test::Sq(key.KeyFile()) + " -pubout -outform DER | tail -c 32 | "
                "openssl dgst -sha256 -binary | base64 -w0 | tr -d = >" + test::Sq(dir / "fp"));
    EXPECT_EQ(r.Out, "quillmark " QM_FULL_VERSION "\nUpdate signing key: SHA256:" + test::ReadAll(dir / "fp") + "\n");
    // A malformed key is a usage error even when only the version is asked for.
    r = RunProgram({program, "--update-pubkey", "abc", "--version"}, env);
    EXPECT_EQ(r.Status, 2);
}

TEST_F(CheckForUpdates, AnInterruptedManifestFetchLeavesNoFile) {
    // The padding makes the manifest longer than 4000 bytes, so the 2000 bytes sent before the
    // stall are certainly only a part of it.
    rig.Put(test::kManifestUrlPath, test::Manifest(99, "q.7z", "x") + std::string(4000, ';') + "\n");
    rig.Route(test::kManifestUrlPath, R"({"kind": "stall", "bytes": 2000, "seconds": 30})");
    bool sent = false;
    const TRun r = RunProgram(Args(), env, [&](pid_t pid, const std::string&) {
        // once the server was asked (and answers in part, then stalls)
        while (!sent && rig.Requests().empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!sent) {
            sent = true;
            kill(pid, SIGINT);
        }
    });
    EXPECT_TRUE(sent);
    // Accepts an exit status as well as death by the signal (-1); what counts is that no file
    // stays behind.
    EXPECT_NE(r.Status, 0);
    EXPECT_EQ(fs::directory_iterator(temp), fs::directory_iterator()) << "something was left in the temporary folder";
}

TEST_F(CheckForUpdates, WithoutALengthALineEvery64KiBAndTheLast) {
    const std::string archive(1000000, 'a');
    // A checksum of 64 zeros that the data does not have. The run therefore stops after the whole
    // download, and the archive need not be a real 7z file.
    Publish(archive, "0000000000000000000000000000000000000000000000000000000000000000");
    rig.Route(test::ArchiveUrlPath("q.7z"), R"({"kind": "chunked"})");
    const TRun r = RunProgram(Args(), env);
    EXPECT_EQ(r.Status, 1);
    std::vector<std::string> lines = Lines(r.Err);
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[lines.size() - 4], "ABORT: Checksums do not match");
    EXPECT_EQ(lines[lines.size() - 3], "  Remote = 0000000000000000000000000000000000000000000000000000000000000000");
    EXPECT_EQ(lines[lines.size() - 2], "  Local  = " + test::Sha256Hex(archive));
    EXPECT_EQ(lines.back(), "Error getting new setup");
    std::vector<long long> counts;
    for (const std::string& l : lines) {
        long long n = 0;
        if (std::sscanf(l.c_str(), "Downloaded %lld bytes", &n) == 1)
            counts.push_back(n);
    }
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 1000000);
    // 1000000 / 65536 is 15, so at most 17 lines are allowed: one for each 64 KiB boundary
    // crossed, with room for a first and a last one.
    EXPECT_LE(counts.size(), 1000000u / 65536 + 2);
    // Neighbouring counts must lie in different 64 KiB blocks: 70000 and 130000 are both in block
    // 1 and would fail. The last count is left out, since the final total is printed wherever it
    // falls.
    for (std::size_t i = 1; i + 1 < counts.size(); ++i)
        EXPECT_NE(counts[i - 1] / 65536, counts[i] / 65536);
    EXPECT_TRUE(fs::exists(ArchivePath("q.7z")));  // kept after a real mismatch
}

class CheckForUpdatesSignal : public CheckForUpdates, public testing::WithParamInterface<int> {};

TEST_P(CheckForUpdatesSignal, DuringTheDownloadIsCancel) {
    Publish(std::string(200000, 's'), "x");
    rig.Route(test::ArchiveUrlPath("q.7z"), R"({"kind": "stall", "bytes": 20000, "seconds": 30})");
    bool sent = false;
    const TRun r = RunProgram(Args(), env, [&](pid_t pid, const std::string& err) {
        // Waits for the first progress line, so the signal arrives during the transfer of the
        // archive and not during the check.
        if (!sent && err.find("Download @") != std::string::npos) {
            sent = true;
            kill(pid, GetParam());
        }
    });
    ASSERT_TRUE(sent) << r.Err;
    // Status 1 and not -1: the program caught the signal, cleaned up and ended by itself.
    EXPECT_EQ(r.Status, 1);
    const std::string tail = "Download terminated by user\nFile not found\n" + ArchivePath("q.7z") + "\nError getting new setup\n";
    ASSERT_GE(r.Err.size(), tail.size());
    EXPECT_EQ(r.Err.substr(r.Err.size() - tail.size()), tail) << r.Err;
    EXPECT_FALSE(fs::exists(ArchivePath("q.7z.part")));
}

INSTANTIATE_TEST_SUITE_P(Signals, CheckForUpdatesSignal, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM"); });

TEST_F(CheckForUpdates, ACopyThatCannotReplaceItselfDownloadsNothing) {
    Publish("archive", "x");
    // a program folder of root's (as an installed package has), run by someone else
    std::vector<std::string> argv;
    const std::string ca = base / "ca.pem";
    fs::copy_file(rig.CaFile, ca);
    chmod(ca.c_str(), 0644);
    chmod(base.Str().c_str(), 0755);
    // Root is not held back by permission bits, so the program must run under another user id, for
    // which a folder of root's with mode 0755 is read-only. Otherwise the test's own user loses
    // the write permission through mode 0555.
    if (geteuid() == 0) {
        chmod(folder.c_str(), 0755);
        chmod(temp.c_str(), 01777);
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    } else {
        chmod(folder.c_str(), 0555);
    }
    for (const std::string& a : {program, std::string("--check-for-updates"), std::string("--update-server"), rig.Base(),
                                 std::string("--update-cafile"), ca})
        argv.push_back(a);
    const TRun r = RunProgram(argv, env);
    // Restored before the expectations, so that the folder can be removed whatever their outcome.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(r.Err, kNotVerified + "A newer version (1.0.99) exists, but this copy cannot replace itself: its folder \"" + folder +
                         "/\" is not writable.\nUpdate it through the system's package manager.\n");
    EXPECT_EQ(r.Status, 1);
    // The manifest is the one request: the folder is checked before the archive is asked for.
    EXPECT_EQ(rig.Requests(), std::vector<std::string>{std::string("good GET ") + test::kManifestUrlPath});
    EXPECT_FALSE(fs::exists(folder + "/update"));
}

} // namespace
} // namespace qm
