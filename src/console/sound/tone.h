#pragma once
// Tones as sound: a sine of the requested pitch, as long as the requested number of clock ticks,
// in 16-bit mono PCM.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvale {

inline constexpr int kSampleRate = 48000;
inline constexpr double kTicksPerSecond = 18.2;

// The beep: the pitch and length of the classic PC speaker beep, a short 800 Hz tone.
inline constexpr double kBeepHertz = 800;
inline constexpr double kBeepTicks = 3;

// No tone of the program comes near this; a damaged length must not fill the memory.
inline constexpr double kLongestToneTicks = 182;  // ten seconds

// The number of samples a tone of `ticks` lasts: none for a length that is not a positive
// number, and at most kLongestToneTicks' worth.
std::size_t toneSampleCount(double ticks, int sampleRate = kSampleRate);

// The tone, with a few milliseconds of fade at each end so that it starts and stops without a
// click. A pitch that is not a positive number below half the sample rate cannot be rendered:
// it gives silence of the same length.
std::vector<std::int16_t> renderTone(double hertz, double ticks, int sampleRate = kSampleRate);

}  // namespace quorvale
