#include "cli/law_command.h"

#include <cerrno>
#include <iostream>
#include <optional>

#include "calc/reform.h"
#include "cli/reform_option.h"

namespace quorvale {
namespace {

struct LawArgs {
    std::optional<std::string> check;
};

int runLaw(const LawArgs& a, CommandIo& io) {
    if (a.check) {
        const LoadedReform r = loadReform(*a.check);
        io.out << r.file << ": a valid reform (sha256 " << r.digest << ")";
        if (r.changes.empty()) {
            io.out << "; it changes nothing\n";
        } else {
            io.out << "; it changes:\n";
            for (const std::string& c : r.changes) io.out << "  " << c << "\n";
        }
    } else {
        io.out << reform::lawJson(kLaw1990);
    }
    errno = 0;
    if (!io.out.flush()) throw runFailure(cannotWrite("standard output", lastSystemReason()));
    return kExitDone;
}

}  // namespace

const Command& lawEntry() {
    static const Command command = [] {
        Command c;
        c.name = "law";
        c.summary = "the 1990 law the engine uses as JSON, or a reform file checked";
        c.description =
            R"(Writes the 1990 law the engine uses as a JSON object: every parameter by name, each with a
one-line description and its value (an object by filing status joint, single, separate and
head where the law has one). The output is itself a reform file that changes nothing.

A reform file is a JSON object naming any of the same parameters with new values, as plain
values ({"exemptionAmount": 2500}) or as this output writes them; an object may name only some
of its statuses or fields. rates is a list of 1 to 8 rates, lowest first; bracketLimit gives
for each status the taxable incomes where the second and each later rate begin (one fewer than
the rates); a status left out keeps its limits only when the number of rates is unchanged.
surtaxRate 0 takes the surtax away. When a reform changes the rates or limits and leaves
surtaxBandRecapture out, it is recomputed for each status changed: the sum over the lower
bands of (top rate - band rate) x band width (a separate return from the joint widths).
With --check FILE the reform is checked and what it changes is listed.
)";
        c.footer =
            R"(Exit status: 0 done; 1 the output could not be written; 2 a bad argument, or a reform that
cannot be read or is refused (an unknown name, a wrong type, a negative amount, a rate outside
0 to 1: the message names the parameter).
)";
        c.options = {
            valueOption("--check", "FILE", &LawArgs::check,
                        "check the reform file and list what it changes", Values::Files),
        };
        c.run = [](const std::vector<std::string>& args, CommandIo& io) {
            return runParsed<LawArgs>(lawEntry(), args, io, runLaw);
        };
        return c;
    }();
    return command;
}

}  // namespace quorvale
