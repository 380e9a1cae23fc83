// Reading a PDF back as a user's tools see it: poppler's pdfinfo for the page
// count and every page's size, and a shell command's output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qm::test {

// Runs a shell command; its standard output (and the exit status when asked).
inline std::string RunCommand(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = ::pclose(p);
    if (status) *status = rc;
    return out;
}

struct TPtSize { double W, H; };

struct TPdfInfo {
    int Pages = -1;               // pdfinfo's "Pages:"
    std::vector<TPtSize> Sizes;   // every page's size in points, in page order
};

inline TPdfInfo PdfInfo(const std::string& path) {
    const std::string out = RunCommand("pdfinfo -f 1 -l 100000 '" + path + "' 2>&1");
    TPdfInfo info;
    std::size_t pos = 0;
    if ((pos = out.find("Pages:")) != std::string::npos) info.Pages = std::atoi(out.c_str() + pos + 6);
    pos = 0;
    while ((pos = out.find(" size: ", pos)) != std::string::npos) {
        double w = 0, h = 0;
        if (std::sscanf(out.c_str() + pos, " size: %lf x %lf pts", &w, &h) == 2) info.Sizes.push_back({w, h});
        pos += 7;
    }
    EXPECT_FALSE(info.Sizes.empty()) << "pdfinfo " << path << ": " << out;
    return info;
}

inline std::vector<TPtSize> PdfPageSizes(const std::string& path) { return PdfInfo(path).Sizes; }

} // namespace qm::test
