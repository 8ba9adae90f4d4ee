#pragma once
// The function keys as data: what each key is called, where it stands on the key bar, the tone
// it sounds, where it acts and what it does. The dispatcher, the key bar, the pages' highlights
// of it and the help pages read this one table.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/key.h"

namespace quorvale {

// What a function key does; the dispatcher runs it.
enum class Command { NextPage, PriorPage, ChangeLine, Worksheet, Help, Save, NewCase, Exit, Print };

// Where a key acts; elsewhere the dispatcher leaves it alone.
enum class ActsIn { AnyScreen, Page4 };

struct FunctionKey {
    std::uint8_t scan;
    std::string_view label;    // "<F1>"
    std::string_view caption;  // "Next Page"
    int barLine;               // the key bar line it stands on (1 or 2); 0 when not on the bar
    int barWidth;              // the columns its label and caption take there
    double toneHz;             // 0: the step sounds its own
    ActsIn actsIn;
    Command command;
};

inline constexpr double kKeyToneTicks = 0.7;

inline constexpr std::array<FunctionKey, 9> kFunctionKeys{{
    {keys::kF1, "<F1>", "Next Page", 1, 17, 750, ActsIn::AnyScreen, Command::NextPage},
    {keys::kF2, "<F2>", "Prior Page", 1, 20, 700, ActsIn::AnyScreen, Command::PriorPage},
    {keys::kF3, "<F3>", "Change Line Amt.", 1, 21, 600, ActsIn::AnyScreen, Command::ChangeLine},
    {keys::kF4, "<F4>", "Use a WorkSheet", 1, 21, 650, ActsIn::AnyScreen, Command::Worksheet},
    {keys::kF5, "<F5>", "HELP", 2, 17, 550, ActsIn::AnyScreen, Command::Help},
    // Saving sounds its own two tones.
    {keys::kF6, "<F6>", "SAVE At Page 4", 2, 20, 0, ActsIn::Page4, Command::Save},
    {keys::kF7, "<F7>", "START New Case", 2, 21, 400, ActsIn::AnyScreen, Command::NewCase},
    {keys::kF8, "<F8>", "EXIT Program", 2, 21, 500, ActsIn::AnyScreen, Command::Exit},
    {keys::kAltP, "<Alt-P>", "Print", 0, 0, 0, ActsIn::Page4, Command::Print},
}};

// The entry of a scan code, or nullptr for a key that is no command.
constexpr const FunctionKey* functionKeyFor(std::uint8_t scan) {
    for (const FunctionKey& k : kFunctionKeys)
        if (k.scan == scan) return &k;
    return nullptr;
}

// The entry of a key that is in the table.
constexpr const FunctionKey& functionKey(std::uint8_t scan) { return *functionKeyFor(scan); }

// The two 80-column lines of the key bar of pages 1 to 4 (rows 24 and 25).
inline std::array<std::string, 2> functionKeyBar() {
    std::array<std::string, 2> bar{" ", " "};
    for (const FunctionKey& k : kFunctionKeys) {
        if (k.barLine < 1) continue;
        std::string text = std::string(k.label) + std::string(k.caption);
        text.resize(static_cast<std::size_t>(k.barWidth), ' ');
        bar[static_cast<std::size_t>(k.barLine - 1)] += text;
    }
    return bar;
}

}  // namespace quorvale
