// Runs a built tool (mapcheck, solvetable) with an argument list, without a
// shell, and collects what it prints.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Code stays -1 when the pipe or spawn fails or the child does not exit normally. Lines is filled
// only after a successful wait.
struct TRun {
    int Code = -1;
    std::string Out;
    std::vector<std::string> Lines;
};

// Splits Out at '\n'. A final newline adds no empty line, inner empty lines are kept, and a '\r'
// before the newline stays in the line.
inline void SplitLines(TRun& run) {
    size_t start = 0;
    while (start < run.Out.size()) {
        size_t end = run.Out.find('\n', start);
        if (end == std::string::npos) end = run.Out.size();
        run.Lines.push_back(run.Out.substr(start, end - start));
        start = end + 1;
    }
}

// Runs PW_BIN_DIR/program with args (no shell); standard error is dropped.
inline TRun RunTool(const std::string& program, const std::vector<std::string>& args) {
    TRun run;
    const std::string path = std::string(std::getenv("PW_BIN_DIR")) + "/" + program;
    // argv[0] is the full path, and the list ends in a null pointer as posix_spawn requires.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output goes into the pipe and standard error to /dev/null. Both pipe
    // ends are closed after the dup2 so they stay open only through descriptor 1.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end first, or read would never see the end of the output.
    close(out[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) run.Out.append(buf, static_cast<size_t>(n));
    close(out[0]);
    // If the spawn failed, Code stays -1 and Lines stays empty.
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    SplitLines(run);
    return run;
}

// mapcheck with an argument list.
inline TRun Mapcheck(const std::vector<std::string>& args) { return RunTool("mapcheck", args); }

// mapcheck with its arguments as one text, split at blanks.
inline TRun Mapcheck(const std::string& args) {
    std::vector<std::string> words;
    // Words are split at runs of blanks, so leading, trailing or doubled blanks make no empty
    // words. There is no quoting.
    for (size_t at = args.find_first_not_of(' '); at != std::string::npos; at = args.find_first_not_of(' ', at)) {
        const size_t end = std::min(args.find(' ', at), args.size());
        words.push_back(args.substr(at, end - at));
        at = end;
    }
    return Mapcheck(words);
}
