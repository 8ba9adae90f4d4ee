// Key scripts come from outside: any bytes must parse or be refused with a position.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto items =
            quorvale::parseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
        int depth = 0;
        for (const auto& item : items) {
            if (item.kind == quorvale::ScriptItem::Kind::BurstBegin) ++depth;
            if (item.kind == quorvale::ScriptItem::Kind::BurstEnd) --depth;
            if (depth < 0 || depth > 1) __builtin_trap();
        }
        if (depth != 0) __builtin_trap();
    } catch (const quorvale::KeyScriptError& e) {
        if (e.line() < 1 || e.column() < 1) __builtin_trap();
    }
    return 0;
}
