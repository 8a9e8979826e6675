// Profile store costs: a single-key write, timed one call at a time so that the median
// and the worst call show whether checkpointing ever lands in a frame's write; and a read.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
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
// Each write over 1 ms is put down to what the thread's own counters say happened during it
// (read outside the timed span): taken off the processor (slow_preempted), waiting in the
// kernel for a file or a lock (slow_blocked), page faults (slow_faulted), or none of these.
void BM_ProfileWritesOnePerFrame(benchmark::State& state) {
    BenchDir dir;
    ProfileStore store(dir.path + "/profile.db");
    Fill(store);
    std::vector<double> micros;
    int frame = 0;
    int preempted = 0, blocked = 0, faulted = 0, unexplained = 0;
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        auto start = std::chrono::steady_clock::now();
        SetTimer(store, frame++);
        auto end = std::chrono::steady_clock::now();
        getrusage(RUSAGE_THREAD, &after);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        double us = std::chrono::duration<double, std::micro>(end - start).count();
        micros.push_back(us);
        if (us > 1000) {
            bool p = after.ru_nivcsw > before.ru_nivcsw;
            bool b = after.ru_nvcsw > before.ru_nvcsw;
            bool f = after.ru_minflt + after.ru_majflt > before.ru_minflt + before.ru_majflt;
            preempted += p;
            blocked += b;
            faulted += f;
            unexplained += !p && !b && !f;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (frame % 600 == 0) store.RestartLog(false);
    }
    ReportCalls(state, micros);
    state.counters["lock_waits"] = store.LockWaits();
    state.counters["over_1ms"] = double(std::count_if(micros.begin(), micros.end(), [](double us) { return us > 1000; }));
    state.counters["slow_preempted"] = preempted;
    state.counters["slow_blocked"] = blocked;
    state.counters["slow_faulted"] = faulted;
    state.counters["slow_unexplained"] = unexplained;
}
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
