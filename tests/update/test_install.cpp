// The install script for real: /bin/bash, 7za, the installer it runs, a
// program folder whose name holds a blank, a quote and $(...). Every case
// leaves a whole program at the program's path all the time, the script
// says truly what came of it and starts that program; a failed install
// leaves the old program as it was (its mode too) and nothing of the
// archive in the program folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/HttpsRig.h"
#include "update/InstallCases.h"
#include "update/UpdateTestHost.h"
#include "update/Updater.h"

namespace qm::update {
namespace {

namespace fs = std::filesystem;

// A program that says which one it is, then ends.
std::string Program(const std::string& which) {
    // Appending matters: two starts would leave two lines, so comparing the marker with a single
    // line also proves that just one program was started. The marker's path comes through the
    // environment, handed down from the test to the script and on to the program.
    return "#!/bin/bash\necho " + which + " >>\"$QM_TEST_MARKER\"\n";
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class InstallScript : public testing::TestWithParam<test::TInstallCase> {
protected:
    test::THttpsRig rig;
    test::TTempDir temp{"qm-temp"};
    test::TTempDir base{"qm-install"};
    std::string folder;   // the program folder
    std::string programFile;
    std::string marker;
    std::string output;   // what the script printed
    test::TRecordingHost host;
    TUpdateSettings settings;

    void SetUp() override {
        folder = base / "my prog's $(touch pwned) dir";
        fs::create_directories(folder);
        programFile = folder + "/quillmark";
        test::WriteAll(programFile, Program("old"));
        chmod(programFile.c_str(), 0750);
        marker = base / "marker";
        output = base / "script output";
        setenv("QM_TEST_MARKER", marker.c_str(), 1);
        setenv("TEMP", temp.Str().c_str(), 1);
        settings.Server = rig.Base();
        settings.CaFile = rig.CaFile;
        settings.ProgramFile = programFile;
        settings.InstallerFile = QM_INSTALL_HELPER;
    }
    void TearDown() override {
        // the next test of this process makes its folders in the usual place
        unsetenv("TEMP");
        setenv("PATH", FPath.c_str(), 1);
    }
    const std::string FPath = getenv("PATH");
    // Runs the command with the script's output going to a file and waits
    // until the script has ended (it is our only child).
    void Update(test::TPathWatch& watch) {
        const int saved = dup(STDOUT_FILENO);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        close(out);
        TUpdater updater(host, settings, TVersRec{});
        const TUpdateOutcome outcome = updater.CheckForUpdates();
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        ASSERT_EQ(outcome, TUpdateOutcome::Installing) << (host.Messages.empty() ? "" : host.Messages.back());
        EXPECT_EQ(host.Closed, 1);
        int status = 0;
        ASSERT_GT(waitpid(-1, &status, 0), 0);
        watch.Stop();
    }
};

TEST_P(InstallScript, KeepsAWholeProgramAtItsPathAndSaysTruly) {
    const test::TInstallCase& c = GetParam();
    const test::TRelease release = test::PrepareInstallCase(c.Fault, folder, base.Str(), Program("new"));
    if (!release.Bin.empty())
        setenv("PATH", release.Bin.c_str(), 1);  // the script's search path
    rig.Put(test::kManifestUrlPath, test::Manifest(6, release.FileName, test::Sha256Hex(release.Archive)));
    rig.Put(test::ArchiveUrlPath(release.FileName), release.Archive);
    const auto before = test::FolderListing(folder);

    test::TPathWatch watch(programFile);
    Update(watch);
    const std::string said = test::ReadAll(output);
    std::printf("the program's path was looked at %lld times during the update, absent %lld times\n", watch.Looks,
                watch.Absent);
    EXPECT_EQ(watch.Gone(), std::vector<std::string>{}) << "the program's path was emptied";
    EXPECT_EQ(watch.Absent, 0);
    EXPECT_EQ(said.substr(0, 24), "Wait 2s....\nLets go ...\n") << said;
    if (c.Installs) {
        EXPECT_EQ(said.substr(24), "The new program is in place: " + programFile + "\n");
        EXPECT_EQ(test::ReadAll(marker), "new\n");  // started by the script
        EXPECT_EQ(test::ReadAll(programFile), Program("new"));
        EXPECT_EQ(Mode(programFile), 0775u);
        EXPECT_EQ(test::ReadAll(folder + "/notes.txt"), "release notes");  // unpacked beside the program
        EXPECT_EQ(test::ReadAll(folder + "/doc/readme"), "read me");       // folders merged
        EXPECT_EQ(test::ReadAll(folder + "/doc/old"), "old doc");
    } else {
        EXPECT_EQ(said.substr(24, std::string(c.Reason).size()), c.Reason) << said;
        EXPECT_EQ(said.substr(said.size() - 39), "Update failed, the old program is kept\n") << said;
        EXPECT_EQ(test::ReadAll(marker), "old\n");
        EXPECT_EQ(test::FolderListing(folder), before);  // the old program with its mode, nothing of the archive
        EXPECT_EQ(Mode(programFile), 0750u);
    }
    // the update folder keeps the script and what was planted in it, nothing of the install
    for (const auto& e : fs::directory_iterator(folder + "/update")) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "update.sh" || name == "z-stale.7z") << name;
    }
    EXPECT_FALSE(fs::exists(base / "pwned"));
    EXPECT_FALSE(fs::exists(folder + "/pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallScript, testing::ValuesIn(test::kInstallCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qm::update
