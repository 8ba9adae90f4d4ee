#include "console/sound/sound_speaker.h"

#include <chrono>
#include <cstdio>

#include "console/sound/tone.h"
#include "console/sound/tone_player.h"
#include "console/sound/wav_file.h"

namespace quorvale {

namespace {

// In auto mode the first beep must know whether to ring the bell; a local sound server answers
// in milliseconds, and one that does not is not waited for longer than this.
constexpr auto kOpenWait = std::chrono::milliseconds(1000);

class SoundSpeaker : public Speaker {
public:
    SoundSpeaker(SoundMode mode, std::unique_ptr<WavFile> wav, std::function<void()> bell,
                 std::unique_ptr<TonePlayer> player)
        : mode_(mode), bell_(std::move(bell)), wav_(std::move(wav)), player_(std::move(player)) {}

    ~SoundSpeaker() override {
        player_.reset();
        // Said only now, once the screen is given back: a failing WAV file never stops the run.
        if (wav_ && !wav_->ok()) std::fprintf(stderr, "quorvale: %s\n", wav_->problem().c_str());
    }

    void beep() override {
        record(kBeepHertz, kBeepTicks);
        switch (mode_) {
            case SoundMode::Off:
                break;
            case SoundMode::Bell:
                ring();
                break;
            case SoundMode::Tones:
                player_->play(kBeepHertz, kBeepTicks);
                break;
            case SoundMode::Auto:
                if (!player_->play(kBeepHertz, kBeepTicks) &&
                    player_->state() == TonePlayer::State::Failed)
                    ring();
                break;
        }
    }

    void tone(double hertz, double ticks) override {
        record(hertz, ticks);
        if (player_) player_->play(hertz, ticks);
    }

private:
    void record(double hertz, double ticks) {
        if (wav_) wav_->append(renderTone(hertz, ticks));
    }
    void ring() {
        if (bell_) bell_();
    }

    SoundMode mode_;
    std::function<void()> bell_;
    std::unique_ptr<WavFile> wav_;
    std::unique_ptr<TonePlayer> player_;  // last, so that it stops first
};

}  // namespace

std::optional<SoundMode> soundModeNamed(std::string_view name) {
    if (name == "auto") return SoundMode::Auto;
    if (name == "tones") return SoundMode::Tones;
    if (name == "bell") return SoundMode::Bell;
    if (name == "off") return SoundMode::Off;
    return std::nullopt;
}

std::unique_ptr<Speaker> makeSpeaker(SoundMode mode, const std::optional<std::string>& wavPath,
                                     std::function<void()> bell, SinkOpener open) {
    std::unique_ptr<WavFile> wav;
    if (wavPath) wav = std::make_unique<WavFile>(*wavPath, kSampleRate);
    std::unique_ptr<TonePlayer> player;
    if (mode == SoundMode::Auto || mode == SoundMode::Tones) {
        quietSoundServiceMessages();
        player = std::make_unique<TonePlayer>(std::move(open));
        if (mode == SoundMode::Auto) player->waitUntilOpened(kOpenWait);
    }
    return std::make_unique<SoundSpeaker>(mode, std::move(wav), std::move(bell), std::move(player));
}

}  // namespace quorvale
