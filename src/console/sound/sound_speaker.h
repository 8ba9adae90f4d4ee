#pragma once
// The speaker of a run: tones on the sound device, the terminal bell, a WAV file of the run.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/sound/pcm_sink.h"

namespace quorvale {

// Auto: tones on the sound device when one opens, otherwise beeps ring the bell and tones are
// silent (also when the device goes away during the run). Tones: the sound device only, never
// the bell. Bell: beeps ring the bell, tones are silent. Off: nothing sounds.
enum class SoundMode { Auto, Tones, Bell, Off };

// "auto", "tones", "bell" or "off"; nullopt for anything else.
std::optional<SoundMode> soundModeNamed(std::string_view name);

// The speaker for `mode`. With a wavPath, every beep and tone is also appended to that WAV
// file, in order and whatever the mode; throws std::runtime_error when it cannot be written.
// `bell` rings the terminal bell; it is only ever called from beep(), on the caller's thread.
std::unique_ptr<Speaker> makeSpeaker(SoundMode mode, const std::optional<std::string>& wavPath,
                                     std::function<void()> bell,
                                     SinkOpener open = openSoundService);

}  // namespace quorvale
