/*
 * Reads memory and processor figures from sysconf and Linux's /proc files, afresh at each call. A
 * failure comes back as 0 or false. The processor times are running totals in 100 ns units, so a
 * usage figure needs the difference between two readings.
 */
#include <unistd.h>

#include <cstdio>

#include "platform/desktop/desktop.h"

uint64_t ReadTotalPhysicalBytes() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
}

uint32_t ReadWorkingSetBytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long total = 0, resident = 0;
  int n = std::fscanf(f, "%lu %lu", &total, &resident);
  std::fclose(f);
  if (n != 2) return 0;
  // statm counts in pages: 2560 resident pages of 4096 bytes make 10485760 bytes.
  uint64_t bytes = static_cast<uint64_t>(resident) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // The sum is done in 64 bits and held at the 32-bit maximum, since a plain cast would wrap to a
  // small number.
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

bool ReadSystemCpuTimes(CpuTimes* out) {
  long ticksPerSecond = sysconf(_SC_CLK_TCK);
  if (ticksPerSecond <= 0) return false;
  // At 100 ticks per second one tick is 100000 units.
  const uint64_t unit = 10000000ull / static_cast<uint64_t>(ticksPerSecond);  // 100 ns per tick
  FILE* f = std::fopen("/proc/stat", "r");
  if (!f) return false;
  unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0,
                     steal = 0;
  int n = std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system,
                      &idle, &iowait, &irq, &softirq, &steal);
  std::fclose(f);
  // The first four counters are required; later ones that are absent count as 0.
  if (n < 4) return false;
  out->systemIdle = (idle + iowait) * unit;
  // Kernel time includes the idle time, as the processor-use formula expects.
  out->systemKernel = (system + irq + softirq + steal + idle + iowait) * unit;
  out->systemUser = (user + nice) * unit;

  // The system figures are already stored by now, so a false return from here on leaves out partly
  // filled.
  f = std::fopen("/proc/self/stat", "r");
  if (!f) return false;
  // Skip "pid (comm) state" — comm may contain spaces, so find the last ')'.
  char buffer[1024];
  size_t len = std::fread(buffer, 1, sizeof buffer - 1, f);
  std::fclose(f);
  buffer[len] = '\0';
  char* p = nullptr;
  for (char* q = buffer; *q; ++q)
    if (*q == ')') p = q;
  if (!p) return false;
  unsigned long long utime = 0, stime = 0;
  // After ')': state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
  if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                  &stime) != 2)
    return false;
  out->processUser = utime * unit;
  out->processKernel = stime * unit;
  return true;
}
