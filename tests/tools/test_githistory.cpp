// The build's revision history tool (tools/GitHistory.cpp) on throw-away git
// repositories made here: releases found on the first-parent line, newest
// first by number, dates in UTC, long subjects cut on a character boundary,
// the table rewritten only when it changes, and trees without history.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utime.h>

#include <string>
#include <vector>

#include "about/HistoryTable.h"

#ifndef QM_GITHISTORY_EXE
#error "QM_GITHISTORY_EXE: the path of qm-githistory"
#endif

namespace {

// Builds small git repositories with fixed names and dates, runs the history tool on them as a
// child process and compares the table it writes with rows put together from the commits just
// made. TRepo goes through Run for its git commands and hands back short hashes, which become the
// first field of the expected rows. History runs the tool and loads its output file, and Lines
// flattens parsed rows to strings for comparison. The output files lie beside the repositories,
// not in them, so each test removes its own. The last test needs no repository and checks the
// table's text format directly.
struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// Runs a program with extra environment entries ("NAME=value").
TRun Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}, const std::string& dir = "") {
    std::vector<gchar*> a;
    // The array only borrows the strings of argv, which must stay alive until the child has been
    // started; the null after them marks its end.
    for (const std::string& s : argv) a.push_back(const_cast<gchar*>(s.c_str()));
    a.push_back(nullptr);
    gchar** env = g_get_environ();
    for (const std::string& e : extraEnv) {
        // The split is at the first '=', so a value may hold more of them, but an entry must have
        // one. g_environ_setenv takes over the old array and returns the one to use from then on.
        const std::size_t eq = e.find('=');
        env = g_environ_setenv(env, e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), TRUE);
    }
    gchar* out = nullptr;
    gchar* err = nullptr;
    TRun r;
    GError* error = nullptr;
    // When the program cannot be started, Status stays -1 and the reason lands in Err, so the
    // callers' status checks fail with a text to show.
    if (!g_spawn_sync(dir.empty() ? nullptr : dir.c_str(), a.data(), env, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                      &err, &r.Status, &error)) {
        r.Err = error->message;
        g_error_free(error);
    }
    g_strfreev(env);
    r.Out = out ? out : "";
    r.Err += err ? err : "";
    g_free(out);
    g_free(err);
    // The raw wait status carries the exit code in its upper byte: exit 1 arrives as 256 and
    // becomes 1 here. After death by a signal the raw value stays, which is not 0 either.
    if (WIFEXITED(r.Status)) r.Status = WEXITSTATUS(r.Status);
    return r;
}

// A git repository in a temporary folder, with no user or system settings.
class TRepo {
public:
    TRepo() {
        gchar* d = g_dir_make_tmp("qm-githistory-XXXXXX", nullptr);
        FDir = d;
        g_free(d);
        // The branch is named because a test later checks out "main", and git's default name
        // depends on its settings.
        Git({"init", "-q", "-b", "main"});
    }
    ~TRepo() { Run({"rm", "-rf", FDir}); }

    const std::string& Dir() const { return FDir; }

    std::string Git(std::vector<std::string> args, const std::string& date = "2024-01-01T12:00:00+00:00",
                    const std::string& author = "Ann Author") {
        args.insert(args.begin(), {"git", "-C", FDir});
        // Date and author travel in the environment of each command; only those that create
        // commits make use of them, the rest ignore them.
        const TRun r = Run(args, Env(date, author));
        // This does not stop the test, so after a failed command the caller goes on with whatever
        // was printed.
        EXPECT_EQ(r.Status, 0) << r.Err;
        std::string out = r.Out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    void Write(const std::string& name, const std::string& text) {
        g_file_set_contents((FDir + "/" + name).c_str(), text.c_str(), -1, nullptr);
    }
    // CMakeLists.txt naming the version, committed; returns the short hash.
    std::string Release(const std::string& version, const std::string& subject, const std::string& date,
                        const std::string& author = "Ann Author") {
        Write("CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(Demo VERSION " + version + " LANGUAGES CXX)\n");
        return Commit(subject, date, author);
    }
    std::string Commit(const std::string& subject, const std::string& date, const std::string& author = "Ann Author") {
        Git({"add", "-A"}, date, author);
        // With --allow-empty a commit succeeds even when the tree did not change.
        Git({"commit", "-q", "--allow-empty", "-m", subject}, date, author);
        return Git({"log", "-1", "--format=%h"});
    }

    std::vector<std::string> Env(const std::string& date, const std::string& author) const {
        // The committer has a name of its own that is in no expected row, so a table filled from
        // the committer instead of the author would fail. Both dates are the same, so either would
        // do.
        return {"GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null", "HOME=" + FDir,
                "GIT_AUTHOR_NAME=" + author, "GIT_AUTHOR_EMAIL=a@example.invalid",
                "GIT_COMMITTER_NAME=Cy Committer", "GIT_COMMITTER_EMAIL=c@example.invalid",
                "GIT_AUTHOR_DATE=" + date, "GIT_COMMITTER_DATE=" + date};
    }

private:
    std::string FDir;
};

struct THistory {
    TRun Run;
    std::string Table;
};

THistory History(const std::string& source, const std::string& output) {
    THistory h;
    h.Run = Run({QM_GITHISTORY_EXE, source, output},
                {"GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null"});
    gchar* text = nullptr;
    gsize len = 0;
    // Without an output file Table stays empty, which ReadHistory refuses with an exception, so a
    // missing file cannot pass for an empty history.
    if (g_file_get_contents(output.c_str(), &text, &len, nullptr)) {
        h.Table.assign(text, len);
        g_free(text);
    }
    return h;
}

std::vector<std::string> Lines(const std::vector<qm::THistoryRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.Hash + "|" + r.Rev + "|" + r.Author + "|" + r.DateTime + "|" + r.Notes);
    return out;
}

TEST(GitHistory, OneRowPerReleaseFromTheFirstParentLineNewestFirst) {
    TRepo repo;
    std::vector<std::string> expected;   // oldest first, reversed at the end
    // -02:00 in the evening is the next day in UTC.
    const std::string r1 = repo.Release("1.0.1.0", "First release", "2024-03-01T23:30:00-02:00");
    expected.push_back(r1 + "|1|Ann Author|2024-03-02 01:30:00|First release");
    // Later commits of the same release add nothing, nor does a touch of
    // CMakeLists.txt that leaves the version, nor a commented-out project().
    repo.Write("notes.txt", "x");
    repo.Commit("Notes", "2024-03-02T10:00:00+00:00");
    repo.Write("CMakeLists.txt", "# project(Old VERSION 9.9.99.9)\ncmake_minimum_required(VERSION 3.25)\n"
                                 "project(Demo VERSION 1.0.1.0 LANGUAGES CXX)\n");
    repo.Commit("Comment in the build file", "2024-03-03T10:00:00+00:00");
    // +01:00 just after midnight is the day before in UTC.
    const std::string r2 = repo.Release("1.0.2.0", "Second release", "2024-03-05T00:30:00+01:00", "Bo Bäcker");
    expected.push_back(r2 + "|2|Bo Bäcker|2024-03-04 23:30:00|Second release");

    // Release 3 is made on a side branch; on the first-parent line it arrives
    // with the merge, which is the release.
    repo.Git({"checkout", "-q", "-b", "side"});
    // The call is spread over several lines, so the version has to be found across line breaks.
    repo.Write("CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(\n  Demo\n  VERSION 1.0.3.0\n"
                                 "  LANGUAGES CXX)\n");
    repo.Commit("Side bump", "2024-04-01T09:00:00+00:00", "Side Sam");
    repo.Git({"checkout", "-q", "main"});
    repo.Write("other.txt", "y");
    repo.Commit("Main goes on", "2024-04-02T09:00:00+00:00");
    repo.Git({"merge", "-q", "--no-ff", "-m", "Merge side", "side"}, "2024-04-03T09:00:00+00:00", "Mia Merger");
    const std::string r3 = repo.Git({"log", "-1", "--format=%h"});
    expected.push_back(r3 + "|3|Mia Merger|2024-04-03 09:00:00|Merge side");

    // A subject longer than 255 bytes whose cut would split "é".
    const std::string longSubject = std::string(254, 'a') + "é and more";
    // "é" is two bytes in UTF-8 and fills bytes 255 and 256. A plain cut at 255 would keep half of
    // it, so the whole character goes and 254 bytes remain.
    const std::string r4 = repo.Release("1.0.4.0", longSubject, "2024-05-01T12:00:00+00:00");
    expected.push_back(r4 + "|4|Ann Author|2024-05-01 12:00:00|" + std::string(254, 'a'));
    // The numbers run from one digit into two, so an order by text, which puts "9" above "11",
    // would show.
    for (int n = 5; n <= 11; ++n) {
        const std::string date = "2024-06-" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "T12:00:00+00:00";
        const std::string h = repo.Release("1.0." + std::to_string(n) + ".0", "Release " + std::to_string(n), date);
        expected.push_back(h + "|" + std::to_string(n) + "|Ann Author|2024-06-" + (n < 10 ? "0" : "") +
                           std::to_string(n) + " 12:00:00|Release " + std::to_string(n));
    }
    // Going back to an earlier number and on again makes no new rows.
    repo.Release("1.0.9.0", "Back to nine", "2024-07-01T12:00:00+00:00");
    // Only the fourth part is new here; revision 11 has its row already, and that row keeps its
    // first commit.
    repo.Release("1.0.11.1", "Eleven again", "2024-07-02T12:00:00+00:00");

    // This path is next to the repository's folder, where the destructor of TRepo does not reach
    // it.
    const std::string out = repo.Dir() + ".GITHIS";
    const THistory h = History(repo.Dir(), out);
    ASSERT_EQ(h.Run.Status, 0) << h.Run.Err;
    EXPECT_EQ(h.Run.Err, "");
    std::vector<std::string> newestFirst(expected.rbegin(), expected.rend());
    EXPECT_EQ(Lines(qm::ReadHistory(h.Table)), newestFirst);
    g_remove(out.c_str());
}

TEST(GitHistory, TableIsRewrittenOnlyWhenItChanges) {
    TRepo repo;
    repo.Release("2.1.7.0", "Seven", "2024-01-01T00:00:00+00:00");
    const std::string out = repo.Dir() + ".GITHIS";
    ASSERT_EQ(History(repo.Dir(), out).Run.Status, 0);
    // An hour in the past, so a rewrite would show.
    struct stat before {};
    utimbuf past{time(nullptr) - 3600, time(nullptr) - 3600};
    utime(out.c_str(), &past);
    // The time is read back after it was set, so the comparisons use what the file system stored.
    stat(out.c_str(), &before);

    repo.Write("more.txt", "z");
    repo.Commit("Not a release", "2024-01-02T00:00:00+00:00");
    ASSERT_EQ(History(repo.Dir(), out).Run.Status, 0);
    struct stat same {};
    stat(out.c_str(), &same);
    // Times are compared in whole seconds, and the hour between makes a rewrite plain without any
    // waiting.
    EXPECT_EQ(same.st_mtime, before.st_mtime);

    repo.Release("2.1.8.0", "Eight", "2024-01-03T00:00:00+00:00");
    const THistory h = History(repo.Dir(), out);
    struct stat changed {};
    stat(out.c_str(), &changed);
    EXPECT_GT(changed.st_mtime, before.st_mtime);
    ASSERT_EQ(qm::ReadHistory(h.Table).size(), 2u);
    EXPECT_EQ(qm::ReadHistory(h.Table)[0].Rev, "8");
    g_remove(out.c_str());
}

TEST(GitHistory, TreeWithoutItsOwnHistoryWarnsAndGivesAnEmptyTable) {
    TRepo repo;
    repo.Release("1.0.1.0", "One", "2024-01-01T00:00:00+00:00");
    // This folder lies inside a repository that does have a release. Git searches parent folders,
    // so the tool must not take the outer history for the folder's own.
    g_mkdir((repo.Dir() + "/unpacked").c_str(), 0755);
    const std::string plain = repo.Dir() + ".plain";
    g_mkdir(plain.c_str(), 0755);
    TRepo empty;   // a repository without a commit
    const std::string cases[] = {plain, repo.Dir() + "/unpacked", empty.Dir()};
    for (const std::string& dir : cases) {
        SCOPED_TRACE(dir);
        const std::string out = dir + ".GITHIS";
        const THistory h = History(dir, out);
        // A missing history is a warning and not an error: the exit status is still 0 and a table
        // with no rows is written.
        EXPECT_EQ(h.Run.Status, 0) << h.Run.Err;
        EXPECT_NE(h.Run.Err.find("warning: no git history"), std::string::npos) << h.Run.Err;
        EXPECT_EQ(qm::ReadHistory(h.Table).size(), 0u);
        EXPECT_EQ(h.Table, qm::WriteHistory({}));
        g_remove(out.c_str());
    }
    // g_rmdir removes only an empty folder, which is enough because the output went beside it.
    g_rmdir(plain.c_str());
}

TEST(HistoryTable, RowsComeBackAsWrittenAndBrokenTablesAreRefused) {
    // Tabs separate the fields and newlines end the rows, so these characters and the backslash
    // must be escaped to survive. The second row checks that empty fields are kept.
    const std::vector<qm::THistoryRow> rows = {
        {"abc1234", "12", "Ann\tAuthor", "2025-01-01 00:00:00", "back\\slash\nnew line\r"},
        {"abc1235", "9", "", "", ""},
    };
    const std::string table = qm::WriteHistory(rows);
    EXPECT_EQ(Lines(qm::ReadHistory(table)), Lines(rows));
    const std::string head = qm::WriteHistory({});
    // In turn: no header, another header, too few fields, an unknown escape, a last row without
    // its newline, and a lead byte with no continuation byte, which is invalid UTF-8.
    for (const std::string& bad : {std::string(""), std::string("QuillmarkHistory 2\n"), head + "a\tb\n",
                                   head + "a\tb\tc\td\te\\q\n", head + "a\tb\tc\td\te", head + "a\tb\tc\td\t\xC3\n"}) {
        EXPECT_ANY_THROW(qm::ReadHistory(bad)) << bad;
    }
    // The limit counts bytes: 254 + 2 is over 255 and loses the "é", 253 + 2 fits exactly, and the
    // three bytes of "€" do not fit into 2, so nothing is left.
    EXPECT_EQ(qm::CutUtf8(std::string(254, 'a') + "é", 255), std::string(254, 'a'));
    EXPECT_EQ(qm::CutUtf8(std::string(253, 'a') + "é", 255), std::string(253, 'a') + "é");
    EXPECT_EQ(qm::CutUtf8("€uro", 2), "");
    EXPECT_EQ(qm::CutUtf8("a\xFF", 10), "a\xEF\xBF\xBD");   // made valid first
}

} // namespace
