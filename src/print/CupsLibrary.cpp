#include "print/CupsLibrary.h"

#include "report/Errors.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace qm {

namespace {

// The soname of Debian's libcups2 (the run-time package; libcups2-dev is
// needed only to build).
constexpr const char* kLibrary = "libcups.so.2";

struct TLoaded {
    TCupsLibrary Api;
    std::string Error;   // empty when every function was found
};

TLoaded Load() {
    TLoaded l;
    void* h = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = ::dlerror();
        l.Error = std::string("Printing needs the CUPS library (") + kLibrary +
                  ", Debian package libcups2), which could not be loaded: " + (why ? why : "unknown error") + ".";
        return l;
    }
    // Function pointers from dlsym: POSIX guarantees the conversion.
#define QM_CUPS_RESOLVE(name)                                                                        \
    if (l.Error.empty()) {                                                                           \
        l.Api.name = reinterpret_cast<decltype(&::name)>(::dlsym(h, #name));                         \
        if (!l.Api.name)                                                                             \
            l.Error = std::string("Printing needs the CUPS library (") + kLibrary +                  \
                      "), but the one installed has no function " #name ": update the package libcups2."; \
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    QM_CUPS_FUNCTIONS(QM_CUPS_RESOLVE)
#pragma GCC diagnostic pop
#undef QM_CUPS_RESOLVE
    // The handle is kept: libcups keeps per-thread state and atexit work of its own.
    return l;
}

} // namespace

const TCupsLibrary& Cups() {
    static std::once_flag once;
    static TLoaded loaded;
    std::call_once(once, [] { loaded = Load(); });
    if (!loaded.Error.empty()) throw EReportError(loaded.Error);
    return loaded.Api;
}

} // namespace qm
