#include "console/sound/tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

#include "console/sound/wav_file.h"
#include "support/temp_dir.h"

namespace quorvale {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Tone, LastsItsClockTicks) {
    const struct {
        double ticks;
        std::size_t samples;
    } cases[] = {
        {0.7, 1846},                                         // about 38 ms
        {8, 21099},                                          // about 440 ms
        {18.2, 48000},                                       // one second
        {0, 0},         {-3, 0}, {kNaN, 0}, {kInf, 480000},  // the longest tone, ten seconds
        {1e38, 480000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toneSampleCount(c.ticks), c.samples) << c.ticks;
        EXPECT_EQ(renderTone(750, c.ticks).size(), c.samples) << c.ticks;
    }
}

TEST(Tone, FadesInAndOutSoItDoesNotClick) {
    // Lengths that end the sine at many different phases: without the fade the last sample
    // would sit anywhere up to the full amplitude.
    for (double hertz : {250.0, 333.0, 750.0, 900.0, 1234.5}) {
        for (double ticks : {0.7, 1.3, 8.0}) {
            const auto pcm = renderTone(hertz, ticks);
            ASSERT_GT(pcm.size(), 1000u);
            EXPECT_EQ(pcm.front(), 0) << hertz << " " << ticks;
            EXPECT_LE(std::abs(pcm.back()), 60) << hertz << " " << ticks;
            int peak = 0;
            for (auto s : pcm) peak = std::max(peak, std::abs(int{s}));
            EXPECT_NEAR(peak, 12000, 200) << hertz << " " << ticks;
        }
    }
}

TEST(Tone, AnUnplayablePitchIsSilenceOfTheSameLength) {
    for (double hertz : {0.0, -5.0, kNaN, kInf, 24000.0, 1e38}) {
        const auto pcm = renderTone(hertz, 0.7);
        EXPECT_EQ(pcm.size(), 1846u) << hertz;
        for (auto s : pcm) ASSERT_EQ(s, 0) << hertz;
    }
}

// sox's own measures of a WAV file: "Samples read", "Rough   frequency" ...
std::map<std::string, double> soxStat(const std::string& path) {
    std::map<std::string, double> stat;
    std::FILE* out = ::popen(("sox '" + path + "' -n stat 2>&1").c_str(), "r");
    if (!out) return stat;
    char line[256];
    while (std::fgets(line, sizeof line, out)) {
        std::string text(line);
        const auto colon = text.find(':');
        if (colon == std::string::npos) continue;
        std::string name = text.substr(0, colon);
        std::string squeezed;
        for (char c : name)
            if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
        stat[squeezed] = std::atof(text.c_str() + colon + 1);
    }
    ::pclose(out);
    return stat;
}

TEST(Tone, SoxHearsThePitchAndLengthAsked) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    testing::TempDir dir;
    const struct {
        double hertz, ticks;
        double samples;
    } cases[] = {
        {750, 0.7, 1846},
        {900, 8, 21099},
        {300, 0.7, 1846},
        {kBeepHertz, kBeepTicks, 7912},
    };
    for (const auto& c : cases) {
        {
            WavFile wav("tone.wav", kSampleRate);
            ASSERT_TRUE(wav.append(renderTone(c.hertz, c.ticks)));
        }
        auto stat = soxStat("tone.wav");
        EXPECT_EQ(stat["Samples read"], c.samples) << c.hertz;
        EXPECT_NEAR(stat["Rough frequency"], c.hertz, c.hertz * 0.01) << c.hertz;
    }
}

}  // namespace
}  // namespace quorvale
