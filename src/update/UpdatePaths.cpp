/*
 * Supplies the update's path building, its checks on outside names and addresses, the texts it
 * shows and the install script's text. TUpdater takes its paths from TInstallPaths::For, passes
 * the server's file name through IsUsableRemoteFileName before using it as a local name, and
 * percent-encodes it for the download address. UpdateScriptText puts each path and the checksum
 * through ShellQuote, so the shell sees them as plain words. Apart from reading the environment
 * and the /proc link of the running program, the functions work on their arguments alone.
 */
#include "update/UpdatePaths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "report/Errors.h"

namespace qm::update {

// The lookup is a parameter, so a caller can supply its own variables; the overload without
// arguments passes the process environment. A variable that is set but empty is skipped like a
// missing one.
std::string TempFolder(const std::function<const char*(const char*)>& getEnv) {
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        const char* v = getEnv(name);
        if (v && *v) {
            std::string folder = v;
            // Callers append a file name directly, as FetchVersionInfo does, so "/var/tmp" has to
            // become "/var/tmp/".
            if (folder.back() != '/')
                folder += '/';
            return folder;
        }
    }
    return "/tmp/";
}

std::string TempFolder() {
    return TempFolder([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A DNS name or IPv4 address: dot-separated labels of letters, digits and
// inner hyphens.
bool IsHostName(std::string_view h) {
    if (h.empty() || h.size() > 253)
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = h.find('.', start);
        const std::string_view label = h.substr(start, dot == std::string_view::npos ? h.npos : dot - start);
        // An empty label means a leading, trailing or doubled dot, so "a..b" and "example.org."
        // are both refused. The lengths 63 and 253 are the DNS limits for a label and a whole
        // name.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!IsAlpha(c) && !IsDigit(c) && c != '-')
                return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

// Tests the shape only: brackets, at least one colon, and hex digits, colons or dots inside. The
// shortest text that passes is "[::]"-sized, four characters; a zone suffix fails on its "%".
bool IsIPv6Literal(std::string_view h) {
    if (h.size() < 4 || h.front() != '[' || h.back() != ']')
        return false;
    const std::string_view inner = h.substr(1, h.size() - 2);
    if (inner.find(':') == std::string_view::npos)
        return false;
    for (char c : inner)
        if (!IsHex(c) && c != ':' && c != '.')
            return false;
    return true;
}

} // namespace

bool IsServerAddress(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.substr(0, scheme.size()) != scheme)
        return false;
    std::string_view rest = url.substr(scheme.size());
    std::string_view host = rest, port;
    // A bracketed address is cut at its "]" first, since the colons inside it would otherwise be
    // taken for the start of a port.
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return false;
        host = rest.substr(0, close + 1);
        rest = rest.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            port = rest.substr(1);
            if (port.empty())
                return false;
        }
        if (!IsIPv6Literal(host))
            return false;
    } else {
        const std::size_t colon = rest.find(':');
        if (colon != std::string_view::npos) {
            host = rest.substr(0, colon);
            port = rest.substr(colon + 1);
            // An empty port means "none given" further down, so a bare trailing colon must be
            // refused here.
            if (port.empty())
                return false;
        }
        if (!IsHostName(host))
            return false;
    }
    if (!port.empty()) {
        // Five digits keep v at 99999 or less, so the sum cannot overflow before the range test.
        if (port.size() > 5)
            return false;
        long v = 0;
        for (char c : port) {
            if (!IsDigit(c))
                return false;
            v = v * 10 + (c - '0');
        }
        if (v < 1 || v > 65535)
            return false;
    }
    return true;
}

bool IsUsableRemoteFileName(std::string_view name) {
    // The archive and the script share the update folder, and CreateUpdateScript removes whatever
    // has the script's name before writing; an archive of that name would be lost.
    if (name.empty() || name == "." || name == ".." || name == kScriptName || name.size() > 255)
        return false;
    // As unsigned char, bytes from 0x80 up, such as those of UTF-8 names, pass; as signed values
    // they would count as below 0x20.
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string PercentEncodePathSegment(std::string_view name) {
    // pchar = unreserved / sub-delims / ":" / "@" (RFC 3986); the rest is encoded
    static constexpr std::string_view kLiteral = "-._~!$&'()*+,;=:@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    // Works byte by byte, and unsigned keeps both hex indexes within 0 to 15: a space becomes
    // "%20", and the two UTF-8 bytes C3 A9 become "%C3%A9". "%" is not in the literal set, so a
    // name containing "%20" is sent as "%2520" and decodes back to itself.
    for (unsigned char c : name) {
        if (IsAlpha(static_cast<char>(c)) || IsDigit(static_cast<char>(c)) ||
            kLiteral.find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string ShellQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
        // added and a new one opened: it's becomes 'it'\''s'. An empty text still gives one word,
        // ''.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

// Major and Minor take no part: 2.0.5 does not count as newer than 1.9.120, so Revision has to
// keep rising across releases.
bool IsNewerRelease(const TVersRec& own, const TVersRec& remote) { return remote.Revision > own.Revision; }

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ThisProgramFile() {
    std::string buf(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    // readlink adds no NUL and cuts a long path without an error, so a result that fills the
    // buffer is refused as possibly incomplete.
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size())
        throw Exception(std::string("Cannot find the program's own file: ") + std::strerror(errno));
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}

TInstallPaths TInstallPaths::For(const std::string& programFile) {
    TInstallPaths p;
    p.ProgramFile = programFile;
    p.ProgramFolder = FolderOf(programFile);
    // ProgramFolder ends in "/" and UpdateFolder does not, which is why a separator is added on
    // the next line but not here.
    p.UpdateFolder = p.ProgramFolder + "update";
    p.OldProgram = p.UpdateFolder + "/" + NameOf(programFile) + ".old";
    return p;
}

std::string UpdateScriptText(const TInstallPaths& paths, const std::string& archivePath, const std::string& installer,
                             const std::string& checksum) {
    const std::string prog = ShellQuote(paths.ProgramFile);
    std::string s;
    s += "#!/bin/bash\n";
    s += "# Script to update Quillmark\n";
    s += "echo \"Wait 2s....\"\n";
    // CheckForUpdates starts the script before it closes the program; the pause gives the running
    // program time to exit.
    s += "sleep 2s\n";
    s += "echo \"Lets go ...\"\n";
    // The words after the option must keep the order program, archive, checksum that
    // RunInstallCommand expects.
    s += ShellQuote(installer) + " --install-update " + prog + " " + ShellQuote(archivePath) + " " +
         ShellQuote(checksum) + "\n";
    // The installer's exit status is not tested, so the program starts again after a failed
    // install too.
    s += prog + "\n";
    return s;
}

std::string WithLineFeeds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR, even as the last character, is
        // kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

std::string NewVersionMessage(const TVersRec& own, const TVersRec& remote) {
    // Six numbers of at most 11 characters add 66 to about 126 fixed ones, so the text fits.
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "New version found.\r\n"
                  "Your version = %d.%d.%d\r\n"
                  "New version = %d.%d.%d\r\n"
                  "\r\n"
                  "New version will be downloaded, setup\r\nand will restarted when done",
                  own.Major, own.Minor, own.Revision, remote.Major, remote.Minor, remote.Revision);
    return buf;
}

std::string ChecksumMismatchMessage(const std::string& remote, const std::string& local) {
    return "ABORT: Checksums do not match\r\n  Remote = " + remote + "\r\n  Local  = " + local;
}

std::string NotWritableMessage(const TVersRec& remote, const std::string& programFolder) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d.%d.%d", remote.Major, remote.Minor, remote.Revision);
    return std::string("A newer version (") + buf + ") exists, but this copy cannot replace itself: its folder \"" +
           programFolder + "\" is not writable.\r\nUpdate it through the system's package manager.";
}

} // namespace qm::update
