// The download dialog against the loopback server, and Help > Check for
// updates in the main window.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <gdk/gdkkeysyms.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/uMain.h"
#include "gui/GuiTest.h"
#include "report/Errors.h"
#include "support/HttpsRig.h"
#include "support/ScriptedSeam.h"
#include "update/gtk/GtkUpdateHost.h"
#include "update/gtk/HttpDownloader.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// What the dialog showed at each change of its caption.
struct TShown {
    // The three values are read together at the moment the label changes. The dialog must
    // therefore bring the bar up to date before it sets the caption, or a snapshot pairs a new
    // text with an old bar.
    std::string Caption;
    bool BarVisible;
    double Fraction;
};

// Runs a download through the real dialog and records what a user would have seen. The static
// OnShown hook hands over the dialog, whose label then reports each change of caption into shown,
// while the received bytes collect in body. Neither is cleared between two fetches, so a test that
// fetches more than once must do that itself.
class Downloader : public testing::Test {
protected:
    test::THttpsRig rig;
    std::string payload = std::string(400000, 'p');
    std::string body;
    std::vector<TShown> shown;
    std::string title;
    // A test's own step, called once the title has been noted and the recording of captions is
    // connected, so that it misses no change.
    std::function<void(THttpDownloader&)> onShown;

    void SetUp() override {
        rig.Put("/f.bin", payload);
        THttpDownloader::OnShown = [this](THttpDownloader& d) {
            title = d.get_title();
            d.StatusLabel().property_label().signal_changed().connect([this, &d] {
                shown.push_back({d.Caption(), d.ProgressBar.get_visible(), d.ProgressBar.get_fraction()});
            });
            if (onShown)
                onShown(d);
        };
    }
    // The hook is static and its lambda holds this fixture, so it must be gone before the fixture
    // is destroyed.
    void TearDown() override { THttpDownloader::OnShown = nullptr; }
    update::TDownload Download(const std::string& path) {
        update::TDownload d;
        d.Url = rig.Url(path);
        d.Options.CaFile = rig.CaFile;
        d.Options.FollowRedirects = true;
        d.Write = [this](const char* p, std::size_t n) { body.append(p, n); };
        return d;
    }
    // The error's text, "" when the download succeeded.
    std::string Fetch(const std::string& path) {
        // The call returns only when the transfer has ended, but GTK's main loop runs meanwhile;
        // that is why timers set up before it can press buttons in the dialog.
        try {
            THttpDownloader::DownloadToStream("Downloading New Archive", Download(path));
            return "";
        } catch (const Exception& e) {
            return e.what();
        }
    }
};

TEST_F(Downloader, DialogAsBuilt) {
    THttpDownloader d(nullptr);
    d.set_title("Downloading New Archive");
    d.show();
    // Sizes and positions mean something only after the window is mapped and the pending layout
    // events have been handled.
    ASSERT_TRUE(test::RunUntil([&] { return d.get_mapped(); }));
    test::Pump();
    EXPECT_EQ(d.get_allocated_width(), 512);
    EXPECT_EQ(d.get_allocated_height(), 128);
    EXPECT_FALSE(d.get_resizable());
    EXPECT_TRUE(d.get_modal());
    EXPECT_EQ(d.Caption(), "Waiting for connection");
    EXPECT_EQ(d.StatusPanel.get_shadow_type(), Gtk::SHADOW_IN);
    EXPECT_TRUE(d.ProgressBar.get_visible());
    EXPECT_TRUE(d.Indeterminate());
    // the status panel on top, then the Cancel button, the bar at the bottom, 8 pixels apart and from the edges
    const Gtk::Allocation panel = d.StatusPanel.get_allocation(), cancel = d.CancelButton().get_allocation(),
                          bar = d.ProgressBar.get_allocation();
    EXPECT_EQ(panel.get_x(), 8);
    EXPECT_EQ(panel.get_y(), 8);
    // With 8 pixels on each side of 512 the panel is 496 wide. In the same way the bar must end at
    // 120 of 128 and the button at 504. The gaps between the rows are only lower limits, since the
    // heights of the widgets are not fixed here.
    EXPECT_EQ(panel.get_width(), 512 - 16);
    EXPECT_GE(cancel.get_y(), panel.get_y() + panel.get_height() + 8);
    EXPECT_GE(bar.get_y(), cancel.get_y() + cancel.get_height() + 8);
    EXPECT_EQ(bar.get_y() + bar.get_height(), 128 - 8);
    EXPECT_EQ(cancel.get_x() + cancel.get_width(), 512 - 8);
    EXPECT_EQ(d.CancelButton().get_label(), "_Cancel");
    EXPECT_TRUE(d.CancelButton().get_use_underline());
    EXPECT_TRUE(d.CancelButton().has_focus());
    // the base's own button row stays hidden: Cancel is the dialog's one button
    EXPECT_FALSE(d.get_action_area()->get_visible());
}

TEST_F(Downloader, AnnouncedLengthShowsPercentAndBar) {
    // Eight blocks of 50000 bytes with a pause after each give the dialog time to show several
    // steps instead of only the last.
    rig.Route("/f.bin", R"({"kind": "slow", "chunk": 50000, "delay": 0.02})");
    ASSERT_EQ(Fetch("/f.bin"), "");
    EXPECT_EQ(body, payload);
    EXPECT_EQ(title, "Downloading New Archive");
    ASSERT_FALSE(shown.empty());
    for (const TShown& s : shown) {
        EXPECT_TRUE(s.BarVisible) << s.Caption;
        long long done = 0, total = 0;
        int pct = 0;
        ASSERT_EQ(std::sscanf(s.Caption.c_str(), "Download @ %d%% (%lld of %lld bytes)", &pct, &done, &total), 3)
            << s.Caption;
        EXPECT_EQ(total, 400000);
        // The percentage is rounded down while the bar keeps the exact quotient: 50000 of 400000
        // bytes read 12%, with the bar at 0.125.
        EXPECT_EQ(pct, done * 100 / total);
        EXPECT_DOUBLE_EQ(s.Fraction, static_cast<double>(done) / total);
    }
    EXPECT_EQ(shown.back().Caption, "Download @ 100% (400000 of 400000 bytes)");
}

TEST_F(Downloader, WithoutALengthTheBarGoesAndBytesAreCounted) {
    rig.Route("/chunked", R"({"kind": "chunked", "file": "/f.bin"})");
    ASSERT_EQ(Fetch("/chunked"), "");
    EXPECT_EQ(body, payload);
    ASSERT_FALSE(shown.empty());
    for (const TShown& s : shown) {
        // Holds for the first snapshot too, so the bar must be hidden before the first count is
        // shown.
        EXPECT_FALSE(s.BarVisible) << s.Caption;
        EXPECT_EQ(s.Caption.rfind("Downloaded ", 0), 0u) << s.Caption;
    }
    EXPECT_EQ(shown.back().Caption, "Downloaded 400000 bytes");
}

TEST_F(Downloader, AnEmptyBodySucceedsWithoutProgress) {
    rig.Put("/empty", "");
    ASSERT_EQ(Fetch("/empty"), "");
    // No bytes means no progress, so the caption never changes. The recorded title shows that the
    // dialog did appear.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(title, "Downloading New Archive");
}

TEST_F(Downloader, ErrorsComeBackAsTheirText) {
    EXPECT_EQ(Fetch("/nope"), "The server answered 404 Not Found for " + rig.Url("/nope"));
    // The dialog must be gone by the time the error reaches the caller.
    EXPECT_EQ(test::ModalDialog(), nullptr);
}

TEST_F(Downloader, CancelButtonEscapeAndCloseBoxStopAStalledTransfer) {
    rig.Route("/stall", R"({"kind": "stall", "file": "/f.bin", "bytes": 1000, "seconds": 30})");
    // All three ways must end in the same cancellation. Each is pressed from a timer, because
    // Fetch does not return while the transfer is stalled.
    const std::vector<std::pair<const char*, std::function<void(THttpDownloader&)>>> ways = {
        {"Cancel", [](THttpDownloader& d) { d.CancelButton().clicked(); }},
        {"Escape", [](THttpDownloader& d) { test::SendKey(d, GDK_KEY_Escape); }},
        {"close box", [](THttpDownloader& d) { test::SendDelete(d); }},
    };
    for (const auto& [name, press] : ways) {
        SCOPED_TRACE(name);
        // The fixture is shared by the three rounds, and the checks below count only what this
        // round brought.
        shown.clear();
        body.clear();
        THttpDownloader* dialog = nullptr;
        onShown = [&](THttpDownloader& d) { dialog = &d; };
        // press once the first block is on screen
        sigc::connection poll = Glib::signal_timeout().connect([&] {
            if (dialog && !shown.empty()) {
                press(*dialog);
                // Returning false removes the timer, so the button is pressed once.
                return false;
            }
            return true;
        }, 10);
        // Cancelled, not ended by the stall (whose end closes the connection).
        EXPECT_EQ(Fetch("/stall"), "Download terminated by user");
        // Needed when the fetch ended before the press: the timer would otherwise live on with
        // references to locals of this round.
        poll.disconnect();
        EXPECT_EQ(body.size(), 1000u);
        ASSERT_FALSE(shown.empty());
        // 1000 of 400000 bytes is a quarter of a percent, which is rounded down to 0.
        EXPECT_EQ(shown.front().Caption, "Download @ 0% (1000 of 400000 bytes)");
    }
}

// A stall after some blocks: the caption shows every byte that arrived, and
// keeps showing it while nothing more comes.
TEST_F(Downloader, DuringAStallTheCaptionShowsAllThatArrived) {
    // the last block before the stall moves the percentage no further
    rig.Put("/big.bin", std::string(4000000, 'b'));
    // 2% is reached at 80000 bytes and 3% only at 120000, so the bytes up to 100000 do not move
    // the number. A dialog that refreshed its text only with the percentage would stop short of
    // the wanted caption.
    rig.Route("/stall", R"({"kind": "stall", "file": "/big.bin", "bytes": 100000, "seconds": 240})");
    const std::string want = "Download @ 2% (100000 of 4000000 bytes)";
    THttpDownloader* dialog = nullptr;
    int refreshed = 0;
    onShown = [&](THttpDownloader& d) { dialog = &d; };
    // once the caption shows it, wait for two of the dialog's refreshes, then cancel
    sigc::connection poll = Glib::signal_timeout().connect([&] {
        if (!dialog || dialog->Caption() != want)
            return true;
        // The first sight of the caption makes the count 1 and two more ticks make it 3, so the
        // text has stood for two refresh periods before Cancel is pressed.
        if (++refreshed < 3)
            return true;
        dialog->CancelButton().clicked();
        return false;
    }, THttpDownloader::kRefreshMs);
    EXPECT_EQ(Fetch("/stall"), "Download terminated by user");
    poll.disconnect();
    EXPECT_EQ(body.size(), 100000u);
    ASSERT_FALSE(shown.empty());
    // The last recorded change is still the wanted text, so neither the stall nor the cancelling
    // wrote another one over it.
    EXPECT_EQ(shown.back().Caption, want);
}

// Works through the real main window and its menu item. The scripted seam collects messages and
// exceptions instead of showing boxes, and is declared before the window so that it is in place
// first and outlives it. The update settings are global to the process, so they are pointed at the
// test's server and folder for each test and put back afterwards.
class UpdatesMenu : public testing::Test {
protected:
    test::THttpsRig rig;
    test::TTempDir temp{"qm-temp"}, program{"qm-prog"};
    test::TScriptedSeam ui;
    std::unique_ptr<TMain> form = TMain::Create();
    // Copied while the fixture is constructed, before SetUp changes the settings.
    update::TUpdateSettings saved = update::UpdateSettings();
    std::string marker = temp / "marker";

    void SetUp() override {
        setenv("TEMP", temp.Str().c_str(), 1);
        setenv("QM_TEST_MARKER", marker.c_str(), 1);
        update::TUpdateSettings& s = update::UpdateSettings();
        s.Server = rig.Base();
        s.CaFile = rig.CaFile;
        // The update acts on this file in a temporary folder and not on the running test program.
        s.ProgramFile = program / "quillmark";
        s.InstallerFile = QM_QUILLMARK_EXE;  // the program's own install step, as the script runs it
        // Old and new program write different words to the marker, which thus tells which of them
        // was started.
        test::WriteAll(s.ProgramFile, "#!/bin/bash\necho old >>\"$QM_TEST_MARKER\"\n");
        form->show();
        ASSERT_TRUE(test::RunUntil([&] { return form->get_mapped(); }));
    }
    void TearDown() override { update::UpdateSettings() = saved; }
    // The handler runs to its end inside activate, so messages and window state can be checked as
    // soon as this returns.
    void Click() {
        Gtk::MenuItem* item = nullptr;
        form->Builder()->get_widget("mnu_Updates", item);
        ASSERT_NE(item, nullptr);
        item->activate();
        test::Pump();
    }
};

TEST_F(UpdatesMenu, UpToDateSaysSoAndTheWindowStays) {
    rig.Put(test::kManifestUrlPath, test::Manifest(0, "q.7z", "x"));
    Click();
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"You already have the latest version"});
    EXPECT_TRUE(form->get_visible());
}

TEST_F(UpdatesMenu, ANewerReleaseIsInstalledAndTheWindowCloses) {
    const std::string archive = test::Make7z({{"quillmark", "#!/bin/bash\necho new >>\"$QM_TEST_MARKER\"\n"}});
    rig.Put(test::kManifestUrlPath, test::Manifest(99, "q.7z", test::Sha256Hex(archive), 1, 0));
    rig.Put(test::ArchiveUrlPath("q.7z"), archive);
    std::string dialogTitle;
    // The hook is called for the dialog of the check and again for that of the download, and the
    // later title overwrites the earlier one. It refers to a local variable, hence the reset right
    // after the click.
    THttpDownloader::OnShown = [&](THttpDownloader& d) { dialogTitle = d.get_title(); };
    Click();
    THttpDownloader::OnShown = nullptr;
    ASSERT_EQ(ui.Messages.size(), 2u) << (ui.Messages.empty() ? "" : ui.Messages.back());
    // The window's messages separate lines with "\r\n", where the command line prints "\n".
    EXPECT_EQ(ui.Messages[0].rfind("New version found.\r\nYour version = ", 0), 0u);
    EXPECT_EQ(ui.Messages[1], "LocalSetup: " + program.Str() + "/update/q.7z");
    EXPECT_EQ(dialogTitle, "Downloading New Archive");
    EXPECT_FALSE(form->get_visible());
    // the script replaced the program and started it
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);   // a hang guard
    // The file exists a moment before its text is written, so the wait goes on until the newline
    // has come.
    while ((!fs::exists(marker) || test::ReadAll(marker).find('\n') == std::string::npos) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The exact text also shows that the new program was started once and the old one not at all.
    EXPECT_EQ(test::ReadAll(marker), "new\n");
}

TEST_F(UpdatesMenu, AFailureKeepsTheWindowOpen) {
    // Only the manifest is published: the newer version is announced, then the request for its
    // archive fails with 404.
    rig.Put(test::kManifestUrlPath, test::Manifest(99, "q.7z", "x"));
    Click();
    ASSERT_EQ(ui.Messages.size(), 5u);
    EXPECT_EQ(ui.Messages[2], "The server answered 404 Not Found for " + rig.Url(test::ArchiveUrlPath("q.7z")));
    EXPECT_EQ(ui.Messages[4], "Error getting new setup");
    EXPECT_TRUE(form->get_visible());
}

TEST_F(UpdatesMenu, AManifestFileThatCannotBeMadeReachesTheErrorBox) {
    rig.Put(test::kManifestUrlPath, test::Manifest(0, "q.7z", "x"));
    // Names a folder that does not exist, so the manifest file cannot be created there.
    setenv("TEMP", (temp / "gone").c_str(), 1);
    Click();
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(ui.Exceptions, std::vector<std::string>{"Cannot create " + temp.Str() +
                                                      "/gone/QuillmarkVersion.ini: No such file or directory"});
    EXPECT_TRUE(form->get_visible());
    // The local file is opened before the server is contacted, so this failure costs no request.
    EXPECT_TRUE(rig.Requests().empty());
}

// The check fetches the manifest behind its own small dialog with Cancel,
// the window alive meanwhile; a failed fetch says the check's own message
// first and then why.
TEST_F(UpdatesMenu, TheCheckRunsBehindADialogWithCancelAndSaysWhyItFailed) {
    // A listener that takes the connection and never answers.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is 0, which lets the system pick a free one; getsockname below reads back
    // which it was.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // accept is never called. The kernel completes connections for a listening socket by itself,
    // so the client connects and then waits for a TLS answer that does not come.
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string silent = "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

    const std::string failed = "Unable to fetch version information\r\nCheck internet connection\r\n\r\n";
    struct TCase {
        const char* What;
        std::string Server;
        bool Cancel;
        std::string Message;
    } cases[] = {
        {"cancelled while the server says nothing", silent, true, failed + "The check for updates was cancelled."},
        {"no manifest on the server", rig.Base(), false,
         failed + "The server answered 404 Not Found for " + rig.Url(test::kManifestUrlPath)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Both cases share the seam and the window, so the messages of the first must not count in
        // the second.
        ui.Messages.clear();
        update::UpdateSettings().Server = c.Server;
        std::vector<std::string> titles;
        bool windowAlive = false;
        THttpDownloader::OnShown = [&](THttpDownloader& d) {
            titles.push_back(d.get_title());
            EXPECT_TRUE(d.CancelButton().get_visible());
            if (!c.Cancel) return;
            // the main window still draws while the check waits
            Glib::signal_idle().connect_once([&, dialog = &d] {
                // Runs from the idle queue, which is served only while the main loop turns, so
                // reaching this line already shows that the check does not block the program.
                windowAlive = form->get_mapped() && form->get_window() && form->get_window()->is_viewable();
                dialog->CancelButton().clicked();
            });
        };
        Click();
        THttpDownloader::OnShown = nullptr;
        // Exactly one dialog per check; a second title in the list would fail the comparison.
        EXPECT_EQ(titles, std::vector<std::string>{"Checking for updates…"});
        EXPECT_EQ(ui.Messages, std::vector<std::string>{c.Message});
        if (c.Cancel) {
            EXPECT_TRUE(windowAlive);
        }
        EXPECT_TRUE(form->get_visible());
        EXPECT_EQ(test::ModalDialog(), nullptr);
    }
    close(listener);
}

// A copy built with the placeholder server says so in plain words and asks
// no server at all; another server given for the run is asked as usual.
TEST_F(UpdatesMenu, APlaceholderServerIsNamedAsNoServerAtAll) {
    const std::string builtIn = update::BuiltInUpdateServer();
    // The length is tested first because size() - 8 would wrap around for a shorter text. The
    // suffix ".invalid" has 8 characters and is a reserved top-level domain that belongs to no
    // real host.
    if (builtIn.size() < 8 || builtIn.compare(builtIn.size() - 8, 8, ".invalid") != 0)
        GTEST_SKIP() << "this build has a real update server: " << builtIn;
    update::UpdateSettings().Server = builtIn;
    bool dialog = false;
    THttpDownloader::OnShown = [&](THttpDownloader&) { dialog = true; };
    Click();
    THttpDownloader::OnShown = nullptr;
    EXPECT_EQ(ui.Messages, std::vector<std::string>{TGtkUpdateHost::kNoUpdateServerText});
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(form->get_visible());
    // The setting still holds the built-in server at this point, yet the loopback URL is accepted:
    // the answer depends on the URL passed in and not on the stored setting.
    EXPECT_FALSE(TGtkUpdateHost::NoUpdateServer(rig.Url(test::kManifestUrlPath)));
    EXPECT_TRUE(TGtkUpdateHost::NoUpdateServer(builtIn + test::kManifestUrlPath));
}

} // namespace
} // namespace qm
