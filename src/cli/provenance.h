#pragma once
// Which build gave a result: the tools write it beside their numbers.
#include <string>
#include <string_view>

namespace quorvale {

// The full version of this build, "3.1.0".
std::string_view fullVersion();
// "# quorvale 3.1.0": the comment line the tools write first.
std::string provenanceLine();

}  // namespace quorvale
