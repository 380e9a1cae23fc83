// Quillmark: labels for the equipment of telecommunication sites.
#include <gtkmm.h>

#include <cstdio>

#include "app/GtkSeam.h"
#include "app/uMain.h"
#include "app/uReport.h"

int main(int argc, char* argv[]) {
    // 1. The program's units: the user talks to us through GTK message boxes,
    //    and an exception that escapes a handler is shown and the program goes on.
    static qm::TGtkSeam seam;
    qm::SetUi(&seam);
    qm::InstallExceptionHandler();

    // 2. Forms are created only from their own layout resource: CreateForm
    //    refuses a form class whose layout is missing (qm::LoadFormLayout).

    // 3. Scaling forms to the screen's resolution is GTK's own business
    //    (GDK_SCALE / Xft.dpi); there is nothing to switch on.

    // 4. The application object (this also initialises GTK).
    auto app = Gtk::Application::create(argc, argv, "org.quillmark.Quillmark", Gio::APPLICATION_NON_UNIQUE);

    try {
        // 5. The main form first, then the report host.
        std::unique_ptr<qm::TMain> mainForm = qm::TMain::Create();
        std::unique_ptr<qm::TReport> report = qm::TReport::Create();

        // 6. Run until the main window closes.
        const int rc = app->run(*mainForm);
        qm::SetUi(nullptr);
        return rc;
    } catch (...) {
        std::fprintf(stderr, "quillmark: %s\n", qm::CurrentExceptionText().c_str());
        qm::SetUi(nullptr);
        return 1;
    }
}
