// What the tests of the installed programs share: installing the build into a
// scratch prefix, starting programs (by argument list, with a few variables
// added to the environment and a time limit), and a record of every file
// under a folder, to prove that running the installed programs wrote nothing
// there.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace install_test {
namespace fs = std::filesystem;

// Polls done() until it holds (true) or timeoutSeconds have passed (false).
template <typename TCheck>
bool WaitUntil(const TCheck& done, int timeoutSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

struct TChild {
    pid_t Pid = -1;
    int Output = -1;  // read end of its standard output, when captured
};

// Starts argv[0] in folder cwd with the variables of env ("NAME=VALUE")
// added; its standard output is captured when captureOutput, otherwise it
// and the error output go nowhere.
inline TChild Start(const std::vector<std::string>& argv, const std::string& cwd,
                    const std::vector<std::string>& env = {}, bool captureOutput = false) {
    // The child's environment: ours, with env's variables replacing ours.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& added : env)
            replaced = replaced || entry.compare(0, added.find('=') + 1, added, 0, added.find('=') + 1) == 0;
        if (!replaced) environment.push_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    if (captureOutput && ::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(captureOutput ? pipeFds[1] : null, 1);
        ::dup2(null, 2);
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    TChild child{pid, -1};
    if (captureOutput) {
        ::close(pipeFds[1]);
        child.Output = pipeFds[0];
    }
    return child;
}

// Waits for the child (killing it after timeoutSeconds); its exit code, or
// -1 when it did not exit normally. The captured output goes to output.
inline int Finish(TChild& child, int timeoutSeconds, std::string* output = nullptr) {
    if (child.Pid < 0) return -1;
    std::string text;
    if (child.Output >= 0) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(child.Output, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
        ::close(child.Output);
    }
    int status = 0;
    if (!WaitUntil([&] { return ::waitpid(child.Pid, &status, WNOHANG) != 0; }, timeoutSeconds)) {
        ::kill(child.Pid, SIGKILL);
        ::waitpid(child.Pid, &status, 0);
    }
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunProgram(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env = {},
               std::string* output = nullptr, int timeoutSeconds = 120) {
    TChild child = Start(argv, cwd, env, output != nullptr);
    return Finish(child, timeoutSeconds, output);
}

// Installs the build into prefix (made empty first) as a user would.
inline void InstallInto(const std::string& prefix) {
    fs::remove_all(prefix);
    fs::create_directories(prefix);
    ASSERT_EQ(RunProgram({PW_CMAKE_COMMAND, "--install", PW_BUILD_DIR, "--prefix", prefix}, "/"), 0)
        << "cmake --install into " << prefix;
}

// Every file and folder under root with its size and time of change.
using TTree = std::map<std::string, std::pair<uintmax_t, fs::file_time_type>>;
inline TTree TreeOf(const std::string& root) {
    TTree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::error_code ec;
        const uintmax_t size = entry.is_regular_file(ec) ? entry.file_size(ec) : 0;
        tree[entry.path().string()] = {size, fs::last_write_time(entry.path(), ec)};
    }
    return tree;
}

// The names that differ between two records (new, gone or changed).
inline std::vector<std::string> Changes(const TTree& before, const TTree& after) {
    std::vector<std::string> changed;
    for (const auto& [name, facts] : after) {
        const auto old = before.find(name);
        if (old == before.end() || old->second != facts) changed.push_back(name);
    }
    for (const auto& [name, facts] : before)
        if (!after.count(name)) changed.push_back(name + " (gone)");
    return changed;
}

inline std::string ReadText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// True once no process runs the program: the programs the editor starts are
// not its children, so they are found by their executable.
inline bool WaitUntilGone(const std::string& program, int timeoutSeconds) {
    return WaitUntil(
        [&] {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator("/proc", ec)) {
                std::error_code linkError;
                if (fs::read_symlink(entry.path() / "exe", linkError) == program && !linkError) return false;
            }
            return true;
        },
        timeoutSeconds);
}

inline bool WaitForFile(const std::string& name, int timeoutSeconds) {
    return WaitUntil([&] { return fs::exists(name); }, timeoutSeconds);
}

}  // namespace install_test
