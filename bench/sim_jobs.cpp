// qelvarin-sim --runs 1000 of the bundled campaign's first operation on one
// thread and on two (--jobs), timed by the wall clock: the series is one
// program run, as an author starts it. The counter cpu_s is the CPU time the
// program used (user and system), which the threads share out.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

void BM_SimRuns1000(benchmark::State& state) {
    const std::string jobs = std::to_string(state.range(0));
    std::vector<std::string> args{QEL_SIM_PATH, "--data",   QEL_CAMPAIGN_DATA, "--scenario", "1",
                                  "--operation", "1",       "--runs",          "1000",       "--jobs",
                                  jobs};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    double cpu = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start qelvarin-sim");
            break;
        }
        int status = 0;
        rusage use{};
        wait4(pid, &status, 0, &use);
        cpu += static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
               static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("qelvarin-sim failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SimRuns1000)->ArgName("jobs")->Arg(1)->Arg(2)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
