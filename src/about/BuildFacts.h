// Facts about the program's build, fixed when it is compiled: the compile
// date and time in UTC, the GTK version compiled against, the compiler and
// its version, the processor family compiled for. The About dialog shows them.
#pragma once

#include <string>

namespace qm {

struct TBuildFacts {
    const char* Date;              // "Mmm dd yyyy" as the compiler writes __DATE__, in UTC
    const char* Time;              // "hh:mm:ss" (__TIME__), in UTC
    int GtkMajor, GtkMinor, GtkMicro;
    const char* CompilerName;      // "GCC", "Clang"
    const char* CompilerVersion;   // "12.2.0"
    const char* TargetCPU;         // "x86_64", "i386", "aarch64", ...
};

// The facts of this program's build (about/facts/BuildStamp.cpp, compiled
// with the clock in UTC; a set SOURCE_DATE_EPOCH is the compile time).
const TBuildFacts& BuildFacts();

// "GTK v3.24.38"
std::string ToolkitText(const TBuildFacts& f);
// "GCC v12.2.0"
std::string CompilerText(const TBuildFacts& f);
// "Nov  8 2025", "08:15:56" -> "2025-11-08 at 08:15:56"; "" when the date is
// not in the compiler's form.
std::string CompileDateText(const char* date, const char* time);
// "i386" -> "32 bit (i386)", "x86_64" -> "64 bit (x86_64)", any other name as it is.
std::string TargetCPUText(const std::string& cpu);

} // namespace qm
