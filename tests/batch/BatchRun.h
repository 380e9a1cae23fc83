// Runs the real quillmark-batch with arguments and stdin, and reads its JSON
// back through python3's own parser, as a script would.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace batchtest {

namespace fs = std::filesystem;

struct TResult {
    int Code = -1;
    std::string Out, Err;
};

using qm::test::ReadAll;
using qm::test::TTempDir;

// Runs a program with stdin read from a path (a file, a device, a folder);
// stdout and stderr are kept.
inline TResult SpawnFrom(const std::vector<std::string>& argv, const fs::path& inPath) {
    TTempDir io;
    const fs::path outPath = io.Path() / "out", errPath = io.Path() / "err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    TResult r;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) { r.Err = "cannot start " + argv[0]; return r; }
    int status = 0;
    waitpid(pid, &status, 0);
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.Out = ReadAll(outPath);
    r.Err = ReadAll(errPath);
    return r;
}

// Runs a program with stdin from the given bytes; stdout and stderr are kept.
inline TResult Spawn(const std::vector<std::string>& argv, const std::string& in = "") {
    TTempDir io;
    const fs::path inPath = io.Path() / "in";
    std::ofstream(inPath, std::ios::binary) << in;
    return SpawnFrom(argv, inPath);
}

inline TResult Batch(std::vector<std::string> args, const std::string& in = "") {
    args.insert(args.begin(), QM_BATCH_EXE);
    return Spawn(args, in);
}

// The JSON read by python3's own parser and written out as one "path=value"
// line per leaf, in document order: strings as JSON, numbers as written.
inline std::vector<std::string> FlattenJson(const std::string& json) {
    TTempDir d;
    const fs::path file = d.Path() / "doc.json";
    std::ofstream(file, std::ios::binary) << json;
    const char* script =
        "import json, sys\n"
        "class Num(str): pass\n"
        "doc = json.load(open(sys.argv[1], encoding='utf-8'), parse_float=Num, parse_int=Num)\n"
        "def walk(p, v):\n"
        "    if isinstance(v, dict):\n"
        "        for k, x in v.items(): walk(p + '.' + k if p else k, x)\n"
        "    elif isinstance(v, list):\n"
        "        for i, x in enumerate(v): walk('%s[%d]' % (p, i), x)\n"
        "    elif isinstance(v, Num): print(p + '=' + v)\n"
        "    else: print(p + '=' + json.dumps(v, ensure_ascii=False))\n"
        "walk('', doc)\n";
    TResult r = Spawn({"python3", "-c", script, file.string()});
    EXPECT_EQ(r.Code, 0) << r.Err;
    std::vector<std::string> lines;
    std::istringstream s(r.Out);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    return lines;
}

// The texts of the cells of a --json run, page by page, cell by cell, each
// as a JSON string ("\"SHELF 1\"").
inline std::vector<std::string> Texts(const TResult& r) {
    std::vector<std::string> texts;
    for (const std::string& leaf : FlattenJson(r.Out)) {
        const std::size_t eq = leaf.find('=');
        const std::string path = leaf.substr(0, eq);
        if (path.size() > 5 && path.compare(path.size() - 5, 5, ".text") == 0)
            texts.push_back(leaf.substr(eq + 1));
    }
    return texts;
}

} // namespace batchtest
