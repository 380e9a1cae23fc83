// The install script for real: /bin/bash, 7za, a program folder whose name
// holds a blank, a quote and $(...). A good archive replaces the program and
// starts the new one; anything else keeps the old program and starts it again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/HttpsRig.h"
#include "update/UpdateTestHost.h"
#include "update/Updater.h"

namespace qm::update {
namespace {

namespace fs = std::filesystem;

// A program that says which one it is, then ends.
std::string Program(const std::string& which) {
    return "#!/bin/bash\necho " + which + " >>\"$QM_TEST_MARKER\"\n";
}

class Install : public testing::Test {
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
        chmod(programFile.c_str(), 0755);
        marker = base / "marker";
        output = base / "script output";
        setenv("QM_TEST_MARKER", marker.c_str(), 1);
        setenv("TEMP", temp.Str().c_str(), 1);
        settings.Server = rig.Base();
        settings.CaFile = rig.CaFile;
        settings.ProgramFile = programFile;
    }
    void Publish(const std::string& archive) {
        rig.Put(test::kManifestUrlPath, test::Manifest(6, "quillmark 1.0.6.7z", test::Sha256Hex(archive)));
        rig.Put(test::ArchiveUrlPath("quillmark 1.0.6.7z"), archive);
    }
    // Runs the command with the script's output going to a file; waits until
    // a program was started by the script.
    void Update() {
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
        // The program started last says which one it is in a whole line;
        // the time limit only guards against a hang.
        auto said = [this] {
            const std::string m = fs::exists(marker) ? test::ReadAll(marker) : "";
            return !m.empty() && m.back() == '\n';
        };
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!said() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(said()) << "no program was started; the script said: " << test::ReadAll(output);
    }
    void ExpectNothingElseRan() {
        EXPECT_FALSE(fs::exists(base / "pwned"));
        EXPECT_FALSE(fs::exists(folder + "/pwned"));
        EXPECT_FALSE(fs::exists("pwned"));
    }
    mode_t Mode(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

TEST_F(Install, AVerifiedArchiveReplacesTheProgramWhichStartsAgain) {
    Publish(test::Make7z({{"quillmark", Program("new")}, {"notes.txt", "release notes"}}, false));
    Update();
    EXPECT_EQ(test::ReadAll(marker), "new\n");
    EXPECT_EQ(test::ReadAll(programFile), Program("new"));
    EXPECT_EQ(Mode(programFile), 0775u);
    EXPECT_EQ(test::ReadAll(folder + "/notes.txt"), "release notes");  // unpacked beside the program
    EXPECT_FALSE(fs::exists(folder + "/update/quillmark.old"));
    const std::string said = test::ReadAll(output);
    EXPECT_NE(said.find("Wait 2s....\nLets go ...\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("Update failed"), std::string::npos) << said;
    ExpectNothingElseRan();
}

// What goes wrong, set up before the update runs.
enum class TFault { CorruptArchive, NoProgramInArchive, No7za, DiskFull };
struct TFaultCase {
    const char* Name;
    TFault Fault;
};

void PrintTo(const TFaultCase& c, std::ostream* os) { *os << c.Name; }

class InstallFault : public Install, public testing::WithParamInterface<TFaultCase> {};

TEST_P(InstallFault, KeepsTheOldProgramAndStartsItAgain) {
    const std::string bin = base / "bin";
    const auto toolsWithout7za = [&] {
        fs::create_directories(bin);
        for (const char* tool : {"sleep", "mv", "rm", "chmod"})
            fs::create_symlink(std::string("/bin/") + tool, bin + "/" + tool);
    };
    const std::string good = test::Make7z({{"quillmark", Program("new")}});
    std::string archive = good;
    switch (GetParam().Fault) {
    case TFault::CorruptArchive:
        archive = good.substr(0, good.size() / 2);
        break;
    case TFault::NoProgramInArchive:
        archive = test::Make7z({{"other", "x"}});
        break;
    case TFault::No7za:
        toolsWithout7za();
        break;
    case TFault::DiskFull:
        // 7za writes part of the program, then gives up
        toolsWithout7za();
        test::WriteAll(bin + "/7za", "#!/bin/bash\nprintf '#!/bin/bash\\necho half' >quillmark\nexit 2\n");
        chmod((bin + "/7za").c_str(), 0755);
        break;
    }
    if (fs::exists(bin))
        setenv("PATH", bin.c_str(), 1);  // the script's search path
    Publish(archive);
    Update();
    EXPECT_EQ(test::ReadAll(marker), "old\n");
    EXPECT_EQ(test::ReadAll(programFile), Program("old"));
    EXPECT_EQ(Mode(programFile), 0775u);
    EXPECT_FALSE(fs::exists(folder + "/update/quillmark.old"));
    EXPECT_NE(test::ReadAll(output).find("Update failed, the old program is kept\n"), std::string::npos)
        << test::ReadAll(output);
    ExpectNothingElseRan();
}

const TFaultCase kFaults[] = {
    {"CorruptArchive", TFault::CorruptArchive},
    {"ArchiveWithoutTheProgram", TFault::NoProgramInArchive},
    {"No7za", TFault::No7za},
    {"DiskFullHalfWay", TFault::DiskFull},
};
INSTANTIATE_TEST_SUITE_P(Cases, InstallFault, testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace qm::update
