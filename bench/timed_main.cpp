// bench_timed RUNS INPUT OUTPUT PROGRAM [ARGS...]: runs PROGRAM RUNS times with standard input
// from INPUT and standard output to OUTPUT (standard error to /dev/null), and prints the medians
// of the wall time and of the CPU time (user + system, from wait4) in milliseconds, the largest
// peak resident size in KiB and the median count of voluntary context switches:
//   wall_ms cpu_ms maxrss_kib voluntary_switches
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Milliseconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bench_timed RUNS INPUT OUTPUT PROGRAM [ARGS...]\n");
    return 64;
  }
  int runs = std::max(1, std::atoi(argv[1]));
  std::vector<double> wall, cpu, switches;
  long maxrss = 0;
  for (int run = 0; run < runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      int in = open(argv[2], O_RDONLY);
      int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int null = open("/dev/null", O_WRONLY);
      if (in < 0 || out < 0 || null < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(null, 2);
      execv(argv[4], argv + 4);
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 1;
    auto end = std::chrono::steady_clock::now();
    if (WIFEXITED(status) && WEXITSTATUS(status) >= 126) {
      std::fprintf(stderr, "bench_timed: %s did not start\n", argv[4]);
      return 1;
    }
    wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    cpu.push_back(Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime));
    switches.push_back(static_cast<double>(usage.ru_nvcsw));
    maxrss = std::max(maxrss, usage.ru_maxrss);
  }
  std::printf("%.3f %.3f %ld %.0f\n", Median(wall), Median(cpu), maxrss, Median(switches));
  return 0;
}
