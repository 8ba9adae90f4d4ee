#pragma once
#include <stdexcept>
#include <string>

namespace quorvale {

// A platform service failed in a way the program does not foresee: the run ends with this
// report on standard error and exit status 1.
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quorvale
