// The CUPS client library, loaded when something is printed rather than at
// every start of the program: only printing needs it, and libcups with the
// libraries it pulls in costs start-up time and memory. The declarations
// come from <cups/cups.h>; the functions are found with dlopen/dlsym and
// called through the table below (Cups().cupsServer(), ...).
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

namespace qm {

// Every libcups function the print path calls.
#define QM_CUPS_FUNCTIONS(X)                                                                              \
    X(cupsServer) X(ippPort) X(cupsEncryption) X(cupsUser) X(httpConnect2) X(httpClose) X(httpGetFd)      \
    X(httpError) X(httpSetTimeout) X(httpWrite2) X(httpAssembleURIf) X(cupsGetDefault2) X(cupsDoRequest) \
    X(ippNewRequest) X(ippAddString) X(ippAddStrings) X(ippAddInteger) X(ippFindAttribute) X(ippGetString) \
    X(ippGetInteger) X(ippGetBoolean) X(ippGetStatusCode) X(ippDelete) X(cupsAddOption) X(cupsFreeOptions)  \
    X(cupsCreateJob) X(cupsStartDocument) X(cupsWriteRequestData) X(cupsGetResponse) X(cupsCancelJob2)      \
    X(cupsLastError) X(cupsLastErrorString) X(ippErrorString) X(cupsGetPPD2) X(ppdOpenFile) X(ppdClose)

// The PPD functions are marked deprecated; they are still how CUPS tells a
// queue's driver options and paper sizes, the way its own lpoptions does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct TCupsLibrary {
#define QM_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    QM_CUPS_FUNCTIONS(QM_CUPS_POINTER)
#undef QM_CUPS_POINTER
};
#pragma GCC diagnostic pop

// Loads libcups on first use (once per process; it stays loaded). Throws
// EReportError saying what is missing when the library or one of its
// functions cannot be found.
const TCupsLibrary& Cups();

} // namespace qm
