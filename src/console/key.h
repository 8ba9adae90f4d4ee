#pragma once
#include <cstdint>

namespace quorvale {

// One keystroke as the program expects it: an ordinary character, or an extended key (a zero
// character followed by a scan code).
struct Key {
    bool extended = false;
    std::uint8_t code = 0;

    static constexpr Key character(std::uint8_t c) { return Key{false, c}; }
    static constexpr Key scan(std::uint8_t s) { return Key{true, s}; }
    friend constexpr bool operator==(const Key&, const Key&) = default;
};

namespace keys {
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF2 = 60;
constexpr std::uint8_t kF3 = 61;
constexpr std::uint8_t kF4 = 62;
constexpr std::uint8_t kF5 = 63;
constexpr std::uint8_t kF6 = 64;
constexpr std::uint8_t kF7 = 65;
constexpr std::uint8_t kF8 = 66;
constexpr std::uint8_t kF9 = 67;
constexpr std::uint8_t kF10 = 68;
constexpr std::uint8_t kAltP = 25;

// The scan code of Alt with a letter (A-Z, either case), or 0 for another character.
constexpr std::uint8_t altScan(char letter) {
    constexpr std::uint8_t codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return 0;
    return codes[letter - 'A'];
}
}  // namespace keys

}  // namespace quorvale
