#include "about/uVersionInfo.h"

#include <gio/gio.h>
#include <glib.h>

#include <cstdio>

namespace qm {

namespace {

// A part of the file version: an unsigned 16-bit number, widened; 0 when
// absent or out of range.
std::int32_t VersionPart(GKeyFile* kf, const char* key) {
    GError* err = nullptr;
    const guint64 v = g_key_file_get_uint64(kf, "FileVersion", key, &err);
    if (err) {
        g_error_free(err);
        return 0;
    }
    return v <= 0xFFFF ? static_cast<std::int32_t>(v) : 0;  // not a 16-bit part: unreadable
}

} // namespace

TVersRec GetVersionFrom(const std::string& resourcePath) {
    TVersRec v;
    GBytes* bytes = g_resources_lookup_data(resourcePath.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes)
        return v;
    GKeyFile* kf = g_key_file_new();
    if (g_key_file_load_from_bytes(kf, bytes, G_KEY_FILE_NONE, nullptr) &&
        g_key_file_has_group(kf, "FileVersion")) {
        v.Major = VersionPart(kf, "Major");
        v.Minor = VersionPart(kf, "Minor");
        v.Revision = VersionPart(kf, "Revision");
        v.Build = VersionPart(kf, "Build");
    }
    g_key_file_free(kf);
    g_bytes_unref(bytes);
    return v;
}

std::string VersionTitle(const TVersRec& v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Quillmark v%d.%d.%d", v.Major, v.Minor, v.Revision);
    return buf;
}

} // namespace qm
