#pragma once
// The console in the user's terminal, drawn with ncursesw.
#include <cstdint>
#include <memory>
#include <optional>

#include "console/console.h"
#include "console/terminal/key_decoder.h"

namespace quorvale {

// What the user chose for the terminal.
struct TerminalSettings {
    // Clicks on the key bar's labels act as their keys (xterm's SGR mouse mode); off leaves the
    // mouse to the terminal's own text selection.
    bool mouse = true;
    // Off: the terminal's default colours, with reverse, bold and blink telling the fields,
    // prompts and messages apart.
    bool colour = true;
    // The terminal's cursor stays on the field or prompt that waits even where the screen hides
    // its cursor, for screen readers and braille displays.
    bool cursorFollows = false;
};

// Shows the screen buffer centred in the terminal (a message instead while the window is smaller
// than 80 x 25) and reads the keyboard as PC keys. The terminal is drawn only when the program
// asks for a key, and then only where the buffer changed.
class TerminalConsole : public Console {
public:
    // Takes over the terminal; throws PlatformError when it cannot be used.
    explicit TerminalConsole(const TerminalSettings& settings = {});
    // Gives the terminal back as it was.
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    std::optional<Key> pollKey() override;
    Key waitKey() override;

    // Brings the terminal up to date with the screen buffer now.
    void present();

protected:
    void beforePrinting() override;
    void afterPrinting() override;

private:
    // What the terminal sent, as the key it stands for here, if any.
    std::optional<Key> keyOf(const terminal::Decoded& in);
    std::optional<Key> clickAt(int terminalRow, int terminalColumn);
    void resized();
    void send(const std::string& bytes);

    struct State;
    std::unique_ptr<State> state_;
};

// Takes over the terminal; it is restored when the console is destroyed, and on every signal
// that ends the program.
std::unique_ptr<Console> makeTerminalConsole(const TerminalSettings& settings = {});

}  // namespace quorvale
