#include "console/sound/tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvale {

namespace {

constexpr double kAmplitude = 12000;  // about a third of full scale: clear, never harsh
constexpr double kFadeSeconds = 0.003;

}  // namespace

std::size_t toneSampleCount(double ticks, int sampleRate) {
    if (sampleRate <= 0 || !(ticks > 0)) return 0;  // NaN fails the test too
    const double seconds = std::min(ticks, kLongestToneTicks) / kTicksPerSecond;
    return static_cast<std::size_t>(std::llround(seconds * sampleRate));
}

std::vector<std::int16_t> renderTone(double hertz, double ticks, int sampleRate) {
    const std::size_t count = toneSampleCount(ticks, sampleRate);
    std::vector<std::int16_t> pcm(count, 0);
    if (!(hertz > 0) || !(hertz < sampleRate / 2.0)) return pcm;
    const std::size_t fade =
        std::min(count / 2, static_cast<std::size_t>(std::lround(kFadeSeconds * sampleRate)));
    const double step = 2 * std::numbers::pi * hertz / sampleRate;
    for (std::size_t i = 0; i < count; ++i) {
        double gain = 1;
        const std::size_t edge = std::min(i, count - 1 - i);
        if (edge < fade) gain = 0.5 - 0.5 * std::cos(std::numbers::pi * edge / fade);
        const double value = kAmplitude * gain * std::sin(step * static_cast<double>(i));
        pcm[i] = static_cast<std::int16_t>(std::lround(value));
    }
    return pcm;
}

}  // namespace quorvale
