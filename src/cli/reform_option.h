#pragma once
// The --reform option of the tools: a reform file read, checked and made into the law the
// computation uses, with the provenance line that names it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/reform.h"
#include "cli/command_line.h"

namespace quorvale {

struct LoadedReform {
    std::string file;
    std::string digest;  // SHA-256 of the file's bytes, in hex
    std::vector<std::string> changes;
    Law law;
    std::unique_ptr<const reform::EngineLaw> engine;
    const TaxLaw& taxLaw() const { return engine->taxLaw; }
};

// Reads and checks the reform file. Throws CommandError: status 2 for a file that cannot be
// read or a reform that is refused (the message names the parameter).
LoadedReform loadReform(const std::string& file);

// The law of an optional reform: the 1990 law without one.
inline const TaxLaw& lawOf(const std::optional<LoadedReform>& r) {
    return r ? r->taxLaw() : kTaxLaw1990;
}

// "# quorvale 3.1.0", and with a reform " reform FILE sha256 HEX".
std::string provenanceWith(const std::optional<LoadedReform>& r);

// The --reform option of a command that computes under the reform's law and names it in its
// provenance line: the file's name into `member`.
template <class Args, class T>
OptionSpec reformOption(T Args::*member) {
    return valueOption("--reform", "FILE", member,
                       "compute under the law of a reform file (JSON, see 'quorvale law'); "
                       "the provenance line names it and its SHA-256",
                       Values::Files);
}

// The SHA-256 of bytes, in lower-case hex.
std::string sha256Hex(const std::string& bytes);

}  // namespace quorvale
