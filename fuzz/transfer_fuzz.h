#pragma once
// The checks both readers of exported cases share: the stream reader and the reader of a file
// in memory (which splits a JSON document over threads) agree on every input, in the cases or
// in the message; whatever is accepted exports and imports again to the same records.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "calc/case_transfer.h"

namespace quorvale::fuzzing {

inline std::vector<CaseRecord> readOrMessage(std::string_view text, bool held,
                                             std::string& message) {
    const Stamp now{"12-24-26", " 9:30 AM"};
    try {
        if (held) return readTransferText(text, now);
        std::istringstream in{std::string(text)};
        return readTransferFile(in, now);
    } catch (const TransferError& e) {
        message = e.what();
        return {};
    }
}

inline void checkReaders(std::string_view text) {
    std::string streamMessage, heldMessage;
    const std::vector<CaseRecord> streamed = readOrMessage(text, false, streamMessage);
    const std::vector<CaseRecord> held = readOrMessage(text, true, heldMessage);
    if (streamMessage != heldMessage || streamed.size() != held.size()) __builtin_trap();
    for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i].bytes != streamed[i].bytes) __builtin_trap();
    if (!streamMessage.empty()) return;
    for (TransferFormat format : {TransferFormat::Json, TransferFormat::Csv}) {
        std::ostringstream out;
        CaseExporter exporter(out, format, false);
        exporter.begin();
        for (std::size_t i = 0; i < held.size(); ++i)
            exporter.add(static_cast<int>(i + 1), held[i]);
        exporter.end();
        std::string message;
        const std::vector<CaseRecord> again = readOrMessage(out.str(), true, message);
        if (!message.empty() || again.size() != held.size()) __builtin_trap();
        for (std::size_t i = 0; i < held.size(); ++i)
            if (again[i].bytes != held[i].bytes) __builtin_trap();
    }
}

// Whether the reader takes the text for JSON: its first character past a byte order mark and
// blanks is '{'.
inline bool looksLikeJson(std::string_view text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
    const std::size_t at = text.find_first_not_of(" \t\r\n");
    return at != std::string_view::npos && text[at] == '{';
}

}  // namespace quorvale::fuzzing
