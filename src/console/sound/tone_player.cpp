#include "console/sound/tone_player.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "console/sound/tone.h"

namespace quorvale {

namespace {

using Clock = std::chrono::steady_clock;

// Past its grace the end waits this much longer for the sound thread; a device that hangs is
// then left to itself, so the program still ends promptly.
constexpr auto kEndWait = std::chrono::milliseconds(50);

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
    bool ending = false;  // play out what is queued, until the deadline
    // Read by the sound thread between pieces, without the lock.
    std::atomic<bool> stopping{false};
    std::atomic<Clock::rep> deadline{Clock::time_point::max().time_since_epoch().count()};

    bool pastDeadline() const { return Clock::now().time_since_epoch().count() >= deadline.load(); }
};

TonePlayer::TonePlayer(SinkOpener open, double queueSeconds, std::chrono::milliseconds endGrace)
    : shared_(std::make_shared<Shared>()),
      endGrace_(std::clamp(endGrace, endGrace.zero(),
                           std::chrono::milliseconds(std::chrono::hours(24)))) {
    const double seconds = queueSeconds >= 0 ? std::min(queueSeconds, 600.0) : 0.0;  // NaN too
    shared_->queueLimit = static_cast<std::size_t>(seconds * kSampleRate);
    thread_ = std::thread(run, shared_, std::move(open));
}

TonePlayer::~TonePlayer() {
    bool finished;
    {
        std::unique_lock lock(shared_->mutex);
        Shared& s = *shared_;
        const auto deadline = Clock::now() + endGrace_;
        s.deadline = deadline.time_since_epoch().count();
        s.ending = true;
        s.changed.notify_all();
        finished = s.changed.wait_until(lock, deadline + kEndWait, [&] { return s.finished; });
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
        s.changed.wait(lock, [&] { return s.stopping || s.ending || !s.queue.empty(); });
        if (s.stopping || (s.ending && s.pastDeadline())) break;
        if (s.queue.empty()) {  // the end, with everything played: let the device catch up
            lock.unlock();
            sink->drain();
            lock.lock();
            break;
        }
        const Request request = s.queue.front();
        s.queue.pop_front();
        s.queuedSamples -= request.samples;
        s.busy = true;
        lock.unlock();

        const std::vector<std::int16_t> pcm = renderTone(request.hertz, request.ticks);
        bool failed = false;
        for (std::size_t at = 0; at < pcm.size(); at += kPieceSamples) {
            if (s.stopping || s.pastDeadline()) break;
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
