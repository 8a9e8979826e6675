// Profile store costs: a single-key write, timed one call at a time so that the median
// and the worst call show whether checkpointing ever lands in a frame's write; and a read.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "profile/ProfileKeys.h"
#include "platform/ProfileStore.h"

namespace {

struct BenchDir {
    std::string path;
    BenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-profile-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~BenchDir() { std::filesystem::remove_all(path); }
};

// A store holding a played-in profile, as the game would have it.
void Fill(ProfileStore& store) {
    store.SetInt(keys::Level, 42);
    store.SetInt(keys::Coin, 12500);
    store.SetString(keys::Username, "player");
    store.SetString(keys::Token, std::string(64, 't'));
    for (int n = 0; n < 40; n++) {
        store.SetInt(keys::ShirtKey(n), 1);
        store.SetInt(keys::ShortsKey(n), 1);
    }
}

void ReportCalls(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}

// hz 0 writes back to back; otherwise once per frame at that rate, as the game does.
void TimeWrites(benchmark::State& state, int hz, const std::function<void(ProfileStore&, int)>& write) {
    BenchDir dir;
    ProfileStore store(dir.path + "/profile.db");
    Fill(store);
    std::vector<double> micros;
    int frame = 0;
    auto nextFrame = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        write(store, frame++);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        if (hz > 0) {
            nextFrame += std::chrono::microseconds(1000000 / hz);
            std::this_thread::sleep_until(nextFrame);
        }
    }
    ReportCalls(state, micros);
    state.counters["lock_waits"] = store.LockWaits();
    // The background checkpoint keeps the log from growing with the number of writes.
    std::error_code ignored;
    state.counters["wal_kib"] = double(std::filesystem::file_size(dir.path + "/profile.db-wal", ignored)) / 1024;
}

void SetTimer(ProfileStore& store, int frame) { store.SetFloat(keys::Timer, frame / 60.0f); }

void BM_ProfileWriteTimer(benchmark::State& state) { TimeWrites(state, 0, SetTimer); }
BENCHMARK(BM_ProfileWriteTimer)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Five seconds of frames at 240 Hz: long enough for the log to reach its limit once.
void BM_ProfileWriteTimerEveryFrame(benchmark::State& state) { TimeWrites(state, 240, SetTimer); }
BENCHMARK(BM_ProfileWriteTimerEveryFrame)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);

// 100,000 frames, one write each, the rest of the frame spent elsewhere (100 us here), and a
// scene load every 600 frames (ten seconds of play), where the game starts the log over. The
// load's own cost is not a write's and is left out.
// Each slow write (over 250 us) is put down to what the thread's own counters say happened
// during it (read outside the timed span): taken off the processor (preempted), waiting in the
// kernel for a file or a lock (blocked), page faults (faulted), or none of these (unexplained);
// whether it ran for most of its time (its processor time at least half its wall time: the
// cost is in our code, SQLite's or the kernel's, system time counted) or not (the thread was
// not running: other tasks, the virtual machine); and whether a background checkpoint ran
// while it did. ZV_BENCH_SLOW_WRITES=1 prints each slow write.
struct ThreadCounters {
    rusage usage{};
    timespec cpu{};
    void Read() {
        getrusage(RUSAGE_THREAD, &usage);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    }
};

double Micros(const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; }
double Micros(const timespec& t) { return t.tv_sec * 1e6 + t.tv_nsec / 1e3; }

// A fixed piece of arithmetic (about a microsecond), timed right after each write: when it too
// takes many times its usual time, the processor itself was slow then (the virtual machine's
// host), whatever the write did.
double ControlMicros() {
    auto start = std::chrono::steady_clock::now();
    uint32_t x = 1;
    for (int i = 0; i < 1000; i++) {
        x = x * 1664525u + 1013904223u;
        benchmark::DoNotOptimize(x);
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void BM_ProfileWritesOnePerFrame(benchmark::State& state) {
    BenchDir dir;
    ProfileStore store(dir.path + "/profile.db");
    Fill(store);
    std::vector<double> micros;
    const bool print = getenv("ZV_BENCH_SLOW_WRITES") != nullptr;
    int frame = 0;
    int slow = 0, preempted = 0, blocked = 0, faulted = 0, unexplained = 0, ran = 0, duringCheckpoint = 0;
    std::vector<double> controls;
    std::vector<std::pair<double, double>> slowControls;  // a slow write's control time, and the write's
    for (auto _ : state) {
        ThreadCounters before, after;
        before.Read();
        unsigned endedBefore = store.CheckpointsEnded();
        auto start = std::chrono::steady_clock::now();
        SetTimer(store, frame++);
        auto end = std::chrono::steady_clock::now();
        unsigned begunAfter = store.CheckpointsBegun();
        after.Read();
        double control = ControlMicros();
        controls.push_back(control);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        double us = std::chrono::duration<double, std::micro>(end - start).count();
        micros.push_back(us);
        if (us > 250) {
            const rusage& a = after.usage;
            const rusage& b = before.usage;
            bool p = a.ru_nivcsw > b.ru_nivcsw;
            bool w = a.ru_nvcsw > b.ru_nvcsw;
            bool f = a.ru_minflt + a.ru_majflt > b.ru_minflt + b.ru_majflt;
            double cpuUs = Micros(after.cpu) - Micros(before.cpu);
            bool r = cpuUs >= us / 2;
            bool c = begunAfter > endedBefore;
            slow++;
            preempted += p;
            blocked += w;
            faulted += f;
            unexplained += !p && !w && !f;
            ran += r;
            duringCheckpoint += c;
            slowControls.push_back({control, us});
            if (print) {
                timespec now{};
                clock_gettime(CLOCK_REALTIME, &now);
                fprintf(stderr,
                        "slow write at %.3f: frame %d wall %.0f us cpu %.0f us (user %.0f sys %.0f) involuntary %ld voluntary %ld "
                        "faults %ld checkpoint %s control %.1f us\n",
                        now.tv_sec + now.tv_nsec / 1e9, frame, us, cpuUs, Micros(a.ru_utime) - Micros(b.ru_utime), Micros(a.ru_stime) - Micros(b.ru_stime),
                        a.ru_nivcsw - b.ru_nivcsw, a.ru_nvcsw - b.ru_nvcsw,
                        (a.ru_minflt + a.ru_majflt) - (b.ru_minflt + b.ru_majflt), c ? "yes" : "no", control);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (frame % 600 == 0) store.RestartLog(false);
    }
    ReportCalls(state, micros);
    state.counters["lock_waits"] = store.LockWaits();
    state.counters["over_1ms"] = double(std::count_if(micros.begin(), micros.end(), [](double us) { return us > 1000; }));
    state.counters["over_250us"] = slow;
    state.counters["slow_preempted"] = preempted;
    state.counters["slow_blocked"] = blocked;
    state.counters["slow_faulted"] = faulted;
    state.counters["slow_unexplained"] = unexplained;
    state.counters["slow_ran"] = ran;
    state.counters["slow_in_checkpoint"] = duringCheckpoint;
    // Slow writes whose control took over five times its median: the processor was slow.
    std::sort(controls.begin(), controls.end());
    double usual = controls.empty() ? 0 : controls[controls.size() / 2];
    state.counters["control_median_us"] = usual;
    state.counters["slow_cpu_slow"] =
        double(std::count_if(slowControls.begin(), slowControls.end(), [&](auto& c) { return c.first > 5 * usual; }));
}
// The same frame loop with arithmetic in place of the write, as long as a write's median
// (about 16 us): its tail is the machine's own (other tasks, the virtual machine), which the
// writes' tail is to be compared with.
void BM_ArithmeticOnePerFrame(benchmark::State& state) {
    std::vector<double> micros;
    int preempted = 0;
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        auto start = std::chrono::steady_clock::now();
        uint32_t x = 1;
        for (int i = 0; i < 10000; i++) {
            x = x * 1664525u + 1013904223u;
            benchmark::DoNotOptimize(x);
        }
        auto end = std::chrono::steady_clock::now();
        getrusage(RUSAGE_THREAD, &after);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        double us = std::chrono::duration<double, std::micro>(end - start).count();
        micros.push_back(us);
        if (us > 250 && after.ru_nivcsw > before.ru_nivcsw) preempted++;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ReportCalls(state, micros);
    state.counters["over_1ms"] = double(std::count_if(micros.begin(), micros.end(), [](double us) { return us > 1000; }));
    state.counters["over_250us"] = double(std::count_if(micros.begin(), micros.end(), [](double us) { return us > 250; }));
    state.counters["slow_preempted"] = preempted;
}
BENCHMARK(BM_ArithmeticOnePerFrame)->UseManualTime()->Iterations(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ProfileWritesOnePerFrame)->UseManualTime()->Iterations(100000)->Unit(benchmark::kMicrosecond);

void BM_ProfileWriteText(benchmark::State& state) {
    TimeWrites(state, 0, [](ProfileStore& store, int frame) {
        store.SetString(keys::NextHeart, "2024-05-01T10:00:" + std::to_string(frame % 60));
    });
}
BENCHMARK(BM_ProfileWriteText)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ProfileReadFloat(benchmark::State& state) {
    BenchDir dir;
    ProfileStore store(dir.path + "/profile.db");
    Fill(store);
    store.SetFloat(keys::Timer, 12.5f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetFloat(keys::Timer));
    }
}
BENCHMARK(BM_ProfileReadFloat)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
