/*
 * Remembers the first report window created and hands out its report through frxReport(), which
 * throws while no such window exists; destroying that window clears the pointer.
 */
#include "app/uReport.h"

#include "app/Forms.h"

namespace qm {

TReport* Report = nullptr;

TReport::TReport(BaseObjectType* obj, const Glib::RefPtr<Gtk::Builder>&) : Gtk::Window(obj) {
    if (!Report)
        Report = this;
}

TReport::~TReport() {
    if (Report == this)
        Report = nullptr;
}

std::unique_ptr<TReport> TReport::Create() { return CreateForm<TReport>(kUnitName, kClassName); }

TfrxReport& frxReport() {
    if (!Report)
        throw Exception("The report host has not been created");
    return Report->frxReport;
}

} // namespace qm
