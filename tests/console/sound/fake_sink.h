#pragma once
// A stand-in for the sound device: records what is played, and can hold the sound thread in
// the middle of a write, fail, or not be there at all.
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "console/sound/pcm_sink.h"

namespace quorvale::testing {

struct FakeDevice {
    std::mutex mutex;
    std::condition_variable changed;
    bool present = true;
    bool gateOpen = true;  // while false, a write waits
    std::size_t failingWrite = std::numeric_limits<std::size_t>::max();  // from this one (1 on)
    int opened = 0;
    int closed = 0;
    int drained = 0;
    int waiting = 0;  // writes held at the gate now
    std::size_t writes = 0;
    std::vector<std::int16_t> played;

    template <class Predicate>
    void waitFor(Predicate done) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done(*this); });
    }
    void setGate(bool open) {
        std::lock_guard lock(mutex);
        gateOpen = open;
        changed.notify_all();
    }
    std::vector<std::int16_t> playedNow() {
        std::lock_guard lock(mutex);
        return played;
    }
};

class FakeSink : public PcmSink {
public:
    explicit FakeSink(std::shared_ptr<FakeDevice> device) : device_(std::move(device)) {}
    ~FakeSink() override {
        std::lock_guard lock(device_->mutex);
        ++device_->closed;
        device_->changed.notify_all();
    }
    bool write(const std::int16_t* samples, std::size_t count) override {
        std::unique_lock lock(device_->mutex);
        FakeDevice& d = *device_;
        ++d.waiting;
        d.changed.notify_all();
        d.changed.wait(lock, [&] { return d.gateOpen; });
        --d.waiting;
        if (++d.writes >= d.failingWrite) return false;
        d.played.insert(d.played.end(), samples, samples + count);
        d.changed.notify_all();
        return true;
    }

    void drain() override {
        std::lock_guard lock(device_->mutex);
        ++device_->drained;
        device_->changed.notify_all();
    }

private:
    std::shared_ptr<FakeDevice> device_;
};

inline SinkOpener openFake(std::shared_ptr<FakeDevice> device) {
    return [device]() -> std::unique_ptr<PcmSink> {
        std::lock_guard lock(device->mutex);
        ++device->opened;
        device->changed.notify_all();
        if (!device->present) return nullptr;
        return std::make_unique<FakeSink>(device);
    };
}

}  // namespace quorvale::testing
