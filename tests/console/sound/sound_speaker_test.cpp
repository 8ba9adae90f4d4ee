#include "console/sound/sound_speaker.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "console/sound/fake_sink.h"
#include "console/sound/tone.h"
#include "support/temp_dir.h"

namespace quorvale {
namespace {

using testing::FakeDevice;
using testing::openFake;

std::vector<std::int16_t> beepThenToneThenBeep() {
    std::vector<std::int16_t> all;
    for (auto pcm : {renderTone(kBeepHertz, kBeepTicks), renderTone(750, 0.7),
                     renderTone(kBeepHertz, kBeepTicks)})
        all.insert(all.end(), pcm.begin(), pcm.end());
    return all;
}

std::string wavBytes(const std::vector<std::int16_t>& samples) {
    std::string b;
    for (auto s : samples) {
        b += static_cast<char>(static_cast<std::uint16_t>(s) & 0xFF);
        b += static_cast<char>(static_cast<std::uint16_t>(s) >> 8);
    }
    return b;
}

TEST(SoundSpeaker, EachModeSendsBeepsAndTonesWhereItSays) {
    const struct {
        SoundMode mode;
        bool device;
        bool opens;  // the device is asked for
        bool plays;  // the sounds reach it
        int bells;
    } cases[] = {
        {SoundMode::Auto, true, true, true, 0},   {SoundMode::Auto, false, true, false, 2},
        {SoundMode::Tones, true, true, true, 0},  {SoundMode::Tones, false, true, false, 0},
        {SoundMode::Bell, true, false, false, 2}, {SoundMode::Off, true, false, false, 0},
    };
    const auto expected = beepThenToneThenBeep();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.device);
        testing::TempDir dir;
        auto device = std::make_shared<FakeDevice>();
        device->present = c.device;
        int bells = 0;
        {
            auto speaker = makeSpeaker(
                c.mode, "run.wav", [&] { ++bells; }, openFake(device));
            if (c.mode == SoundMode::Tones)
                device->waitFor([](FakeDevice& d) { return d.opened == 1; });
            speaker->beep();
            speaker->tone(750, 0.7);
            speaker->beep();
            if (c.plays)
                device->waitFor([&](FakeDevice& d) { return d.played.size() == expected.size(); });
        }
        EXPECT_EQ(device->opened, c.opens ? 1 : 0);
        EXPECT_EQ(device->playedNow(), c.plays ? expected : std::vector<std::int16_t>{});
        EXPECT_EQ(bells, c.bells);
        // The WAV file holds every sound, whatever the mode.
        EXPECT_EQ(testing::readFile("run.wav").substr(44), wavBytes(expected));
    }
}

TEST(SoundSpeaker, AutoFallsBackToTheBellWhenTheDeviceGoesAway) {
    auto device = std::make_shared<FakeDevice>();
    device->failingWrite = 1;
    int bells = 0;
    auto speaker = makeSpeaker(
        SoundMode::Auto, std::nullopt, [&] { ++bells; }, openFake(device));
    speaker->beep();  // goes to the device, which fails on it
    device->waitFor([](FakeDevice& d) { return d.closed == 1; });
    EXPECT_EQ(bells, 0);
    speaker->tone(750, 0.7);  // tones are silent from now on
    speaker->beep();
    speaker->beep();
    EXPECT_EQ(bells, 2);
}

TEST(SoundSpeaker, AWavFileThatCannotBeWrittenIsRefusedAtTheStart) {
    auto device = std::make_shared<FakeDevice>();
    EXPECT_THROW(makeSpeaker(SoundMode::Auto, "/nonexistent-folder/run.wav", {}, openFake(device)),
                 std::runtime_error);
    EXPECT_EQ(device->opened, 0);
}

TEST(SoundSpeaker, ModesAreNamedAsOnTheCommandLine) {
    EXPECT_EQ(soundModeNamed("auto"), SoundMode::Auto);
    EXPECT_EQ(soundModeNamed("tones"), SoundMode::Tones);
    EXPECT_EQ(soundModeNamed("bell"), SoundMode::Bell);
    EXPECT_EQ(soundModeNamed("off"), SoundMode::Off);
    EXPECT_EQ(soundModeNamed("Auto"), std::nullopt);
    EXPECT_EQ(soundModeNamed(""), std::nullopt);
}

}  // namespace
}  // namespace quorvale
