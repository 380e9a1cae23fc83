// The program's own version, read back from the version information that the
// build embeds (resource /org/quillmark/version.ini, section [FileVersion]),
// and the About dialog that shows it.
#pragma once

#include <cstdint>
#include <string>

namespace qm {

struct TVersRec {
    std::int32_t Major = 0;
    std::int32_t Minor = 0;
    std::int32_t Revision = 0;
    std::int32_t Build = 0;
    std::string Checksum;        // SHA-256 of a release archive, lowercase hex; empty for the own version
    std::int64_t FileSize = 0;   // size of that archive in bytes; 0 for the own version
};

// Where the build puts the version information.
inline constexpr const char* kVersionResource = "/org/quillmark/version.ini";

// The version information read from a resource path: the four numbers of its
// [FileVersion] section (each a 16-bit part). A missing or unreadable resource
// is no error and yields 0.0.0.0.
TVersRec GetVersionFrom(const std::string& resourcePath);

// The version information dialog. Its widgets are TfrmVersionInfo::TForm
// (about/uVersionInfoForm.h), so this header needs no toolkit.
class TfrmVersionInfo {
public:
    class TForm;

    // The running program's version; 0.0.0.0 when it carries none.
    static TVersRec GetVersion() { return GetVersionFrom(kVersionResource); }
    // Shows the dialog modally and frees it; returns its modal result.
    static int Execute();
};

// "Quillmark v%d.%d.%d" with Major, Minor and Revision.
std::string VersionTitle(const TVersRec& v);

} // namespace qm
