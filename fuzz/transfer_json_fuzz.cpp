// A file of cases in JSON from outside, as `quorvale import` reads it: no crash, the two
// readers agree, and what is accepted comes back the same through both forms.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "transfer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!quorvale::fuzzing::looksLikeJson(text)) return 0;  // the CSV target's
    quorvale::fuzzing::checkReaders(text);
    return 0;
}
