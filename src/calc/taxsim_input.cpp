#include "calc/taxsim_input.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "calc/number_field.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quorvale::taxsim {
namespace {

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string shownField(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        out += u >= 32 && u < 127 ? c : '?';
    }
    if (text.size() > 40) out += "...";
    return out;
}

InputHeader readInputHeader(const std::vector<std::string_view>& fields) {
    InputHeader h;
    std::set<std::string> names;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string_view text = fields[i];
        if (i == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        std::string name = lowered(trimmedField(text));
        if (name.empty())
            throw HeaderProblem("field " + std::to_string(i + 1) + " has no column name");
        if (!names.insert(name).second)
            throw HeaderProblem("the column " + shownField(name) + " is twice");
        h.columns.push_back(columnNamed(name));
        h.names.push_back(std::move(name));
    }
    return h;
}

std::optional<Column> missingRequiredColumn(const InputHeader& header) {
    for (Column required : {Year, Mstat})
        if (std::find(header.columns.begin(), header.columns.end(), required) ==
            header.columns.end())
            return required;
    return std::nullopt;
}

std::size_t commaBits(const char* line, std::size_t size, const char* readable,
                      std::uint64_t* words) {
    const std::size_t last = size / 64;
    for (std::size_t w = 0; w <= last; ++w) {
        std::uint64_t bits = 0;
#ifdef __SSE2__
        // Sixteen bytes at a time; those past the readable bytes are taken as no comma.
        const __m128i comma = _mm_set1_epi8(',');
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t at = 64 * w + 16 * k;
            if (at >= size) break;
            __m128i block;
            if (readable - (line + at) >= 16) {
                block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
            } else {
                char copy[16] = {};
                std::memcpy(copy, line + at, std::min<std::size_t>(16, size - at));
                block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(copy));
            }
            const auto found =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, comma)));
            bits |= std::uint64_t{found} << (16 * k);
        }
#else
        (void)readable;
        for (std::size_t i = 64 * w; i < std::min(size, 64 * w + 64); ++i)
            bits |= std::uint64_t{line[i] == ','} << (i % 64);
#endif
        // The bytes after the line are no part of it.
        if (w == last) bits &= (std::uint64_t{1} << (size % 64)) - 1;
        words[w] = bits;
    }
    return last + 1;
}

}  // namespace quorvale::taxsim
