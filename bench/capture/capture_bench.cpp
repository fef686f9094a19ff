// CPU used while capturing and analysing live sound, and the evenness of the reports,
// against a private PulseAudio server fed at real-time pace. SG_CAPTURE_SECONDS sets the
// measured span (60 by default).
#include "capture/CaptureEvents.h"
#include "capture/VoiceAnalyzer.h"
#include "analysis/VoiceConsumer.h"
#include "settings/AppSettings.h"
#include "support/PrivatePulse.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct NullConsumer final : VoiceConsumer {
    void OnVoiceResult(const VoiceResult&) override {}
};

class Window final : public QObject {
public:
    VoiceAnalyzer* analyzer = nullptr;
    bool measuring = false;
    std::vector<Clock::time_point> times;
    bool event(QEvent* e) override
    {
        if (e->type() != BufferFilledEvent::EventType)
            return QObject::event(e);
        if (measuring)
            times.push_back(Clock::now());
        analyzer->OnBufferReport(*static_cast<BufferFilledEvent*>(e));
        return true;
    }
};

void RunFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() or the time-out; returns done().
bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && Clock::now() < deadline)
        RunFor(0.01);
    return done();
}

// Opens the device named `name` once the server has listed it; false when that fails.
bool OpenByName(VoiceAnalyzer& analyzer, const std::string& name)
{
    int id = -1;
    const bool listed = RunUntil([&] {
        const auto& names = analyzer.GetDeviceNames();
        const auto it = std::find(names.begin(), names.end(), name);
        id = it == names.end() ? -1 : static_cast<int>(it - names.begin());
        return id >= 0;
    }, 5000);
    if (!listed)
        return false;
    // Shared: an answer may still come after the wait gave up.
    auto outcome = std::make_shared<std::optional<CaptureOutcome>>();
    analyzer.OpenDevice(id, [outcome](const CaptureOutcome& o) { *outcome = o; });
    RunUntil([&] { return outcome->has_value(); }, 8000);
    return outcome->has_value() && (*outcome)->Ok();
}

// One server and one application for every run: the audio layer connects once. Torn down
// by main, before static destruction, feeder first and application last, as the capture
// tests do: left to the exit handlers, the order against the audio layer's own statics is
// not ours to choose.
struct Rig {
    PrivatePulseServer server;
    std::string error;
    std::string fifo;
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<PipeFeeder> feeder;
    bool ready = false;

    Rig()
    {
        if (!server.Start(&error))
            return;
        server.ExportEnvironment();
        static int argc = 1;
        static char name[] = "bench_capture";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        // 48 kHz stereo: a pipe source delivers in blocks of 4096 bytes, which at 11025 Hz
        // mono would be bursts of 186 ms and hide the program's own evenness.
        if (server.LoadPipeSource("SgBench", 48000, 2, &fifo) < 0) {
            error = "cannot load a pipe source";
            return;
        }
        feeder = std::make_unique<PipeFeeder>(fifo, 48000, 2, VowelGenerator(48000, 2));
        feeder->Start();
        ready = true;
    }
};

std::unique_ptr<Rig> rig;

void BM_LiveCapture(benchmark::State& state)
{
    const char* env = std::getenv("SG_CAPTURE_SECONDS");
    const double span = env ? std::max(1.0, std::atof(env)) : 60.0;

    if (!rig)
        rig = std::make_unique<Rig>();
    if (!rig->ready) {
        state.SkipWithError(("no private PulseAudio server: " + rig->error).c_str());
        return;
    }

    Settings().ViewArea = DefaultViewArea;
    Window window;
    NullConsumer consumer;
    VoiceAnalyzer analyzer(&window, nullptr);
    window.analyzer = &analyzer;
        if (state.range(0) != 0)
        analyzer.Live().AddListener(&consumer);
    if (!OpenByName(analyzer, "SgBench")) {
        state.SkipWithError("cannot open the pipe source");
        return;
    }
    RunFor(2.0); // past the burst of what the pipe held before recording began

    double cpu = 0, uiCpu = 0, wall = 0, feederCpu0 = rig->feeder->CpuSeconds();
    for (auto _ : state) {
        window.measuring = true;
        const double cpu0 = ProcessCpuSeconds();
        const double ui0 = ThreadCpuSeconds();
        const auto t0 = Clock::now();
        RunFor(span);
        wall = std::chrono::duration<double>(Clock::now() - t0).count();
        uiCpu = ThreadCpuSeconds() - ui0;
        cpu = ProcessCpuSeconds() - cpu0;
        window.measuring = false;
    }
    analyzer.CloseDevice();
    // The feeder stands in for the sound hardware; its share is not the program's.
    cpu -= rig->feeder->CpuSeconds() - feederCpu0;

    std::vector<double> intervals;
    for (size_t i = 1; i < window.times.size(); ++i)
        intervals.push_back(std::chrono::duration<double, std::milli>(window.times[i] - window.times[i - 1]).count());
    double mean = 0, sd = 0;
    for (double v : intervals)
        mean += v;
    mean /= std::max<size_t>(1, intervals.size());
    for (double v : intervals)
        sd += (v - mean) * (v - mean);
    sd = std::sqrt(sd / std::max<size_t>(1, intervals.size()));
    std::sort(intervals.begin(), intervals.end());
    auto pct = [&](double p) { return intervals.empty() ? 0.0 : intervals[static_cast<size_t>(p * (intervals.size() - 1))]; };

    state.counters["cpu_pct"] = 100.0 * cpu / wall;
    state.counters["cpu_ui_pct"] = 100.0 * uiCpu / wall;
    state.counters["cpu_other_threads_pct"] = 100.0 * (cpu - uiCpu) / wall;
    state.counters["reports_per_s"] = window.times.size() / wall;
    state.counters["interval_mean_ms"] = mean;
    state.counters["interval_sd_ms"] = sd;
    state.counters["interval_min_ms"] = intervals.empty() ? 0 : intervals.front();
    state.counters["interval_p95_ms"] = pct(0.95);
    state.counters["interval_max_ms"] = intervals.empty() ? 0 : intervals.back();
}

// Argument: 0 capture only (no listener), 2 capture and analysis (one listener).
BENCHMARK(BM_LiveCapture)->Arg(0)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (rig) {
        rig->feeder.reset();
        rig->server.Stop();
        rig.reset();
    }
    return 0;
}
