/*
 * Forks a child that runs the work, measures it from /proc/self/status and sends the result back
 * through a pipe as one ChildPeak.
 */
#include "support/peak_memory.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// A line "Name:   123 kB" of /proc/self/status, in bytes.
int64_t StatusBytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(name);
  while (std::getline(status, line))
    if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
      return std::stoll(line.substr(n + 1)) * 1024;
  // No line has that name.
  return -1;
}

}  // namespace

ChildPeak RunInChild(const std::function<bool()>& work, int timeoutSeconds) {
  ChildPeak result;
  int channel[2];
  if (pipe(channel) != 0) return result;
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    close(channel[0]);
    alarm(static_cast<unsigned>(timeoutSeconds));  // a hang ends the child
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const int64_t start = StatusBytes("VmRSS");
    const auto begin = std::chrono::steady_clock::now();
    ChildPeak out;
    out.ok = work();
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    out.peakGrowth = StatusBytes("VmHWM") - start;
    ssize_t written = write(channel[1], &out, sizeof out);
    // Leaves without running the exit handlers and static destructors inherited from the test
    // process.
    _exit(written == sizeof out ? 0 : 1);
  }
  // Without this the read below would never see end of file if the child died before writing.
  close(channel[1]);
  ChildPeak out;
  const ssize_t n = read(channel[0], &out, sizeof out);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (n == sizeof out && WIFEXITED(status) && WEXITSTATUS(status) == 0) result = out;
  return result;
}
