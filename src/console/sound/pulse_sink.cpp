// The sound service is loaded only when a sound device is wanted: libpulse-simple and the
// libraries it pulls in are opened on first use with dlopen, so a run without sound (headless,
// --sound off or bell, --version) never loads them, and a system without them still runs, with
// the bell standing in. The header gives the types and the functions' signatures only.
#include <dlfcn.h>
#include <pulse/simple.h>

#include <cstdlib>
#include <mutex>

#include "console/sound/pcm_sink.h"
#include "console/sound/tone.h"

namespace quorvale {

namespace {

constexpr std::uint32_t kFrameBytes = 2;
constexpr char kLibraryName[] = "libpulse-simple.so.0";

// The few functions used, looked up once in the library.
struct PulseSimpleApi {
    decltype(&::pa_simple_new) simpleNew = nullptr;
    decltype(&::pa_simple_free) simpleFree = nullptr;
    decltype(&::pa_simple_write) simpleWrite = nullptr;
    decltype(&::pa_simple_drain) simpleDrain = nullptr;

    bool complete() const { return simpleNew && simpleFree && simpleWrite && simpleDrain; }
};

template <typename Function>
void lookUp(void* library, const char* name, Function& into) {
    into = reinterpret_cast<Function>(::dlsym(library, name));
}

// The library's functions, or nullptr when it cannot be loaded. The library stays loaded for
// the rest of the run: its own threads may still be ending when a stream is freed.
const PulseSimpleApi* pulseSimple() {
    static std::once_flag once;
    static PulseSimpleApi api;
    static bool loaded = false;
    std::call_once(once, [] {
        void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        lookUp(library, "pa_simple_new", api.simpleNew);
        lookUp(library, "pa_simple_free", api.simpleFree);
        lookUp(library, "pa_simple_write", api.simpleWrite);
        lookUp(library, "pa_simple_drain", api.simpleDrain);
        loaded = api.complete();
        if (!loaded) ::dlclose(library);
    });
    return loaded ? &api : nullptr;
}

class PulseSink : public PcmSink {
public:
    PulseSink(const PulseSimpleApi& api, pa_simple* stream) : api_(api), stream_(stream) {}
    ~PulseSink() override { api_.simpleFree(stream_); }  // what is still buffered is dropped
    PulseSink(const PulseSink&) = delete;
    PulseSink& operator=(const PulseSink&) = delete;

    bool write(const std::int16_t* samples, std::size_t count) override {
        int error = 0;
        return api_.simpleWrite(stream_, samples, count * kFrameBytes, &error) == 0;
    }
    void drain() override {
        int error = 0;
        api_.simpleDrain(stream_, &error);
    }

private:
    const PulseSimpleApi& api_;
    pa_simple* stream_;
};

}  // namespace

std::unique_ptr<PcmSink> openSoundService() {
    const PulseSimpleApi* api = pulseSimple();
    if (api == nullptr) return nullptr;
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
    pa_simple* stream = api->simpleNew(nullptr, "Quorvale", PA_STREAM_PLAYBACK, nullptr, "Tones",
                                       &format, nullptr, &buffer, &error);
    if (!stream) return nullptr;
    return std::make_unique<PulseSink>(*api, stream);
}

void quietSoundServiceMessages() {
    // The library reads this once, when it first logs; an explicit choice of the user stands.
    ::setenv("PULSE_LOG_SYSLOG", "1", 0);
}

}  // namespace quorvale
