#include "sound/tone_player.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "sound/tone.h"

namespace quorvale {

namespace {

// A stop waits this long for the sound thread; a device that hangs is then left to itself, so
// the program still ends promptly.
constexpr auto kStopWait = std::chrono::milliseconds(150);

struct Request {
    double hertz;
    double ticks;
    std::size_t samples;
};

}  // namespace

struct TonePlayer::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Request> queue;
    std::size_t queuedSamples = 0;
    std::size_t queueLimit = 0;
    State state = State::Opening;
    bool busy = false;
    bool finished = false;
    std::atomic<bool> stopping{false};
};

TonePlayer::TonePlayer(SinkOpener open, double queueSeconds) : shared_(std::make_shared<Shared>()) {
    const double seconds = queueSeconds >= 0 ? std::min(queueSeconds, 600.0) : 0.0;  // NaN too
    const double limit = seconds * kSampleRate;
    shared_->queueLimit = static_cast<std::size_t>(limit);
    thread_ = std::thread(run, shared_, std::move(open));
}

TonePlayer::~TonePlayer() {
    stop();
    bool finished;
    {
        std::unique_lock lock(shared_->mutex);
        finished = shared_->changed.wait_for(lock, kStopWait, [&] { return shared_->finished; });
    }
    // The thread owns its share of the state, so it may safely outlive the player.
    if (finished) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void TonePlayer::stop() {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->changed.notify_all();
}

bool TonePlayer::play(double hertz, double ticks) {
    const std::size_t samples = toneSampleCount(ticks);
    std::lock_guard lock(shared_->mutex);
    Shared& s = *shared_;
    if (s.state == State::Failed || s.stopping) return false;
    if (!s.queue.empty() && s.queuedSamples + samples > s.queueLimit) return false;
    s.queue.push_back({hertz, ticks, samples});
    s.queuedSamples += samples;
    s.changed.notify_all();
    return true;
}

TonePlayer::State TonePlayer::state() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state;
}

TonePlayer::State TonePlayer::waitUntilOpened(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait_for(lock, limit, [&] { return shared_->state != State::Opening; });
    return shared_->state;
}

void TonePlayer::waitUntilIdle() {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] {
        const Shared& s = *shared_;
        return s.finished || s.state == State::Failed ||
               (s.state == State::Open && s.queue.empty() && !s.busy);
    });
}

void TonePlayer::run(std::shared_ptr<Shared> shared, SinkOpener open) {
    Shared& s = *shared;
    std::unique_ptr<PcmSink> sink;
    try {
        sink = open();
    } catch (...) {
        sink.reset();
    }
    std::unique_lock lock(s.mutex);
    s.state = sink ? State::Open : State::Failed;
    if (!sink) {
        s.queue.clear();
        s.queuedSamples = 0;
    }
    s.changed.notify_all();
    while (sink) {
        s.changed.wait(lock, [&] { return s.stopping || !s.queue.empty(); });
        if (s.stopping) break;
        const Request request = s.queue.front();
        s.queue.pop_front();
        s.queuedSamples -= request.samples;
        s.busy = true;
        lock.unlock();

        const std::vector<std::int16_t> pcm = renderTone(request.hertz, request.ticks);
        bool failed = false;
        for (std::size_t at = 0; at < pcm.size() && !s.stopping; at += kPieceSamples) {
            if (!sink->write(pcm.data() + at, std::min(kPieceSamples, pcm.size() - at))) {
                failed = true;
                break;
            }
        }

        lock.lock();
        s.busy = false;
        if (failed) {
            s.state = State::Failed;
            s.queue.clear();
            s.queuedSamples = 0;
        }
        s.changed.notify_all();
        if (failed) break;
    }
    lock.unlock();
    sink.reset();
    lock.lock();
    s.finished = true;
    s.changed.notify_all();
}

}  // namespace quorvale
