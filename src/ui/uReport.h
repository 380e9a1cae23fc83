// The report host: a form that is never shown and owns the one report every
// label job prints through. Created at start-up right after the main window
// and alive until the program ends.
//
// A dialog's BuildLabels reaches the report as
//     TfrxReport& r = frxReport();     // same as Report->frxReport
//     r.Clear(); ... r.NewPage() ...; r.ShowReport(true);
// GUI tests get a Report from the shared test set-up (tests/gui/GuiTest.h).
#pragma once

#include <gtkmm.h>
#include <memory>
#include <string>

#include "report/ReportModel.h"

namespace qm {

class TReport : public Gtk::Window {
public:
    static constexpr const char* kUnitName = "uReport";
    static constexpr const char* kClassName = "TReport";

    TReport(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>& builder);
    ~TReport() override;

    // Creates the host from its layout resource; the first one becomes Report.
    static std::unique_ptr<TReport> Create();

    TfrxReport frxReport;
};

// The report host; null until it is created.
extern TReport* Report;

// Report->frxReport; throws qm::Exception when the host does not exist yet.
TfrxReport& frxReport();

// A saved report file opened in the preview (quillmark FILE): the report
// takes the file's pages and is shown; a file that cannot be read is named
// in a message box and the report keeps what it held. True when shown.
bool OpenReportFile(const std::string& path);

} // namespace qm
