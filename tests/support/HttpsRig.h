// The loopback update server of tests/fixtures/https-rig.sh, one per test:
// its own folder, certificates, files, routes and request log; stopped by
// its PID when the object goes.
//   qm::test::THttpsRig rig;
//   rig.Put("/WebUpdates/.UpdateInfo/QuillmarkVersion.ini", qm::test::Manifest(5, "q.7z", sum));
//   rig.Route("/WebUpdates/Quillmark/q.7z", R"({"kind": "chunked"})");
//   ... rig.Base() ... rig.CaFile ... rig.Requests()
// Needs QM_FIXTURES (the fixtures folder) defined by the build.
#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace qm::test {

// Lowercase hex SHA-256 of the bytes.
inline std::string Sha256Hex(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    std::string out;
    char b[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(b, sizeof b, "%02x", md[i]);
        out += b;
    }
    return out;
}

// Runs a command line through /bin/sh; its exit status.
inline int Shell(const std::string& cmd) {
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A single-quoted shell word.
inline std::string Sq(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A manifest text.
inline std::string Manifest(int revision, const std::string& fileName, const std::string& checksum,
                            int major = 1, int minor = 0, int build = 0, long long fileSize = 0) {
    std::ostringstream s;
    s << "[VersInfo]\nMajor=" << major << "\nMinor=" << minor << "\nRevision=" << revision << "\nBuild=" << build
      << "\n\n[Linux]\nFileName=" << fileName << "\nChecksum=" << checksum << "\nFileSize=" << fileSize << "\n";
    return s.str();
}

inline constexpr const char* kManifestUrlPath = "/WebUpdates/.UpdateInfo/QuillmarkVersion.ini";
inline std::string ArchiveUrlPath(const std::string& name) { return "/WebUpdates/Quillmark/" + name; }

// A 7-Zip archive (real 7za) holding the files {name, content} at its top level.
inline std::string Make7z(const std::vector<std::pair<std::string, std::string>>& files, bool executable = true) {
    TTempDir work("qm-7z");
    std::string names;
    for (const auto& [name, content] : files) {
        WriteAll(work / name, content);
        if (executable)
            chmod((work / name).c_str(), 0755);
        names += " " + Sq(name);
    }
    const std::string out = work / "out.7z";
    if (Shell("cd " + Sq(work.Str()) + " && 7za a -t7z -bso0 -bsp0 out.7z" + names + " >/dev/null") != 0)
        throw std::runtime_error("7za failed");
    return ReadAll(out);
}

class THttpsRig {
public:
    THttpsRig() {
        Dir = FDir.Str();
        Www = Dir + "/www";
        std::filesystem::create_directories(Www);
        // The server ends with this process too, should it crash or be killed.
        if (Shell("RIG_OWNER=" + std::to_string(getpid()) + " " + std::string(QM_FIXTURES) + "/https-rig.sh up " +
                  Sq(Dir) + " >/dev/null") != 0)
            throw std::runtime_error("the HTTPS rig did not start: " + ReadAll(Dir + "/server.log"));
        std::istringstream env(ReadAll(Dir + "/rig.env"));
        std::string line;
        while (std::getline(env, line)) {
            const auto eq = line.find('=');
            if (eq != std::string::npos)
                FEnv[line.substr(0, eq)] = line.substr(eq + 1);
        }
        Port = std::stoi(FEnv.at("PORT"));
        WrongPort = std::stoi(FEnv.at("WRONG_PORT"));
        OtherPort = std::stoi(FEnv.at("OTHER_PORT"));
        HttpPort = std::stoi(FEnv.at("HTTP_PORT"));
        CaFile = FEnv.at("CA");
        OtherCaFile = FEnv.at("OTHER_CA");
    }
    ~THttpsRig() { Shell(std::string(QM_FIXTURES) + "/https-rig.sh down " + Sq(Dir) + " >/dev/null 2>&1"); }
    THttpsRig(const THttpsRig&) = delete;
    THttpsRig& operator=(const THttpsRig&) = delete;

    std::string Base() const { return "https://127.0.0.1:" + std::to_string(Port); }
    std::string Url(const std::string& path) const { return Base() + path; }

    // A file the server hands out at urlPath.
    void Put(const std::string& urlPath, const std::string& content) const { WriteAll(Www + urlPath, content); }
    // A behaviour for urlPath (a JSON object, see https-rig-server.py).
    void Route(const std::string& urlPath, const std::string& json) {
        FRoutes[urlPath] = json;
        std::string all = "{";
        for (const auto& [p, j] : FRoutes)
            all += (all.size() > 1 ? ",\n" : "\n") + std::string("\"") + p + "\": " + j;
        all += "\n}\n";
        WriteAll(Dir + "/routes.json.tmp", all);
        std::filesystem::rename(Dir + "/routes.json.tmp", Dir + "/routes.json");
    }
    // "<listener> GET <path>" for each request so far (listener: good, wrong, other, http).
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        std::istringstream s(ReadAll(Dir + "/requests.log"));
        std::string line;
        while (std::getline(s, line))
            out.push_back(line);
        return out;
    }

    std::string Dir, Www, CaFile, OtherCaFile;
    int Port = 0, WrongPort = 0, OtherPort = 0, HttpPort = 0;

private:
    TTempDir FDir{"qm-rig"};
    std::map<std::string, std::string> FEnv;
    std::map<std::string, std::string> FRoutes;
};

} // namespace qm::test
