#pragma once
// The terminal's own speaker: the bell for a beep, silence for a tone.
#include <functional>

#include "console/console.h"

namespace quorvale::terminal {

class BellSpeaker : public Speaker {
public:
    // show() brings the terminal up to date first, so the bell follows what the screen shows.
    explicit BellSpeaker(std::function<void()> show) : show_(std::move(show)) {}
    void beep() override;
    void tone(double, double) override {}

private:
    std::function<void()> show_;
};

}  // namespace quorvale::terminal
