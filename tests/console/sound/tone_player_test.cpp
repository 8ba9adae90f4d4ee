#include "console/sound/tone_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/sound/fake_sink.h"
#include "console/sound/tone.h"

namespace quorvale {
namespace {

using testing::FakeDevice;
using testing::openFake;

struct Asked {
    double hertz, ticks;
};

std::vector<std::int16_t> rendered(const std::vector<Asked>& tones) {
    std::vector<std::int16_t> all;
    for (const Asked& t : tones) {
        const auto pcm = renderTone(t.hertz, t.ticks);
        all.insert(all.end(), pcm.begin(), pcm.end());
    }
    return all;
}

TEST(TonePlayer, PlaysTonesOneAfterAnotherInTheOrderAsked) {
    auto device = std::make_shared<FakeDevice>();
    TonePlayer player(openFake(device));
    const std::vector<Asked> tones = {{750, 0.7}, {900, 8}, {450, 0.7}, {300, 0.7}, {900, 8}};
    for (const Asked& t : tones) EXPECT_TRUE(player.play(t.hertz, t.ticks));
    player.waitUntilIdle();
    EXPECT_EQ(device->playedNow(), rendered(tones));
    EXPECT_EQ(player.state(), TonePlayer::State::Open);
}

TEST(TonePlayer, ABurstOfTenThousandIsPlayedOrDroppedInOrderWithoutWaiting) {
    auto device = std::make_shared<FakeDevice>();
    device->gateOpen = false;  // the device takes nothing until the burst is over
    TonePlayer player(openFake(device));
    std::vector<Asked> accepted;
    for (int i = 0; i < 10000; ++i) {
        const double hertz = 200 + i;
        if (player.play(hertz, 0.7)) accepted.push_back({hertz, 0.7});
    }
    // At most two seconds of sound wait, besides the tone being written.
    ASSERT_GE(accepted.size(), 2u);
    EXPECT_LE(accepted.size(), 2 + 96000 / 1846);
    EXPECT_EQ(accepted.front().hertz, 200);
    device->setGate(true);
    player.waitUntilIdle();
    EXPECT_EQ(device->playedNow(), rendered(accepted));
}

TEST(TonePlayer, StopsAfterThePieceItIsWritingAndDropsTheRest) {
    auto device = std::make_shared<FakeDevice>();
    device->gateOpen = false;
    {
        TonePlayer player(openFake(device));
        for (int i = 0; i < 10000; ++i) player.play(900, 8);
        device->waitFor([](FakeDevice& d) { return d.waiting == 1; });
        player.stop();
        device->setGate(true);
    }
    EXPECT_EQ(device->writes, 1u);
    EXPECT_EQ(device->playedNow().size(), TonePlayer::kPieceSamples);
    EXPECT_EQ(device->closed, 1);
}

TEST(TonePlayer, AtTheEndWhatIsQueuedStillPlaysWithinTheGrace) {
    auto device = std::make_shared<FakeDevice>();
    const std::vector<Asked> tones = {{900, 8}, {750, 0.7}};
    {
        TonePlayer player(openFake(device), 2.0, std::chrono::hours(1));
        for (const Asked& t : tones) player.play(t.hertz, t.ticks);
    }
    EXPECT_EQ(device->playedNow(), rendered(tones));
    EXPECT_EQ(device->drained, 1);
    EXPECT_EQ(device->closed, 1);
}

TEST(TonePlayer, PastTheGraceTheRestIsDroppedAndAHangingDeviceIsLeftBehind) {
    auto device = std::make_shared<FakeDevice>();
    device->gateOpen = false;  // takes no sample while the player lives
    {
        TonePlayer player(openFake(device), 2.0, std::chrono::milliseconds(0));
        for (int i = 0; i < 10000; ++i) player.play(900, 8);
        device->waitFor([](FakeDevice& d) { return d.waiting == 1; });
    }  // returns although the write never does
    EXPECT_EQ(device->closed, 0);
    device->setGate(true);
    // The sound thread, left to itself, ends on its own without another piece.
    device->waitFor([](FakeDevice& d) { return d.closed == 1; });
    EXPECT_EQ(device->playedNow().size(), TonePlayer::kPieceSamples);
    EXPECT_EQ(device->drained, 0);
}

TEST(TonePlayer, WithoutADeviceEveryToneIsDropped) {
    auto device = std::make_shared<FakeDevice>();
    device->present = false;
    TonePlayer player(openFake(device));
    EXPECT_EQ(player.waitUntilOpened(std::chrono::hours(1)), TonePlayer::State::Failed);
    EXPECT_FALSE(player.play(750, 0.7));
    player.waitUntilIdle();
    EXPECT_EQ(device->opened, 1);
}

TEST(TonePlayer, AnOpenerThatThrowsCountsAsNoDevice) {
    TonePlayer player([]() -> std::unique_ptr<PcmSink> { throw std::runtime_error("no"); });
    EXPECT_EQ(player.waitUntilOpened(std::chrono::hours(1)), TonePlayer::State::Failed);
    EXPECT_FALSE(player.play(750, 0.7));
}

TEST(TonePlayer, ADeviceThatGoesAwayDropsTheQueueAndAllLaterTones) {
    auto device = std::make_shared<FakeDevice>();
    device->failingWrite = 3;
    TonePlayer player(openFake(device));
    EXPECT_EQ(player.waitUntilOpened(std::chrono::hours(1)), TonePlayer::State::Open);
    player.play(900, 8);
    player.play(750, 0.7);
    device->waitFor([](FakeDevice& d) { return d.closed == 1; });
    EXPECT_EQ(player.state(), TonePlayer::State::Failed);
    EXPECT_FALSE(player.play(750, 0.7));
    player.waitUntilIdle();
    EXPECT_EQ(device->playedNow().size(), 2 * TonePlayer::kPieceSamples);
}

}  // namespace
}  // namespace quorvale
