#include <pulse/simple.h>

#include <cstdlib>

#include "sound/pcm_sink.h"
#include "sound/tone.h"

namespace quorvale {

namespace {

constexpr std::uint32_t kFrameBytes = 2;

class PulseSink : public PcmSink {
public:
    explicit PulseSink(pa_simple* stream) : stream_(stream) {}
    ~PulseSink() override { pa_simple_free(stream_); }  // what is still buffered is dropped
    PulseSink(const PulseSink&) = delete;
    PulseSink& operator=(const PulseSink&) = delete;

    bool write(const std::int16_t* samples, std::size_t count) override {
        int error = 0;
        return pa_simple_write(stream_, samples, count * kFrameBytes, &error) == 0;
    }
    void drain() override {
        int error = 0;
        pa_simple_drain(stream_, &error);
    }

private:
    pa_simple* stream_;
};

}  // namespace

std::unique_ptr<PcmSink> openSoundService() {
    const pa_sample_spec format{PA_SAMPLE_S16LE, kSampleRate, 1};
    // A short buffer keeps each tone close to the key that asked for it. Playback starts as soon
    // as one frame is there, so even the shortest tone is heard at once and in full.
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = kSampleRate / 1000 * 80 * kFrameBytes;  // 80 ms
    buffer.prebuf = kFrameBytes;
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Quorvale", PA_STREAM_PLAYBACK, nullptr, "Tones",
                                      &format, nullptr, &buffer, &error);
    if (!stream) return nullptr;
    return std::make_unique<PulseSink>(stream);
}

void quietSoundServiceMessages() {
    // The library reads this once, when it first logs; an explicit choice of the user stands.
    ::setenv("PULSE_LOG_SYSLOG", "1", 0);
}

}  // namespace quorvale
