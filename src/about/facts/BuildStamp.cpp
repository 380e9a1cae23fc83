// The facts of the build, from the compiler's own macros. The build compiles
// this file with the clock set to UTC (so __DATE__ and __TIME__ are UTC; with
// SOURCE_DATE_EPOCH set the compiler takes that time instead) and again
// whenever a source of the program changes, so the stamp is the time the
// program was last compiled.
#include <gtk/gtk.h>

#include "about/BuildFacts.h"

#define QM_STR2(x) #x
#define QM_STR(x) QM_STR2(x)

#if defined(__clang__)
#define QM_COMPILER_NAME "Clang"
#define QM_COMPILER_VERSION QM_STR(__clang_major__) "." QM_STR(__clang_minor__) "." QM_STR(__clang_patchlevel__)
#elif defined(__GNUC__)
#define QM_COMPILER_NAME "GCC"
#define QM_COMPILER_VERSION QM_STR(__GNUC__) "." QM_STR(__GNUC_MINOR__) "." QM_STR(__GNUC_PATCHLEVEL__)
#else
#define QM_COMPILER_NAME "C++ compiler"
#define QM_COMPILER_VERSION QM_STR(__cplusplus)
#endif

#if defined(__x86_64__)
#define QM_TARGET_CPU "x86_64"
#elif defined(__i386__)
#define QM_TARGET_CPU "i386"
#elif defined(__aarch64__)
#define QM_TARGET_CPU "aarch64"
#elif defined(__arm__)
#define QM_TARGET_CPU "arm"
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
#define QM_TARGET_CPU "powerpc64le"
#elif defined(__powerpc64__)
#define QM_TARGET_CPU "powerpc64"
#elif defined(__powerpc__)
#define QM_TARGET_CPU "powerpc"
#elif defined(__riscv) && __riscv_xlen == 64
#define QM_TARGET_CPU "riscv64"
#elif defined(__riscv)
#define QM_TARGET_CPU "riscv32"
#elif defined(__s390x__)
#define QM_TARGET_CPU "s390x"
#elif defined(__loongarch64)
#define QM_TARGET_CPU "loongarch64"
#elif defined(__mips64)
#define QM_TARGET_CPU "mips64"
#elif defined(__mips__)
#define QM_TARGET_CPU "mips"
#elif defined(__sparc__) && defined(__arch64__)
#define QM_TARGET_CPU "sparc64"
#else
#define QM_TARGET_CPU "unknown"
#endif

namespace qm {

const TBuildFacts& BuildFacts() {
    static const TBuildFacts facts{
        __DATE__, __TIME__, GTK_MAJOR_VERSION, GTK_MINOR_VERSION, GTK_MICRO_VERSION,
        QM_COMPILER_NAME, QM_COMPILER_VERSION, QM_TARGET_CPU,
    };
    return facts;
}

} // namespace qm
