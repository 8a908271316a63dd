/* Start-up of programs on a pseudo-terminal of 80x25 (TERM=xterm), timed by
   a harness that does nothing else: openpty, fork and exec, then poll until
   the program's marker is on the screen and the output has gone quiet. The
   time is from the fork to the last byte of that burst.

     velorin_startup_timing RUNS LABEL MARKER PROGRAM [LABEL MARKER PROGRAM...]

   Each run times every program once, in an order that turns from run to run,
   after one run that is not counted. A program still running after its
   burst is ended with SIGTERM (SIGKILL a second later). Prints "LABEL MEDIAN_MS MIN_MS" for each.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kQuietMs = 80, kTimeoutMs = 20000, kBufferSize = 1 << 16, kMaxPrograms = 8 };

struct Program {
  const char* label;
  const char* marker;
  const char* path;
  double* times; /* milliseconds, one a run */
};

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* Reads until the marker has come and the output has gone quiet (or ended);
   the time of the last byte, or a negative time when the marker never came. */
static double lastByteAfter(int master, const char* marker) {
  static char seen[kBufferSize];
  size_t kept = 0;
  int found = 0;
  double last = -1;
  const double deadline = nowMs() + kTimeoutMs;
  for (;;) {
    const double now = nowMs();
    if (now > deadline) return -1;
    struct pollfd ready = {master, POLLIN, 0};
    const int wait = found ? kQuietMs : (int)(deadline - now) + 1;
    const int events = poll(&ready, 1, wait);
    if (events < 0 && errno == EINTR) continue;
    if (events == 0) {
      if (found) return last;
      continue;
    }
    char chunk[4096];
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got <= 0) return found ? last : -1; /* EIO: the program ended */
    last = nowMs();
    if (found) continue;
    /* keep the tail that may hold the start of the marker */
    if (kept + (size_t)got > sizeof seen) {
      const size_t keep = strlen(marker);
      memmove(seen, seen + kept - keep, keep);
      kept = keep;
    }
    memcpy(seen + kept, chunk, (size_t)got);
    kept += (size_t)got;
    found = memmem(seen, kept, marker, strlen(marker)) != NULL;
  }
}

/* One start-up of the program in milliseconds, or a negative time. */
static double timeOnce(const struct Program* program) {
  const struct winsize size = {25, 80, 0, 0};
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, NULL, NULL, &size) != 0) return -1;
  char* const argv[] = {(char*)program->path, NULL};
  char* const envp[] = {"TERM=xterm", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin", NULL};
  const double start = nowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    execve(program->path, argv, envp);
    _exit(127);
  }
  close(slave);
  if (pid < 0) {
    close(master);
    return -1;
  }
  const double last = lastByteAfter(master, program->marker);
  /* ended by SIGTERM, or by SIGKILL when it has not ended a second later */
  kill(pid, SIGTERM);
  const double killAt = nowMs() + 1000;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    struct pollfd output = {master, POLLIN, 0};
    char drain[4096];
    if (poll(&output, 1, 10) > 0 && read(master, drain, sizeof drain) <= 0) poll(NULL, 0, 1);
    if (nowMs() > killAt) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  close(master);
  return last < 0 ? -1 : last - start;
}

static int byValue(const void* a, const void* b) {
  const double x = *(const double*)a;
  const double y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  const int runs = argc > 1 ? atoi(argv[1]) : 0;
  const int count = (argc - 2) / 3;
  if (runs < 1 || count < 1 || count > kMaxPrograms || (argc - 2) % 3 != 0) {
    fprintf(stderr, "usage: %s RUNS LABEL MARKER PROGRAM [LABEL MARKER PROGRAM...]\n", argv[0]);
    return 2;
  }
  struct Program programs[kMaxPrograms];
  for (int p = 0; p < count; ++p) {
    programs[p].label = argv[2 + 3 * p];
    programs[p].marker = argv[3 + 3 * p];
    programs[p].path = argv[4 + 3 * p];
    programs[p].times = calloc((size_t)runs, sizeof(double));
    if (programs[p].times == NULL) return 1;
  }
  for (int run = -1; run < runs; ++run) {
    for (int k = 0; k < count; ++k) {
      const struct Program* program = &programs[(k + (run < 0 ? 0 : run)) % count];
      const double ms = timeOnce(program);
      if (ms < 0) {
        fprintf(stderr, "startup_timing: no \"%s\" from %s\n", program->marker, program->path);
        return 1;
      }
      if (run >= 0) program->times[run] = ms;
    }
  }
  for (int p = 0; p < count; ++p) {
    qsort(programs[p].times, (size_t)runs, sizeof(double), byValue);
    printf("%s %.3f %.3f\n", programs[p].label, programs[p].times[runs / 2], programs[p].times[0]);
  }
  return 0;
}
