#pragma once
// Plays tones one after another, in the order asked, on a thread of its own: whoever asks never
// waits for the sound.
#include <chrono>
#include <memory>
#include <thread>

#include "console/sound/pcm_sink.h"

namespace quorvale {

class TonePlayer {
public:
    enum class State { Opening, Open, Failed };

    // Opens the sink on the sound thread. At most `queueSeconds` of sound wait to be played;
    // tones asked for beyond that are dropped, so a burst cannot pile up minutes of sound.
    // When the player is destroyed, what is queued may go on playing for `endGrace`, so that
    // the last tone of a run (the one of the key that ended it) is still heard; what is left
    // after that is dropped.
    explicit TonePlayer(SinkOpener open, double queueSeconds = 2.0,
                        std::chrono::milliseconds endGrace = std::chrono::milliseconds(120));
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    // Queues a tone; false when it was dropped (the device failed, or the queue is full).
    bool play(double hertz, double ticks);

    State state() const;
    // Waits until the sink opened or failed, at most `limit`; gives the state then.
    State waitUntilOpened(std::chrono::milliseconds limit);
    // Waits until every queued tone has gone to the sink (for tools and tests).
    void waitUntilIdle();
    // Stops the sound thread after the piece of sound it is writing, dropping the rest at once.
    void stop();

    // Sound goes to the sink in pieces of this many samples, so a stop waits for one piece at most.
    static constexpr std::size_t kPieceSamples = 480;  // 10 ms

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared, SinkOpener open);

    std::shared_ptr<Shared> shared_;
    std::chrono::milliseconds endGrace_;
    std::thread thread_;
};

}  // namespace quorvale
