// Sounds a list of beeps and tones through the real speaker of a terminal run, for the
// end-to-end sound checks. The list comes on standard input in the form of the sound log
// ("beep", "tone 750 0.7"); each ring of the terminal bell is written to standard output as
// "bell", and nothing else is ever written there or to standard error.
//
//   quorvale_tone_probe [--sound MODE] [--wav FILE] [--wait SECONDS] [--report FILE]
//
// By default the probe stays until the sounds have had time to play; --wait says how long to
// stay instead (0: end as soon as they are queued). --report FILE receives "shutdown_ms N": how
// long ending took.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "console/sound/sound_speaker.h"
#include "console/sound/tone.h"

using namespace quorvale;

int main(int argc, char** argv) {
    SoundMode mode = SoundMode::Auto;
    std::optional<std::string> wav;
    std::string report;
    std::optional<double> wait;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sound" && i + 1 < argc) {
            auto named = soundModeNamed(argv[++i]);
            if (!named) return 2;
            mode = *named;
        } else if (arg == "--wav" && i + 1 < argc) {
            wav = argv[++i];
        } else if (arg == "--report" && i + 1 < argc) {
            report = argv[++i];
        } else if (arg == "--wait" && i + 1 < argc) {
            wait = std::atof(argv[++i]);
            if (!(*wait >= 0 && *wait <= 3600)) return 2;
        } else {
            return 2;
        }
    }
    std::unique_ptr<Speaker> speaker;
    try {
        speaker = makeSpeaker(mode, wav, [] {
            std::fputs("bell\n", stdout);
            std::fflush(stdout);
        });
    } catch (const std::exception&) {
        return 1;
    }
    double seconds = 0;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string kind;
        double hertz = 0, ticks = 0;
        words >> kind;
        if (kind == "beep") {
            speaker->beep();
            ticks = kBeepTicks;
        } else if (kind == "tone" && words >> hertz >> ticks) {
            speaker->tone(hertz, ticks);
        } else if (!kind.empty()) {
            return 2;
        }
        seconds += static_cast<double>(toneSampleCount(ticks)) / kSampleRate;
    }
    // The device's own buffer and start-up come on top of the sounds themselves.
    std::this_thread::sleep_for(std::chrono::duration<double>(wait.value_or(seconds + 0.5)));
    const auto start = std::chrono::steady_clock::now();
    speaker.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    if (!report.empty()) {
        std::ofstream out(report);
        out << "shutdown_ms " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
            << "\n";
    }
    return 0;
}
