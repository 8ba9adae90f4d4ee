#pragma once
// The command line of quorvale.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "domain/case_file.h"
#include "domain/password_code.h"

namespace quorvale {

struct Options {
    std::optional<std::string> keys;  // "-" is standard input
    std::optional<std::string> snapshots;
    std::optional<std::string> printer;
    std::optional<std::string> soundLog;
    std::optional<std::tm> clock;
    std::string defaultPassword = kDefaultPassword;
    std::string caseFile = kCaseFileName;  // the case file the screens keep their cases in
    std::string sound = "auto";            // auto, tones, bell or off
    std::optional<std::string> soundWav;
    // The terminal only: no mouse mode, no colours, the cursor kept on the waiting field.
    bool noMouse = false;
    bool noColor = false;
    bool cursorFollows = false;
    bool help = false;
    bool version = false;
};

// Parses the arguments (without the program name); envPassword is QUORVALE_DEFAULT_PASSWORD.
// Throws CommandError (status 2) for bad usage.
Options parseOptions(const std::vector<std::string>& args, const char* envPassword);

// The program's own row of the command table: its options and its prose (the table adds the
// list of the subcommands).
Command programCommand();

// Reads "YYYY-MM-DDTHH:MM:SS"; nullopt when malformed.
std::optional<std::tm> parseClock(const std::string& text);

}  // namespace quorvale
