/*
 * Holds one shared report that frxReport() hands out once a TReport exists, and loads saved files
 * into it for the preview.
 */
#include "ui/uReport.h"

#include "ui/Forms.h"
#include "preview/RecentReports.h"
#include "report/ReportFile.h"
#include "report/Seam.h"

namespace qm {

TReport* Report = nullptr;

TReport::TReport(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>&) : Gtk::Window(obj) {
    if (!Report)
        Report = this;
}

TReport::~TReport() {
    // A host that is not the registered one leaves the pointer alone.
    if (Report == this)
        Report = nullptr;
}

std::unique_ptr<TReport> TReport::Create() { return CreateForm<TReport>(kUnitName, kClassName); }

TfrxReport& frxReport() {
    if (!Report)
        throw Exception("The report host has not been created");
    return Report->frxReport;
}

bool OpenReportFile(const std::string& path) {
    TfrxReport& report = frxReport();
    try {
        LoadReport(path, report);
        report.FileName = path;
    } catch (const std::exception& e) {
        Ui().ShowMessage(e.what());
        return false;
    }
    // Reached only after a successful load, so an unreadable file is not added to the recent list.
    AddRecentReport(path);
    report.ShowReport(true);
    return true;
}

} // namespace qm
