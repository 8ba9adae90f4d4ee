#pragma once
#include <stdexcept>
#include <string>

namespace quorvale {

// A screen that this build does not have yet was reached; the run ends cleanly naming it.
class NotBuilt : public std::runtime_error {
public:
    explicit NotBuilt(const std::string& what) : std::runtime_error(what + " is not built yet") {}
};

}  // namespace quorvale
