// Quillmark: labels for the equipment of telecommunication sites.
#include <gtkmm.h>

#include <cstdio>
#include <string>
#include <vector>

#include "about/uVersionInfo.h"
#include "app/CommandLine.h"
#include "ui/GtkSeam.h"
#include "app/uMain.h"
#include "ui/uReport.h"
#include "update/HeadlessUpdate.h"
#include "update/Install.h"

namespace {

int BadOptions(const std::string& text) {
    std::fprintf(stderr, "quillmark: %s\nTry 'quillmark --help'.\n", text.c_str());
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    // The install script's own command, exactly as the script writes it.
    if (argc >= 2 && std::string(argv[1]) == "--install-update")
        return qm::update::RunInstallCommand(std::vector<std::string>(argv + 2, argv + argc));
    // The options come first: --check-for-updates runs without GTK and
    // needs no display.
    const qm::TCommandLine cl = qm::ParseCommandLine(argc, argv);
    if (!cl.Error.empty())
        return BadOptions(cl.Error);
    if (cl.Help) {
        std::fputs(qm::UsageText().c_str(), stdout);
        return 0;
    }
    qm::update::TUpdateSettings& updates = qm::update::UpdateSettings();
    if (cl.UpdateServer)
        updates.Server = *cl.UpdateServer;
    if (cl.UpdateCaFile)
        updates.CaFile = *cl.UpdateCaFile;
    if (cl.UpdatePublicKey)
        updates.PublicKey = *cl.UpdatePublicKey;
    if (cl.Version) {
        const qm::TVersRec v = qm::TfrmVersionInfo::GetVersion();
        std::fputs(qm::VersionText(v.Major, v.Minor, v.Revision, v.Build, updates.PublicKey).c_str(), stdout);
        return 0;
    }
    if (cl.CheckForUpdates) {
        if (!cl.Rest.empty() || !cl.Positional.empty())
            return BadOptions("unexpected argument \"" + (cl.Rest.empty() ? cl.Positional : cl.Rest).front() + "\"");
        return qm::update::RunHeadlessUpdateCheck(updates, qm::TfrmVersionInfo::GetVersion());
    }

    // 1. The program's units: the user talks to us through GTK message boxes,
    //    and an exception that escapes a handler is shown and the program goes on.
    static qm::TGtkSeam seam;
    qm::SetUi(&seam);
    qm::InstallExceptionHandler();

    // 2. Forms are created only from their own layout resource: CreateForm
    //    refuses a form class whose layout is missing (qm::LoadFormLayout).

    // 3. Scaling forms to the screen's resolution is GTK's own business
    //    (GDK_SCALE / Xft.dpi); there is nothing to switch on.

    // 4. The application object (this also initialises GTK, which takes its
    //    own options from what is left).
    std::vector<char*> gtkArgs{argv[0]};
    for (const std::string& a : cl.Rest)
        gtkArgs.push_back(const_cast<char*>(a.c_str()));
    gtkArgs.push_back(nullptr);
    int gtkArgc = static_cast<int>(gtkArgs.size()) - 1;
    char** gtkArgv = gtkArgs.data();
    auto app = Gtk::Application::create(gtkArgc, gtkArgv, "org.quillmark.Quillmark", Gio::APPLICATION_NON_UNIQUE);
    // What GTK leaves, and what follows "--", is a saved report to open in
    // the preview (quillmark FILE).
    std::vector<std::string> files;
    for (int i = 1; i < gtkArgc; ++i) {
        const std::string a = gtkArgv[i];
        if (a.size() > 1 && a[0] == '-')
            return BadOptions("unknown option \"" + a + "\"");
        files.push_back(a);
    }
    files.insert(files.end(), cl.Positional.begin(), cl.Positional.end());
    if (files.size() > 1)
        return BadOptions("give one report file, not \"" + files[1] + "\" as well");

    try {
        // 5. The main form first, then the report host.
        std::unique_ptr<qm::TMain> mainForm = qm::TMain::Create();
        std::unique_ptr<qm::TReport> report = qm::TReport::Create();

        // A report file opens over the main window once the loop runs.
        if (!files.empty())
            Glib::signal_idle().connect_once([file = files.front()] { qm::OpenReportFile(file); });

        // 6. Run until the main window closes (the file was ours, not the
        //    application's to open).
        const int rc = app->run(*mainForm, 1, gtkArgv);
        qm::SetUi(nullptr);
        return rc;
    } catch (...) {
        std::fprintf(stderr, "quillmark: %s\n", qm::CurrentExceptionText().c_str());
        qm::SetUi(nullptr);
        return 1;
    }
}
