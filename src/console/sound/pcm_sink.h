#pragma once
// Where played sound goes: the desktop's sound service, or a stand-in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace quorvale {

class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Plays 16-bit mono samples at kSampleRate, waiting while the device's buffer is full; false
    // when the device has gone away.
    virtual bool write(const std::int16_t* samples, std::size_t count) = 0;
    // Waits until what was written has been heard.
    virtual void drain() {}
};

// Opens a sink, or gives nullptr when there is no device. Called on the sound thread.
using SinkOpener = std::function<std::unique_ptr<PcmSink>()>;

// The desktop's sound service through PulseAudio's simple API (PipeWire serves the same
// protocol); nullptr when no server answers.
std::unique_ptr<PcmSink> openSoundService();

// Sends the sound library's own messages to the system log instead of standard error, where they
// would land on the screen. Call on the main thread before any sound thread starts.
void quietSoundServiceMessages();

}  // namespace quorvale
