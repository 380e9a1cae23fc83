// Placeholder until printing lands.
#include "print/ReportPrinter.h"
#include "report/Errors.h"

namespace qm {
std::vector<int> PrintReport(const TfrxReport&, const TPrintRequest&) {
    throw EReportError("Printing is not available in this build");
}
} // namespace qm
