// libFuzzer entry for the INI reader (scripts/fuzz-ini.sh builds and runs it
// with AddressSanitizer and UndefinedBehaviorSanitizer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qm::update::TIniFile ini(text);
    // what is read is a part of the text, or the default
    const std::string name = ini.ReadString("Linux", "FileName", "");
    if (!name.empty() && text.find(name) == std::string_view::npos)
        std::abort();
    const std::string sum = ini.ReadString("linux", "CHECKSUM", "-");
    if (sum != "-" && !sum.empty() && text.find(sum) == std::string_view::npos)
        std::abort();
    for (const char* key : {"Major", "Minor", "Revision", "Build"})
        ini.ReadInteger("VersInfo", key, 0);
    ini.ReadInt64("Linux", "FileSize", 0);
    return 0;
}
