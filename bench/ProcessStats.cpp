// Runs a program and reports what hyperfine does not: its peak resident size,
// or the CPU time it uses while idle.
//
//   bench_process_stats rss -- PROGRAM ARGS...
//       max_rss_kb=<peak resident size> exit=<status>
//   bench_process_stats idle WARMUP_S WINDOW_S -- PROGRAM ARGS...
//       cpu_ms=<CPU time used in the window> window_ms=<length> core_pct=<share of one core>
//       The program is left WARMUP_S seconds to start, measured for WINDOW_S
//       seconds, then ended with SIGTERM. It must still be running at the end.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t Start(char** argv)
{
    pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        execvp(argv[0], argv);
        std::fprintf(stderr, "%s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

// utime + stime of a running process, in clock ticks; -1 when it is gone.
long long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return -1;
    // The command name may hold blanks; fields are counted after its ')'.
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    char state = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 3)
            state = field[0];
        if (i == 14)
            utime = std::atoll(field.c_str());
        if (i == 15)
            stime = std::atoll(field.c_str());
    }
    if (state == 'Z')
        return -1;
    return utime + stime;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: bench_process_stats rss -- PROGRAM ARGS...\n"
                 "       bench_process_stats idle WARMUP_S WINDOW_S -- PROGRAM ARGS...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "rss") == 0 && std::strcmp(argv[2], "--") == 0) {
        pid_t pid = Start(argv + 3);
        int status = 0;
        struct rusage usage;
        if (wait4(pid, &status, 0, &usage) < 0) {
            std::perror("wait4");
            return 2;
        }
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::printf("max_rss_kb=%ld exit=%d\n", usage.ru_maxrss, code);
        return code == 0 ? 0 : 1;
    }
    if (argc >= 6 && std::strcmp(argv[1], "idle") == 0 && std::strcmp(argv[4], "--") == 0) {
        const double warmup = std::atof(argv[2]);
        const double window = std::atof(argv[3]);
        pid_t pid = Start(argv + 5);
        std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
        const long long before = CpuTicks(pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(window));
        const long long after = CpuTicks(pid);
        const auto t1 = std::chrono::steady_clock::now();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (before < 0 || after < 0) {
            std::fprintf(stderr, "bench_process_stats: %s exited before the window ended\n", argv[5]);
            return 1;
        }
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        const double cpuMs = static_cast<double>(after - before) * 1000.0 / tick;
        const double wallMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        std::printf("cpu_ms=%.0f window_ms=%.0f core_pct=%.3f\n", cpuMs, wallMs, 100.0 * cpuMs / wallMs);
        return 0;
    }
    return Usage();
}
