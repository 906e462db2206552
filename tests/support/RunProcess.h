#pragma once
// Runs a program to its end with the given standard input and environment additions, and
// returns its exit status and both outputs. Streams go through temporary files, so no pipe can
// fill up and block either side. StartProcess and FinishProcess do the same in two halves, for
// tests that act while the program runs; FinishProcess waits with a deadline, never forever.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct ProcessResult {
  int status = -1;  // the exit code, or -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out;
  std::string err;
};

struct RunningProcess {
  pid_t pid = -1;
  std::string in, out, err;  // the temporary files of its streams
  bool ownOut = true;        // `out` is a temporary (not a file the caller named)
};

// Starts the program; `stdoutFile`, when given, receives its standard output instead of a
// temporary (e.g. /dev/full).
inline RunningProcess StartProcess(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& input = {},
                                   const std::map<std::string, std::string>& env = {},
                                   const std::filesystem::path& cwd = {},
                                   const std::string& stdoutFile = {}) {
  auto temp = [](const char* tag) {
    std::string p = (std::filesystem::temp_directory_path() / (std::string("qmrun-") + tag + "-XXXXXX")).string();
    int fd = ::mkstemp(p.data());
    if (fd >= 0) ::close(fd);
    return p;
  };
  RunningProcess p;
  p.in = temp("in");
  p.err = temp("err");
  p.ownOut = stdoutFile.empty();
  p.out = p.ownOut ? temp("out") : stdoutFile;
  std::ofstream(p.in, std::ios::binary) << input;
  p.pid = ::fork();
  if (p.pid == 0) {
    int fi = ::open(p.in.c_str(), O_RDONLY), fo = ::open(p.out.c_str(), O_WRONLY | O_TRUNC),
        fe = ::open(p.err.c_str(), O_WRONLY | O_TRUNC);
    ::dup2(fi, 0);
    ::dup2(fo, 1);
    ::dup2(fe, 2);
    for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return p;
}

// Waits for the program to end, killing it when it is still running after `limit`.
inline ProcessResult FinishProcess(RunningProcess& p,
                                   std::chrono::milliseconds limit = std::chrono::seconds(120)) {
  ProcessResult r;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  pid_t done = 0;
  while (p.pid > 0 && (done = ::waitpid(p.pid, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(p.pid, SIGKILL);
      done = ::waitpid(p.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (done == p.pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (done == p.pid && WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  auto slurp = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  };
  if (p.ownOut) r.out = slurp(p.out);
  r.err = slurp(p.err);
  std::remove(p.in.c_str());
  if (p.ownOut) std::remove(p.out.c_str());
  std::remove(p.err.c_str());
  p.pid = -1;
  return r;
}

inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input = {},
                                const std::map<std::string, std::string>& env = {},
                                const std::filesystem::path& cwd = {},
                                const std::string& stdoutFile = {}) {
  RunningProcess p = StartProcess(program, args, input, env, cwd, stdoutFile);
  return FinishProcess(p, std::chrono::minutes(10));
}

// Waits until `path` exists; false when it did not appear within `limit`.
inline bool WaitForFile(const std::filesystem::path& path,
                        std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::error_code ec;
  while (!std::filesystem::exists(path, ec)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}
