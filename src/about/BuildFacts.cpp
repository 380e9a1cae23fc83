/*
 * Builds the wording of the build facts that the About dialog lists. Each function works only on
 * its arguments, so none depends on another or on call order.
 */
#include "about/BuildFacts.h"

#include <cstdio>
#include <cstring>

namespace qm {

std::string ToolkitText(const TBuildFacts& f) {
    return "GTK v" + std::to_string(f.GtkMajor) + "." + std::to_string(f.GtkMinor) + "." + std::to_string(f.GtkMicro);
}

std::string CompilerText(const TBuildFacts& f) { return std::string(f.CompilerName) + " v" + f.CompilerVersion; }

std::string CompileDateText(const char* date, const char* time) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char mon[4] = "";
    int day = 0, year = 0;
    // "%3s" fills mon[4] with its ending zero, and "%d" skips the padding blank of a one-digit
    // day: "Nov  8 2025" gives Nov, 8, 2025.
    if (std::sscanf(date, "%3s %d %d", mon, &day, &year) != 3)
        return {};
    // 0 stands for a name not found, so months count from 1.
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (std::strcmp(mon, months[i]) == 0) month = i + 1;
    if (month == 0)
        return {};
    // year/month/day at the time, then every "/" becomes "-"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d at %s", year, month, day, time);
    return buf;
}

std::string TargetCPUText(const std::string& cpu) {
    if (cpu == "i386") return "32 bit (i386)";
    if (cpu == "x86_64") return "64 bit (x86_64)";
    return cpu;
}

} // namespace qm
