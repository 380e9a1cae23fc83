// The program's own version as read back from its embedded version information.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <string>

#include "about/uVersionInfo.h"
#include "gui/GuiTest.h"

namespace qm {
namespace {

// Checks how version numbers are read from key files embedded as GLib resources, and how they
// become the title. StringEntry reads the program's own resource directly, which gives the first
// test a text to hold against the numbers from GetVersion; it returns an empty string if the
// resource, the format or the key fails. The other tests give GetVersionFrom a path that does not
// exist and a table of small ini texts, where what cannot be read must come back as 0.
std::string StringEntry(const char* key) {
    GBytes* bytes = g_resources_lookup_data(kVersionResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes)
        return {};
    GKeyFile* kf = g_key_file_new();
    std::string value;
    if (g_key_file_load_from_bytes(kf, bytes, G_KEY_FILE_NONE, nullptr))
        if (gchar* v = g_key_file_get_string(kf, "StringFileInfo", key, nullptr)) {
            // GLib hands over a newly allocated string, so it is copied and then freed.
            value = v;
            g_free(v);
        }
    g_key_file_free(kf);
    g_bytes_unref(bytes);
    return value;
}

TEST(OwnVersion, ComesFromTheEmbeddedVersionInformation) {
    const TVersRec v = TfrmVersionInfo::GetVersion();
    // the build writes the same project version into both places
    const std::string product = StringEntry("ProductVersion");
    ASSERT_FALSE(product.empty()) << "the version information is not linked in";
    EXPECT_EQ(std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." + std::to_string(v.Revision),
              product);
    EXPECT_EQ(VersionTitle(v), "Quillmark v" + product);
    // Two places that both say 0.0.0 would agree with each other, so agreement alone is not
    // enough.
    EXPECT_GT(v.Major + v.Minor + v.Revision, 0);
    EXPECT_EQ(v.Checksum, "");
    EXPECT_EQ(v.FileSize, 0);
}

TEST(OwnVersion, MissingResourceIsZeroWithoutError) {
    const TVersRec v = GetVersionFrom("/org/quillmark/no-such-version.ini");
    EXPECT_EQ(v.Major, 0);
    EXPECT_EQ(v.Minor, 0);
    EXPECT_EQ(v.Revision, 0);
    EXPECT_EQ(v.Build, 0);
    EXPECT_EQ(VersionTitle(v), "Quillmark v0.0.0");
}

TEST(OwnVersion, TitleShowsThreeOfTheFourNumbers) {
    EXPECT_EQ(VersionTitle({2, 3, 4, 5, "", 0}), "Quillmark v2.3.4");
    EXPECT_EQ(VersionTitle({65535, 0, 15, 0, "", 0}), "Quillmark v65535.0.15");
}

// Version information of other programs, compiled into a resource of its own
// by the same tool the build uses.
struct TVersionCase {
    // Serves as file name and as trace text, so it must be unique in the table: "release" becomes
    // /qmtest/release.ini.
    const char* Name;
    const char* Ini;
    TVersRec Expected;
};

// Each part is judged by itself. In badparts, x is no number, 70000 is above 65535 and -1 is below
// 0, so all three become 0, yet Build keeps its 7.
const TVersionCase kCases[] = {
    {"release", "[FileVersion]\nMajor=1\nMinor=0\nRevision=15\nBuild=0\n", {1, 0, 15, 0, "", 0}},
    {"all16bit", "[FileVersion]\nMajor=65535\nMinor=65535\nRevision=65535\nBuild=65535\n",
     {65535, 65535, 65535, 65535, "", 0}},
    {"nosection", "[StringFileInfo]\nProductVersion=9.9.9\n", {0, 0, 0, 0, "", 0}},
    {"notini", "this is not a key file\n\x01\x02", {0, 0, 0, 0, "", 0}},
    {"badparts", "[FileVersion]\nMajor=x\nMinor=70000\nRevision=-1\nBuild=7\n", {0, 0, 0, 7, "", 0}},
    {"empty", "", {0, 0, 0, 0, "", 0}},
};

TEST(OtherVersionInformation, FourPartsOrZeroWhereUnreadable) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const TVersionCase& c : kCases)
        files.emplace_back(std::string(c.Name) + ".ini", c.Ini);
    // Holds the compiled files for the lookups in the loop below, so it has to stay in scope until
    // the loop ends.
    test::TTestResource resource("/qmtest", files);
    ASSERT_TRUE(resource.Ok());
    for (const TVersionCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        const TVersRec v = GetVersionFrom(std::string("/qmtest/") + c.Name + ".ini");
        EXPECT_EQ(v.Major, c.Expected.Major);
        EXPECT_EQ(v.Minor, c.Expected.Minor);
        EXPECT_EQ(v.Revision, c.Expected.Revision);
        EXPECT_EQ(v.Build, c.Expected.Build);
        EXPECT_EQ(v.Checksum, "");
        EXPECT_EQ(v.FileSize, 0);
    }
}

} // namespace
} // namespace qm
