#pragma once
// The law as a file of named parameters: the law the engine uses written as JSON, and a reform
// (a JSON object naming only what changes) read onto a law. Pure: text in, law and messages out.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/tax_law.h"

namespace quorvale::reform {

// Every parameter of `law`, in order, each as {"description": ..., "value": ...}: itself a
// reform that changes nothing. Ends with a newline.
std::string lawJson(const Law& law = kLaw1990);

// What a reform file gave: the law it makes, or the parameter it got wrong and why.
struct Parsed {
    std::optional<Law> law;
    std::string parameter;  // the parameter refused ("" when the text is no JSON object)
    std::string problem;    // the message, naming the parameter
    // What changed, one line per value: "exemptionAmount: 2050 -> 2500".
    std::vector<std::string> changes;
};

// The reform `json` read onto `base`. A parameter is a plain value, or {"value": v} as lawJson
// writes it; an object by status may name only some statuses. A status left out of
// bracketLimit keeps its limits only when the number of rates is unchanged. An unknown name, a
// wrong type, a negative amount or a rate outside 0 to 1 is refused. surtaxBandRecapture, when
// the reform leaves it out, is recomputed for each status whose rates or limits changed.
Parsed parseReform(std::string_view json, const Law& base = kLaw1990);

// A law in the engine's form, its band texts held beside it.
struct EngineLaw {
    LawTexts texts;
    TaxLaw taxLaw;
};
std::unique_ptr<const EngineLaw> engineLawOf(const Law& law);

}  // namespace quorvale::reform
