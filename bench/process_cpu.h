#ifndef KIT_BENCH_PROCESS_CPU_H
#define KIT_BENCH_PROCESS_CPU_H

#include <pthread.h>
#include <time.h>

#include <cstdint>
#include <thread>

#include <benchmark/benchmark.h>

// The CPU time the whole process spends over a benchmark's loop, per iteration in
// microseconds (counter "cpu_us"), less that of a thread of the benchmark itself: the thread
// that feeds a camera with publications is the benchmark's, not the kit's, and wakes far more
// often than a camera would. Threads OpenCV or the kit start in between are counted.
class ProcessCpu {
public:
    explicit ProcessCpu(std::thread* excluded = nullptr) : excluded(excluded) {}

    void start()
    {
        processStart = now(CLOCK_PROCESS_CPUTIME_ID);
        excludedStart = excludedNow();
    }

    void stop(benchmark::State& state) const
    {
        const double spent = (now(CLOCK_PROCESS_CPUTIME_ID) - processStart) - (excludedNow() - excludedStart);
        state.counters["cpu_us"] = spent / 1e3 / static_cast<double>(state.iterations());
    }

private:
    static double now(clockid_t clock)
    {
        timespec at;
        clock_gettime(clock, &at);
        return static_cast<double>(at.tv_sec) * 1e9 + static_cast<double>(at.tv_nsec);
    }

    double excludedNow() const
    {
        clockid_t clock;
        if (!excluded || pthread_getcpuclockid(excluded->native_handle(), &clock) != 0) return 0;
        return now(clock);
    }

    std::thread* excluded;
    double processStart = 0, excludedStart = 0;
};

#endif
