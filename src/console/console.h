#pragma once
// The platform interface under every screen: screen, keyboard, speaker, clock and printer.
// The screen itself is a ScreenBuffer that the console owns; back ends show it.
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/key.h"
#include "console/screen_buffer.h"

namespace quorvale {

// Where the printed estimate goes.
struct PrinterDestination {
    enum class Kind { None, File, Command } kind = Kind::None;
    std::string target;  // the file path, or the shell command

    // "" gives None; "|COMMAND" a command; anything else a file path.
    static PrinterDestination parse(const std::string& text);
};

// What became of a report sent to the printer.
struct PrintOutcome {
    bool ok = true;
    std::string problem;       // in words, for the screen, when !ok
    std::string message;       // the first line a failing printer command wrote on its stderr
    bool fromCommand = false;  // the printer that failed is a command
};

// The speaker: the back ends decide what a beep or a tone really does.
class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void beep() = 0;
    virtual void tone(double hertz, double ticks) = 0;
};

class Console {
public:
    virtual ~Console() = default;

    ScreenBuffer& screen() { return screen_; }
    const ScreenBuffer& screen() const { return screen_; }

    // Keyboard. pollKey never waits; waitKey waits until a key is there.
    virtual std::optional<Key> pollKey() = 0;
    virtual Key waitKey() = 0;

    // Speaker: every beep and tone is also written to the sound log when there is one.
    void beep();
    void tone(double hertz, double ticks);
    void setSpeaker(std::unique_ptr<Speaker> speaker) { speaker_ = std::move(speaker); }
    // Hands over the speaker installed now (a back end installs one that rings its own bell).
    std::unique_ptr<Speaker> takeSpeaker() { return std::move(speaker_); }
    void setSoundLog(std::function<void(const std::string&)> log) { soundLog_ = std::move(log); }

    // Clock: "mm-dd-yyyy" and "hh:mm:ss" (24-hour), from the local clock or a fixed time.
    std::string date() const;
    std::string time() const;
    void setFixedClock(std::optional<std::tm> when) { fixedClock_ = when; }

    // Printer: one whole report, text lines ended by CR LF.
    PrintOutcome print(const std::string& report);
    void setPrinter(PrinterDestination destination) { printer_ = std::move(destination); }
    const PrinterDestination& printer() const { return printer_; }

protected:
    // A back end that needs to show the screen before it is left (a command that prints may
    // take the terminal) hooks in here.
    virtual void beforePrinting() {}
    virtual void afterPrinting() {}

private:
    ScreenBuffer screen_;
    std::unique_ptr<Speaker> speaker_;
    std::function<void(const std::string&)> soundLog_;
    PrinterDestination printer_;
    std::optional<std::tm> fixedClock_;
};

// The text a number takes in the sound log: the shortest decimal form ("750", "0.7").
std::string soundLogNumber(double value);

}  // namespace quorvale
