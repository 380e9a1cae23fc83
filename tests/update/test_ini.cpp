// The manifest's INI reader: names without case, quotes, blanks, Windows line
// ends and byte-order mark, the first of duplicate keys, strict numbers; and
// a generative round trip plus random input that must never upset it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "update/IniFile.h"

namespace qm::update {
namespace {

// Each text goes through the same two lookups, Revision in VersInfo and FileName in Linux, so a
// new case needs only a text and the two expected results. The lookups use the names in one fixed
// spelling, which makes the cases with other spellings prove that both section and key are matched
// without case.
TEST(IniFile, ReadsTheWaysAManifestIsWritten) {
    struct Case {
        const char* Name;
        std::string Text;
        std::int32_t Revision;
        std::string FileName;
    };
    // Quotes come off only as a matching pair at both ends, and the blanks between them are then
    // kept: "\" q 1.7z \"" reads as " q 1.7z ", while "\"q.7z'" stays as written. A header without
    // its closing bracket opens no section, so the Revision below it is not found, yet the next
    // good header puts the reader back on track.
    const Case cases[] = {
        {"plain", "[VersInfo]\nRevision=5\n[Linux]\nFileName=q.7z\n", 5, "q.7z"},
        {"names in any case", "[versinfo]\nREVISION=5\n[LINUX]\nfilename=q.7z\n", 5, "q.7z"},
        {"CR LF line ends", "[VersInfo]\r\nRevision=5\r\n[Linux]\r\nFileName=q.7z\r\n", 5, "q.7z"},
        {"byte-order mark", "\xEF\xBB\xBF[VersInfo]\r\nRevision=5\r\n[Linux]\r\nFileName=q.7z\r\n", 5, "q.7z"},
        {"blanks around", "  [ VersInfo ]  \n\t Revision \t=\t 5 \t\n[Linux]\nFileName =  q.7z  \n", 5, "q.7z"},
        {"double quotes", "[VersInfo]\nRevision=\"5\"\n[Linux]\nFileName=\" q 1.7z \"\n", 5, " q 1.7z "},
        {"single quotes", "[VersInfo]\nRevision='5'\n[Linux]\nFileName='q.7z'\n", 5, "q.7z"},
        {"unmatched quotes stay", "[VersInfo]\nRevision=5\n[Linux]\nFileName=\"q.7z'\n", 5, "\"q.7z'"},
        {"first duplicate wins", "[VersInfo]\nRevision=5\nrevision=9\n[Linux]\nFileName=a\nFileName=b\n", 5, "a"},
        {"first across repeated sections", "[VersInfo]\nRevision=5\n[Linux]\nFileName=a\n[VERSINFO]\nRevision=9\n", 5, "a"},
        {"comments and junk lines", "; note\n# note\n[VersInfo]\njunk\n=7\nRevision=5\n[Linux]\nFileName=q.7z\n", 5, "q.7z"},
        {"keys before any section", "Revision=9\nFileName=x\n[VersInfo]\n[Linux]\n", 0, ""},
        {"other sections ignored", "[Windows]\nFileName=w.exe\n[VersInfo]\nRevision=5\n[Linux]\nFileName=q.7z\n", 5, "q.7z"},
        {"last line without end", "[VersInfo]\nRevision=5\n[Linux]\nFileName=q.7z", 5, "q.7z"},
        {"empty value", "[VersInfo]\nRevision=\n[Linux]\nFileName=\n", 0, ""},
        {"value holding =", "[VersInfo]\nRevision=5\n[Linux]\nFileName=a=b\n", 5, "a=b"},
        {"broken header hides its keys", "[VersInfo\nRevision=5\n[Linux]\nFileName=q.7z\n", 0, "q.7z"},
        {"empty text", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TIniFile ini(c.Text);
        // The defaults 0 and "" are also the results wanted where nothing is found, so the cases
        // with keys before any section or with empty values pass by way of the default.
        EXPECT_EQ(ini.ReadInteger("VersInfo", "Revision", 0), c.Revision);
        EXPECT_EQ(ini.ReadString("Linux", "FileName", ""), c.FileName);
    }
}

// A number that cannot be read counts the same as a missing key: the caller gets its own default
// and no part of the digits, so "5a" gives the default and not 5.
TEST(IniFile, ANumberIsTheWholeValueOrTheDefault) {
    struct Case {
        const char* Value;
        bool Readable;
        // Used only when Readable is true; the zeros in the other rows are fillers.
        std::int64_t Want;
    };
    const Case cases[] = {
        {"5", true, 5},
        {"+5", true, 5},
        {"-5", true, -5},
        {"007", true, 7},
        {" 5 ", true, 5},
        {"\"5\"", true, 5},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647LL - 1},
        {"2147483648", false, 0},   // beyond 32 bits: unreadable, not clamped
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"5\r", true, 5},           // a Windows line end is no part of the value
        {"5a", false, 0},
        {"5 6", false, 0},
        {"0x10", false, 0},
        {"1.0", false, 0},
        {"1e3", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"+-5", false, 0},
        {"--5", false, 0},
        {"\" 5\"", false, 0},       // blanks inside quotes are part of the value
        {"\xd9\xa5", false, 0},     // an Arabic-Indic five is no decimal digit here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        // The added line feed turns the value "5\r" into a line with a Windows end.
        const TIniFile ini(std::string("[VersInfo]\nRevision=") + c.Value + "\n");
        // No row wants -77, so getting it back can only mean that the default was taken.
        EXPECT_EQ(ini.ReadInteger("VersInfo", "Revision", -77), c.Readable ? c.Want : -77);
    }
    // the 64-bit reader has its own range
    const TIniFile big("[Linux]\nFileSize=9223372036854775807\nA=9223372036854775808\nB=4294967296\n");
    // This is the largest signed 64-bit value; the key A is one higher and has to fall back to the
    // default.
    EXPECT_EQ(big.ReadInt64("Linux", "FileSize", 0), 9223372036854775807LL);
    EXPECT_EQ(big.ReadInt64("Linux", "A", -1), -1);
    EXPECT_EQ(big.ReadInt64("Linux", "B", 0), 4294967296LL);
    // B is 2 to the power 32. Cutting it down to 32 bits would give 0, so the default -1 shows
    // that the range is checked and the value is not truncated.
    EXPECT_EQ(big.ReadInteger("Linux", "B", -1), -1);
}

TEST(IniFile, MissingSectionsAndKeysGiveTheDefault) {
    // Major exists, but only in VersInfo; asking for it in Linux below shows that a key is not
    // found through another section.
    const TIniFile ini("[VersInfo]\nMajor=1\n");
    EXPECT_EQ(ini.ReadInteger("VersInfo", "Revision", 42), 42);
    EXPECT_EQ(ini.ReadInteger("Linux", "Major", 42), 42);
    EXPECT_EQ(ini.ReadString("Linux", "Checksum", "none"), "none");
    EXPECT_EQ(ini.ReadInt64("VersInfo", "FileSize", 7), 7);
}

// Manifests written in every way the rules allow, read back to the values
// they were made from.
TEST(IniFile, GeneratedManifestsReadBackToTheirValues) {
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 rng(20260101);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Works on its own copy of the name. The casts to unsigned char are needed because toupper and
    // tolower are undefined for negative char values.
    const auto recase = [&](std::string s) {
        for (char& c : s)
            if (pick(2))
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            else
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Gives none, one or two characters, all spaces or all tabs.
    const auto blanks = [&] { return std::string(static_cast<std::size_t>(pick(3)), pick(2) ? ' ' : '\t'); };
    for (int round = 0; round < 2000; ++round) {
        // The unsigned 32-bit draw is taken over as signed, so negative revisions turn up about as
        // often as positive ones.
        const std::int32_t revision = static_cast<std::int32_t>(rng());
        // The first draw fills bits 31 to 62 and the second the low 32 bits. The sign bit stays
        // clear, so sizes reach nearly the whole positive 64-bit range but are never negative.
        const std::int64_t size = (static_cast<std::int64_t>(rng()) << 31) ^ rng();
        std::string name = "q";
        // The list has 14 characters and the literal's closing zero byte makes 15, so a name can
        // hold a zero byte too. The 15 has to change together with the list. As every name starts
        // with q, only its end can be touched by trimming.
        for (int i = pick(20); i > 0; --i)
            name += "ab c.-_=;'\"#[]"[pick(15)];
        const std::string eol = pick(2) ? "\r\n" : "\n";
        // Quotes inside the value do no harm here, since only the outer pair is removed: q'a
        // written as 'q'a' reads back as q'a.
        const auto value = [&](const std::string& v) {
            switch (pick(3)) {
            case 0: return v;
            case 1: return "\"" + v + "\"";
            default: return "'" + v + "'";
            }
        };
        const auto line = [&](const std::string& key, const std::string& v) {
            return blanks() + recase(key) + blanks() + "=" + blanks() + v + blanks() + eol;
        };
        std::string text = pick(2) ? "\xEF\xBB\xBF" : "";
        text += "; generated" + eol;
        text += blanks() + "[" + recase("Linux") + "]" + blanks() + eol;
        // the name is quoted whenever blanks or quote characters at its ends would change it
        const bool needsQuotes = name.back() == ' ' || name.back() == '"' || name.back() == '\'';
        // A name that ends in a blank would be trimmed if it were written bare, so the choice is
        // not left to chance for such names.
        text += line("FileName", needsQuotes ? "\"" + name + "\"" : value(name));
        text += line("FileSize", value(std::to_string(size)));
        text += "junk without equals" + eol;
        text += blanks() + "[" + recase("VersInfo") + "]" + eol;
        // A plus sign goes only before values that are not negative, because "+-5" is not a
        // readable number.
        text += line("Revision", value((revision >= 0 && pick(2) ? "+" : "") + std::to_string(revision)));
        text += line("Revision", "1");  // later duplicates are ignored
        // Opening Linux a second time, in other letters, must not let "other" replace the name
        // given first.
        text += "[" + recase("linux") + "]" + eol + line("FileName", "other");
        SCOPED_TRACE(text);
        const TIniFile ini(text);
        // ASSERT ends the test at the first bad round, and the trace above then prints the whole
        // manifest that caused it.
        ASSERT_EQ(ini.ReadInteger("VersInfo", "Revision", 0), revision);
        ASSERT_EQ(ini.ReadInt64("Linux", "FileSize", 0), size);
        ASSERT_EQ(ini.ReadString("Linux", "FileName", ""), name);
    }
}

// Random bytes and mangled manifests: the reader takes anything, and what it
// reads is always a value of the text or the default.
TEST(IniFile, TakesAnyBytes) {
    std::mt19937 rng(7);
    // The starting text is a valid manifest with a byte-order mark, both kinds of quotes and a
    // negative number, so that small damage reaches many branches of the reader.
    const std::string seed = "\xEF\xBB\xBF[VersInfo]\r\nMajor=1\r\nRevision='12'\r\n[Linux]\r\nFileName=\"a b.7z\"\r\nFileSize=-9\r\n";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Odd rounds build up to 299 bytes, seven in eight of them drawn from characters that mean
        // something to the reader, with the literal's closing zero byte as the seventeenth choice.
        // Such text rarely spells a section name, so it mainly exercises the parsing; the damaged
        // manifests of the even rounds get as far as the values.
        if (round % 2) {
            text.resize(rng() % 300);
            for (char& c : text)
                c = static_cast<char>(rng() % 8 ? "[]=\r\n'\" ;#aZ09+-"[rng() % 17] : static_cast<char>(rng()));
        } else {
            text = seed;
            // Counting down to 0 inclusive makes one to six changes. The check for empty text
            // guards the modulo below, which would otherwise divide by zero.
            for (int m = static_cast<int>(rng() % 6); m >= 0 && !text.empty(); --m) {
                const std::size_t at = rng() % text.size();
                switch (rng() % 3) {
                case 0: text.erase(at, 1 + rng() % 4); break;
                case 1: text.insert(at, 1, static_cast<char>(rng())); break;
                default: text[at] = static_cast<char>(rng()); break;
                }
            }
        }
        const TIniFile ini(text);
        const std::string name = ini.ReadString("Linux", "FileName", "");
        // This holds because the reader trims and unquotes but does not rewrite: a name it returns
        // is one unbroken piece of the input.
        ASSERT_TRUE(name.empty() || text.find(name) != std::string::npos);
        const std::int32_t rev = ini.ReadInteger("VersInfo", "Revision", -1);
        // The digits are looked up without their sign, so "+007" passes as 7. The negation is done
        // in 64 bits because the positive counterpart of -2147483648 does not fit in 32.
        ASSERT_TRUE(rev == -1 || text.find(std::to_string(rev < 0 ? -static_cast<std::int64_t>(rev) : rev)) !=
                                     std::string::npos);
        // The result is not looked at; the call only has to come back without upsetting the
        // process.
        ini.ReadInt64("linux", "filesize", 0);
    }
}

} // namespace
} // namespace qm::update
