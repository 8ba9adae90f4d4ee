#include "console/sound/wav_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "console/sound/tone.h"
#include "support/temp_dir.h"

namespace quorvale {
namespace {

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
}

void expectWav(const std::string& bytes, const std::vector<std::int16_t>& samples) {
    ASSERT_EQ(bytes.size(), 44 + 2 * samples.size());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), 36 + 2 * samples.size());
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(bytes, 16), 16u);
    EXPECT_EQ(le16(bytes, 20), 1);  // PCM
    EXPECT_EQ(le16(bytes, 22), 1);  // mono
    EXPECT_EQ(le32(bytes, 24), 48000u);
    EXPECT_EQ(le32(bytes, 28), 96000u);
    EXPECT_EQ(le16(bytes, 32), 2);
    EXPECT_EQ(le16(bytes, 34), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(le32(bytes, 40), 2 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(static_cast<std::int16_t>(le16(bytes, 44 + 2 * i)), samples[i]) << i;
}

TEST(WavFile, IsCompleteAfterEveryAppendAndKeepsTheOrder) {
    testing::TempDir dir;
    WavFile wav("run.wav", kSampleRate);
    expectWav(testing::readFile("run.wav"), {});
    std::vector<std::int16_t> all = renderTone(750, 0.7);
    ASSERT_TRUE(wav.append(all));
    expectWav(testing::readFile("run.wav"), all);
    const auto second = renderTone(900, 8);
    ASSERT_TRUE(wav.append(second));
    all.insert(all.end(), second.begin(), second.end());
    expectWav(testing::readFile("run.wav"), all);
    EXPECT_TRUE(wav.ok());
}

TEST(WavFile, ReplacesWhatWasThere) {
    testing::TempDir dir;
    testing::writeFile("run.wav", std::string(5000, 'x'));
    WavFile wav("run.wav", kSampleRate);
    expectWav(testing::readFile("run.wav"), {});
}

TEST(WavFile, SaysWhyItCannotBeWritten) {
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"/nonexistent-folder/run.wav", "No such file or directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const auto& c : cases) {
        try {
            WavFile wav(c.path, kSampleRate);
            ADD_FAILURE() << c.path << " was opened";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("cannot write ") + c.path + ": " + c.reason);
        }
    }
}

// Run in a child process: a file size limit of 100,000 bytes lets two long tones in, not three.
[[noreturn]] void appendPastTheFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto tone = renderTone(900, 8);  // 42,198 bytes
    WavFile wav("run.wav", kSampleRate);
    const bool two = wav.append(tone) && wav.append(tone);
    const bool third = wav.append(tone);
    const bool fourth = wav.append(tone);
    const std::string bytes = testing::readFile("run.wav");
    std::fprintf(stderr, "%d %d %d %u [%s]", two, third, fourth, le32(bytes, 40),
                 wav.problem().c_str());
    std::exit(0);
}

TEST(WavFile, AFailedWriteStopsWritingAndKeepsTheSoundsBefore) {
    testing::TempDir dir;
    EXPECT_EXIT(appendPastTheFileSizeLimit(), ::testing::ExitedWithCode(0),
                "1 0 0 84396 \\[cannot write run.wav: File too large\\]");
}

}  // namespace
}  // namespace quorvale
