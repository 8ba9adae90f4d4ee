// How long the end of a run waits for the sound thread when 10,000 tones are still queued: the
// queue plays on for its grace of 120 ms, then the rest is dropped. The goal: under 200 ms.
// BM_EndWithQueuedTones uses a stand-in device that takes sound in
// real time; BM_EndWithQueuedTonesOnTheSoundService the desktop's sound service, when there is
// one (PULSE_SERVER names it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "console/sound/tone.h"
#include "console/sound/tone_player.h"

namespace quorvale {
namespace {

// Takes sound as fast as a device plays it.
class RealTimeSink : public PcmSink {
public:
    bool write(const std::int16_t*, std::size_t count) override {
        std::this_thread::sleep_for(std::chrono::duration<double>(double(count) / kSampleRate));
        return true;
    }
};

void endWithQueuedTones(benchmark::State& state, const SinkOpener& open) {
    for (auto _ : state) {
        state.PauseTiming();
        auto player = std::make_unique<TonePlayer>(open);
        if (player->waitUntilOpened(std::chrono::seconds(2)) != TonePlayer::State::Open) {
            state.SkipWithError("no sound device");
            break;
        }
        for (int i = 0; i < 10000; ++i) player->play(900, 8);
        std::this_thread::sleep_for(std::chrono::milliseconds(55));  // well into the first tone
        state.ResumeTiming();
        player.reset();
    }
}

void BM_EndWithQueuedTones(benchmark::State& state) {
    endWithQueuedTones(state, [] { return std::make_unique<RealTimeSink>(); });
}
BENCHMARK(BM_EndWithQueuedTones)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EndWithQueuedTonesOnTheSoundService(benchmark::State& state) {
    endWithQueuedTones(state, openSoundService);
}
BENCHMARK(BM_EndWithQueuedTonesOnTheSoundService)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RenderLongTone(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(renderTone(900, 8));
}
BENCHMARK(BM_RenderLongTone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvale
