#include "batch/BatchKinds.h"

namespace qm {

std::vector<TBatchKind>& BatchKinds() {
    // Function-local, so registrars in other files may run first.
    static std::vector<TBatchKind> kinds;
    return kinds;
}

} // namespace qm
