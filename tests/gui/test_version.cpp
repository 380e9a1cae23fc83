// The program's own version as read back from its embedded version information.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "about/uVersionInfo.h"

namespace qm {
namespace {

std::string StringEntry(const char* key) {
    GBytes* bytes = g_resources_lookup_data(kVersionResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes)
        return {};
    GKeyFile* kf = g_key_file_new();
    std::string value;
    if (g_key_file_load_from_bytes(kf, bytes, G_KEY_FILE_NONE, nullptr))
        if (gchar* v = g_key_file_get_string(kf, "StringFileInfo", key, nullptr)) {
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
    const char* Name;
    const char* Ini;
    TVersRec Expected;
};

const TVersionCase kCases[] = {
    {"release", "[FileVersion]\nMajor=1\nMinor=0\nRevision=15\nBuild=0\n", {1, 0, 15, 0, "", 0}},
    {"all16bit", "[FileVersion]\nMajor=65535\nMinor=65535\nRevision=65535\nBuild=65535\n",
     {65535, 65535, 65535, 65535, "", 0}},
    {"nosection", "[StringFileInfo]\nProductVersion=9.9.9\n", {0, 0, 0, 0, "", 0}},
    {"notini", "this is not a key file\n\x01\x02", {0, 0, 0, 0, "", 0}},
    {"badparts", "[FileVersion]\nMajor=x\nMinor=70000\nRevision=-1\nBuild=7\n", {0, 0, 0, 7, "", 0}},
    {"empty", "", {0, 0, 0, 0, "", 0}},
};

class OtherVersionInformation : public testing::Test {
protected:
    static GResource* s_resource;
    static std::string s_dir;

    static void SetUpTestSuite() {
        gchar* dir = g_dir_make_tmp("qm-version-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        s_dir = dir;
        g_free(dir);
        std::ofstream xml(s_dir + "/v.gresource.xml");
        xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources><gresource prefix=\"/qmtest\">\n";
        for (const TVersionCase& c : kCases) {
            std::ofstream(s_dir + "/" + c.Name + ".ini", std::ios::binary) << c.Ini;
            xml << "<file>" << c.Name << ".ini</file>\n";
        }
        xml << "</gresource></gresources>\n";
        xml.close();
        const std::string cmd = "glib-compile-resources --sourcedir=" + s_dir + " --target=" + s_dir +
                                "/v.gresource " + s_dir + "/v.gresource.xml";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        s_resource = g_resource_load((s_dir + "/v.gresource").c_str(), nullptr);
        ASSERT_NE(s_resource, nullptr);
        g_resources_register(s_resource);
    }
    static void TearDownTestSuite() {
        if (s_resource) {
            g_resources_unregister(s_resource);
            g_resource_unref(s_resource);
            s_resource = nullptr;
        }
        for (const TVersionCase& c : kCases)
            g_remove((s_dir + "/" + c.Name + ".ini").c_str());
        g_remove((s_dir + "/v.gresource.xml").c_str());
        g_remove((s_dir + "/v.gresource").c_str());
        g_rmdir(s_dir.c_str());
    }
};

GResource* OtherVersionInformation::s_resource = nullptr;
std::string OtherVersionInformation::s_dir;

TEST_F(OtherVersionInformation, FourPartsOrZeroWhereUnreadable) {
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
