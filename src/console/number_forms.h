#pragma once
// How numbers are written and read: the plain form, the masks, and the leading-number rule.
// Every screen and the printed estimate use these; nobody formats a number by hand.
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace quorvale {

// The shortest decimal form of the single-precision value (at most 7 significant digits),
// preceded by a blank or "-" and followed by a blank: " 5000 ", "-50000 ", " 2917.5 ".
// A value that would need more than seven digits takes the exponent form (" 1.234568E+07 ",
// " 1E-04 "); a fraction below one drops its leading zero (" .5 ").
// A NaN or an infinity is written " NaN ", " Inf " or "-Inf ".
std::string plainNumber(float value);
// The same without the trailing blank, for numbers joined into a text.
std::string joinedNumber(float value);

// A numeric mask made of '#', ',' and a leading "$$": "##", "#,###", "###,###", "#,###,###",
// "##,###,###", "$$#,###,###". The value is rounded to a whole number on its decimal digits
// (halves away from zero), right-aligned in the mask's width, grouped by threes when the mask
// has a comma; "$$" puts "$" just before the first digit, a minus sign stands first. A value
// too long for the mask is written in full after "%". NaN and infinities give "%NaN", "%Inf".
std::string formatMask(float value, std::string_view mask);

// The leading-number rule: blanks are skipped anywhere; an optional sign, digits, an optional
// decimal point with digits and an optional exponent are read as one number; reading stops at
// the first other character. No digits give 0. The result saturates instead of overflowing.
double leadingNumber(std::string_view text);

// A value of higher precision rounded to single precision as it is stored; values beyond the
// single range become infinities (never undefined behaviour).
// Inline: the tax engine rounds through it on every line.
inline float toSingle(double value) {
    // Halfway between the largest single and 2^128: anything from there on rounds to infinity.
    constexpr double kOverflow = 340282356779733661637539395458142568448.0;
    constexpr float kMax = std::numeric_limits<float>::max();
    if (std::fabs(value) <= kMax) return static_cast<float>(value);  // the usual case
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    if (value > kMax) return kMax;
    if (value < -kMax) return -kMax;
    return static_cast<float>(value);
}

// A single rounded to the nearest 32-bit integer, saturating; NaN gives 0.
inline int toInt32(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded >= 2147483647.0) return std::numeric_limits<int>::max();
    if (rounded <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

// A text form of a single that the leading-number rule reads back to the same single:
// a leading blank when not negative, "-" otherwise.
std::string exactNumberText(float value);

}  // namespace quorvale
