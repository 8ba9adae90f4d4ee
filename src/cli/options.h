#pragma once
// The command line of quorvale.
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "domain/password_code.h"

namespace quorvale {

struct Options {
    std::optional<std::string> keys;  // "-" is standard input
    std::optional<std::string> snapshots;
    std::optional<std::string> printer;
    std::optional<std::string> soundLog;
    std::optional<std::tm> clock;
    std::string defaultPassword = kDefaultPassword;
    std::string caseFile = kCaseFileName;  // --file: the case file the screens use
    std::string sound = "auto";            // auto, tones, bell or off
    std::optional<std::string> soundWav;
    // The terminal only: no mouse mode, no colours, the cursor kept on the waiting field.
    bool noMouse = false;
    bool noColor = false;
    bool cursorFollows = false;
    bool help = false;
    bool version = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses the arguments (without the program name); envPassword is QUORVALE_DEFAULT_PASSWORD.
Options parseOptions(const std::vector<std::string>& args, const char* envPassword);

// Reads "YYYY-MM-DDTHH:MM:SS"; nullopt when malformed.
std::optional<std::tm> parseClock(const std::string& text);

std::string usageText();

}  // namespace quorvale
