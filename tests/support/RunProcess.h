#pragma once
// Runs a program to its end with the given standard input and environment additions, and
// returns its exit status and both outputs. Streams go through temporary files, so no pipe can
// fill up and block either side.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;  // the exit code, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input = {},
                                const std::map<std::string, std::string>& env = {},
                                const std::filesystem::path& cwd = {}) {
  auto temp = [](const char* tag) {
    std::string p = (std::filesystem::temp_directory_path() / (std::string("qmrun-") + tag + "-XXXXXX")).string();
    int fd = ::mkstemp(p.data());
    if (fd >= 0) ::close(fd);
    return p;
  };
  std::string in = temp("in"), out = temp("out"), err = temp("err");
  std::ofstream(in, std::ios::binary) << input;
  pid_t pid = ::fork();
  if (pid == 0) {
    int fi = ::open(in.c_str(), O_RDONLY), fo = ::open(out.c_str(), O_WRONLY | O_TRUNC),
        fe = ::open(err.c_str(), O_WRONLY | O_TRUNC);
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
  ProcessResult r;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
  auto slurp = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  };
  r.out = slurp(out);
  r.err = slurp(err);
  std::remove(in.c_str());
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}
