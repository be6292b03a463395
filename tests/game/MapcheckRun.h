// Runs the built mapcheck with an argument text and collects what it prints.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct TRun {
    int Code = -1;
    std::string Out;
    std::vector<std::string> Lines;
};

inline TRun Mapcheck(const std::string& args) {
    std::string cmd = std::string(std::getenv("PW_BIN_DIR")) + "/mapcheck " + args + " 2>/dev/null";
    TRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.Out.append(buf, n);
    int status = pclose(p);
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    size_t start = 0;
    while (start < run.Out.size()) {
        size_t end = run.Out.find('\n', start);
        if (end == std::string::npos) end = run.Out.size();
        run.Lines.push_back(run.Out.substr(start, end - start));
        start = end + 1;
    }
    return run;
}
