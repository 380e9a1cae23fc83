// qm-githistory SOURCE_DIR OUTPUT
//
// Writes the revision history table the About dialog shows (about/HistoryTable.h)
// from the git history of the source tree, one row per release: the oldest
// commit on the first-parent line whose CMakeLists.txt has a
// project(... VERSION a.b.c...) with a given third number c. Rows are newest
// first by that number; their subject is cut at 255 bytes, never inside a
// UTF-8 sequence; their date is the author date in UTC.
//
// The build runs it on every build. OUTPUT is rewritten only when its content
// changes, so an unchanged history rebuilds and relinks nothing. A source tree
// without git history (a release tarball, no git at hand) gives a warning and
// an empty table; it is no error.
#include <glib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "about/HistoryTable.h"
#include "report/Errors.h"

namespace {

constexpr const char* kProg = "qm-githistory";

// Runs git in the source tree with the environment of the build, less what
// would point it at another repository. Returns its stdout; nullopt (with
// the reason in `why`) when it cannot run or fails.
std::optional<std::string> Git(const std::string& dir, std::vector<std::string> args, std::string& why) {
    std::vector<std::string> argv{"git", "-C", dir, "-c", "core.quotePath=false", "-c", "log.showSignature=false"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<gchar*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    gchar** env = g_get_environ();
    for (const char* v : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_OBJECT_DIRECTORY",
                          "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_CEILING_DIRECTORIES", "GIT_DISCOVERY_ACROSS_FILESYSTEM"})
        env = g_environ_unsetenv(env, v);
    env = g_environ_setenv(env, "LC_ALL", "C", TRUE);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    const gboolean ran = g_spawn_sync(nullptr, cargv.data(), env, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                                      &status, &error);
    g_strfreev(env);
    std::optional<std::string> result;
    if (!ran) {
        why = error->message;
        g_error_free(error);
    } else if (!g_spawn_check_wait_status(status, nullptr)) {
        why = err ? g_strstrip(err) : "git failed";
    } else {
        result = std::string(out ? out : "");
    }
    g_free(out);
    g_free(err);
    return result;
}

std::string RealPath(const std::string& p) {
    char* r = realpath(p.c_str(), nullptr);
    std::string s = r ? r : p;
    std::free(r);
    return s;
}

bool IsWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The third number of the first project(... VERSION a.b.c...) of a
// CMakeLists.txt, or nullopt when it has none.
std::optional<unsigned long long> ReleaseNumber(const std::string& cmake) {
    // Line comments out, so a commented-out project() does not count.
    std::string text;
    bool comment = false, quoted = false;
    for (char c : cmake) {
        if (c == '\n') comment = false;
        else if (!comment && c == '"') quoted = !quoted;
        else if (!comment && !quoted && c == '#') comment = true;
        if (!comment) text += c;
    }
    for (std::size_t at = 0; (at = text.find_first_of("pP", at)) != std::string::npos; ++at) {
        if (text.size() - at < 7 || g_ascii_strncasecmp(text.c_str() + at, "project", 7) != 0) continue;
        if (at > 0 && IsWord(text[at - 1])) continue;
        std::size_t open = at + 7;
        while (open < text.size() && (text[open] == ' ' || text[open] == '\t')) ++open;
        if (open >= text.size() || text[open] != '(') continue;
        const std::size_t close = text.find(')', open);
        if (close == std::string::npos) return std::nullopt;
        // The arguments, split at blanks; VERSION is followed by the version.
        std::vector<std::string> args;
        std::string cur;
        for (std::size_t i = open + 1; i < close; ++i) {
            const char c = text[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                if (!cur.empty()) args.push_back(cur);
                cur.clear();
            } else if (c != '"') {
                cur += c;
            }
        }
        if (!cur.empty()) args.push_back(cur);
        for (std::size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] != "VERSION") continue;
            const std::string& v = args[i + 1];
            std::vector<std::string> parts;
            std::size_t s = 0;
            for (std::size_t dot; (dot = v.find('.', s)) != std::string::npos; s = dot + 1) parts.push_back(v.substr(s, dot - s));
            parts.push_back(v.substr(s));
            if (parts.size() < 3) return std::nullopt;
            for (std::size_t p = 0; p < 3; ++p)
                if (parts[p].empty() || parts[p].size() > 18 ||
                    parts[p].find_first_not_of("0123456789") != std::string::npos)
                    return std::nullopt;
            return std::stoull(parts[2]);
        }
        return std::nullopt;   // the first project() carries no version
    }
    return std::nullopt;
}

std::string UtcText(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    char buf[32] = "";
    if (gmtime_r(&t, &tm)) std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

struct TCommit {
    std::string Hash, Author, Subject;
    long long Time = 0;
    bool Touched = false;   // CMakeLists.txt changed against the first parent
    std::string Content;    // its content after the commit, when touched
};

// The first-parent commits that changed CMakeLists.txt, oldest first, each
// with the file's content after it (git log -p with the whole file as context).
std::vector<TCommit> ParseLog(const std::string& log) {
    std::vector<TCommit> commits;
    bool inHunk = false;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string_view line(log.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '\x1e') {
            // \x1e hash \x1f short hash \x1f author \x1f author time \x1f subject
            std::vector<std::string> f;
            std::size_t s = 1;
            for (std::size_t sep; (sep = line.find('\x1f', s)) != std::string_view::npos && f.size() < 4; s = sep + 1)
                f.emplace_back(line.substr(s, sep - s));
            f.emplace_back(line.substr(s));
            if (f.size() != 5) throw qm::Exception("git log gave an unexpected line");
            TCommit c;
            c.Hash = f[1];
            c.Author = f[2];
            c.Time = std::atoll(f[3].c_str());
            c.Subject = f[4];
            commits.push_back(std::move(c));
            inHunk = false;
            continue;
        }
        if (commits.empty()) continue;
        if (line.rfind("@@", 0) == 0) {
            inHunk = true;
            commits.back().Touched = true;
            continue;
        }
        if (line.rfind("deleted file mode", 0) == 0) {
            commits.back().Touched = true;   // no content left
            continue;
        }
        if (!inHunk || line.empty()) continue;
        if (line[0] == ' ' || line[0] == '+') {
            commits.back().Content.append(line.substr(1));
            commits.back().Content += '\n';
        }
    }
    return commits;
}

std::vector<qm::THistoryRow> Releases(const std::vector<TCommit>& commits) {
    std::map<unsigned long long, const TCommit*> first;   // release number -> its oldest commit
    std::optional<unsigned long long> current;
    for (const TCommit& c : commits) {
        if (c.Touched) current = ReleaseNumber(c.Content);
        if (current && !first.count(*current)) first[*current] = &c;
    }
    std::vector<qm::THistoryRow> rows;
    for (auto it = first.rbegin(); it != first.rend(); ++it) {
        const TCommit& c = *it->second;
        rows.push_back({c.Hash, std::to_string(it->first), qm::CutUtf8(c.Author, std::string::npos), UtcText(c.Time),
                        qm::CutUtf8(c.Subject, qm::kNotesMax)});
    }
    return rows;
}

void Warn(const std::string& dir, const std::string& why) {
    std::fprintf(stderr, "%s: warning: no git history in %s (%s); the revision history will be empty\n", kProg,
                 dir.c_str(), why.c_str());
}

std::vector<qm::THistoryRow> History(const std::string& dir) {
    std::string why;
    const auto top = Git(dir, {"rev-parse", "--show-toplevel"}, why);
    if (!top) {
        Warn(dir, why);
        return {};
    }
    // A tarball unpacked inside some other repository is no history of ours.
    std::string topDir = *top;
    while (!topDir.empty() && (topDir.back() == '\n' || topDir.back() == '\r')) topDir.pop_back();
    if (RealPath(topDir) != RealPath(dir)) {
        Warn(dir, "it lies inside the repository " + topDir);
        return {};
    }
    const auto log = Git(dir,
                         {"log", "--first-parent", "--diff-merges=first-parent", "--reverse", "--no-color",
                          "--no-ext-diff", "--no-textconv", "--no-renames", "--encoding=UTF-8", "-p", "-U100000000",
                          "--format=%x1e%H%x1f%h%x1f%an%x1f%at%x1f%s", "HEAD", "--", "CMakeLists.txt"},
                         why);
    if (!log) {
        Warn(dir, why);
        return {};
    }
    return Releases(ParseLog(*log));
}

// Writes the file only when its content differs, through a temporary file
// beside it, so a reader never sees half a table.
void WriteIfChanged(const std::string& path, const std::string& content) {
    gchar* old = nullptr;
    gsize len = 0;
    if (g_file_get_contents(path.c_str(), &old, &len, nullptr)) {
        const bool same = std::string_view(old, len) == content;
        g_free(old);
        if (same) return;
    }
    GError* error = nullptr;
    if (!g_file_set_contents(path.c_str(), content.data(), static_cast<gssize>(content.size()), &error)) {
        const std::string msg = error->message;
        g_error_free(error);
        throw qm::Exception("cannot write " + path + ": " + msg);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE_DIR OUTPUT\n", kProg);
        return 2;
    }
    try {
        WriteIfChanged(argv[2], qm::WriteHistory(History(argv[1])));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kProg, e.what());
        return 1;
    }
}
