// Runs the real engine loop with the frame controller for 600 turns of light
// work and reports how long they took, how evenly the turns were spaced and
// the CPU time the loop took beyond the work itself.
#include "core/BaseSystem.h"
#include "core/Engine.h"
#include "core/FrameController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// At the 60 turns a second used below, 600 intervals come to the 10 seconds that main compares
// against.
constexpr int Turns = 600;
constexpr auto WorkPerTurn = std::chrono::microseconds(2000);

// Counts the CPU time of all threads in the process. Time spent asleep adds nothing, while a
// spinning wait adds its full length.
double ProcessCpuSeconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

// A turn's worth of light work, then the quit once enough turns are seen.
class LightWork : public Tovel::BaseSystem {
public:
    // The engine's accessor and main reach the same static instance, so the recorded starts are
    // still there to read once the loop has ended.
    static LightWork& Get()
    {
        static LightWork system;
        return system;
    }
    LightWork() : BaseSystem("Light Work") { RegisterLifecycle(this, "Tovel::LightWork::LightWork"); }

    void Init(Tovel::EventData) override {}
    void Shutdown(Tovel::EventData) override {}
    void Update(Tovel::EventData) override
    {
        starts.push_back(Clock::now());
        // The CPU baseline is taken at the second start, the same point from which main measures
        // the total.
        if (starts.size() == 2)
            cpuAtSecondTurn = ProcessCpuSeconds();
        // The work is a busy wait, so each turn uses about 2 ms of CPU time, which main can later
        // subtract.
        const auto until = Clock::now() + WorkPerTurn;
        volatile double sink = 0.0;
        while (Clock::now() < until)
            sink = sink + std::sqrt(static_cast<double>(starts.size()));
        // 600 intervals counted from the second start need 602 starts. Testing for equality queues
        // the quit once, even if another turn still runs.
        if (starts.size() == Turns + 2)
            Tovel::Director::Get().Queue(Tovel::onEngineTerminate);
    }

    std::vector<Clock::time_point> starts;
    double cpuAtSecondTurn = 0.0;
};

Tovel::BaseSystem& AccessLightWork()
{
    return LightWork::Get();
}
Tovel::BaseSystem& AccessFrameController()
{
    return Tovel::frameController::Get();
}

} // namespace

int main()
{
    // Constructing the engine runs the loop to its end, so the starts are complete when the lines
    // below read them.
    Tovel::Engine engine({&AccessLightWork, &AccessFrameController});
    const auto& starts = LightWork::Get().starts;

    std::vector<double> intervals;
    // The first turn has no schedule to keep yet, so counting starts at the second.
    for (size_t i = 2; i < starts.size(); ++i)
        intervals.push_back(std::chrono::duration<double, std::milli>(starts[i] - starts[i - 1]).count());
    const double total = std::chrono::duration<double>(starts.back() - starts[1]).count();
    double mean = 0.0;
    for (double interval : intervals)
        mean += interval;
    mean /= static_cast<double>(intervals.size());
    double variance = 0.0;
    for (double interval : intervals)
        variance += (interval - mean) * (interval - mean);
    const double deviation = std::sqrt(variance / static_cast<double>(intervals.size()));
    // Accepts intervals from about 15.667 to 17.667 ms.
    const auto within = std::count_if(intervals.begin(), intervals.end(),
                                      [](double interval) { return std::fabs(interval - 1000.0 / 60.0) <= 1.0; });
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());

    std::printf("turns: %zu\n", intervals.size());
    // The error is (total - 10) / 10 * 100, shortened to a factor of 10: a total of 10.05 s prints
    // as +0.500 %.
    std::printf("total: %.4f s (target 10.0000 s, error %+.3f %%)\n", total, (total - 10.0) * 10.0);
    std::printf("interval: mean %.3f ms, sd %.3f ms, min %.3f ms, median %.3f ms, max %.3f ms\n", mean, deviation,
                sorted.front(), sorted[sorted.size() / 2], sorted.back());
    std::printf("within 1 ms of 16.667 ms: %ld of %zu\n", static_cast<long>(within), intervals.size());
    const double cpu = ProcessCpuSeconds() - LightWork::Get().cpuAtSecondTurn;
    // 2 ms for each interval, so 1.2 s for 600; the remaining CPU time is reported as pacing.
    const double work = std::chrono::duration<double>(WorkPerTurn).count() * static_cast<double>(intervals.size());
    std::printf("cpu: %.3f s, of which pacing %.3f s (%.1f %% of a core); spin margin at the end %.3f ms\n", cpu,
                cpu - work, (cpu - work) / total * 100.0, Tovel::frameController::Get().SpinMargin() * 1000.0);
    // Only the total decides the exit code: 9.9 to 10.1 s passes, however unevenly the turns were
    // spaced.
    return std::fabs(total - 10.0) <= 0.1 ? 0 : 1;
}
