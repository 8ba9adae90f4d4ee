// The reading rule takes typed and stored text; the number forms take any single a damaged
// case file can hold.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/number_forms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvale;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const float read = toSingle(leadingNumber(text));
    (void)toInt32(leadingNumber(text));
    float raw = read;
    if (size >= 4) std::memcpy(&raw, data, 4);
    for (float v : {read, raw}) {
        for (const char* mask :
             {"##", "#,###", "###,###", "#,###,###", "##,###,###", "$$#,###,###"}) {
            const std::string shown = formatMask(v, mask);
            if (shown.size() < std::strlen(mask)) __builtin_trap();
        }
        const std::string plain = plainNumber(v);
        if (plain.size() < 3 || plain.back() != ' ') __builtin_trap();
        if (!std::isnan(v) && toSingle(leadingNumber(exactNumberText(v))) != v && std::isfinite(v))
            __builtin_trap();
    }
    return 0;
}
