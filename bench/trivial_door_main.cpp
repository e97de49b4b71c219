// bench_trivial_door: the floor for the start-up figure. Writes the bytes of FILE to standard
// output with one write, reads standard input to its end, and exits: what any program that
// showed the door's start-up screens would at least cost.
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  static char buffer[1 << 16];
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  if (n < 0 || write(1, buffer, static_cast<size_t>(n)) != n) return 1;
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
