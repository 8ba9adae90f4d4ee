#pragma once
// The checks the readers of exported cases share: the stream reader, the reader of a file in
// memory (which splits a JSON document over threads) and the reading of a file that can be read
// twice (simdjson first, the stream reader when it gives up) agree on every input, in the
// cases or in the message; when the fast parser takes a document by itself, it takes the
// stream reader's cases; whatever is accepted exports and imports again to the same records.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "calc/case_transfer.h"

namespace quorvale::fuzzing {

enum class Reader { Stream, Held, Twice, Quick };

// The cases a reader gives; for Quick, the cases of a document the fast parser takes by itself,
// or a message "left" when it leaves it to the stream reader.
inline std::vector<CaseRecord> readOrMessage(std::string_view text, Reader reader,
                                             std::string& message) {
    const Stamp now{"12-24-26", " 9:30 AM"};
    try {
        if (reader == Reader::Held) return readTransferText(text, now);
        std::istringstream in{std::string(text)};
        if (reader == Reader::Stream) return readTransferFile(in, now);
        std::vector<CaseRecord> out;
        const CaseSink keep = [&](const CaseRecord& r) { out.push_back(r); };
        if (reader == Reader::Quick) {
            if (!readJsonQuickly(in, now, keep)) message = "left";
            return out;
        }
        std::unique_ptr<std::istringstream> second;
        readTransferStream(in, now, keep, [&] {
            second = std::make_unique<std::istringstream>(std::string(text));
            return second.get();
        });
        return out;
    } catch (const TransferError& e) {
        message = e.what();
        return {};
    }
}

inline void checkReaders(std::string_view text) {
    std::string streamMessage, heldMessage, twiceMessage, quickMessage;
    const std::vector<CaseRecord> streamed = readOrMessage(text, Reader::Stream, streamMessage);
    const std::vector<CaseRecord> held = readOrMessage(text, Reader::Held, heldMessage);
    const std::vector<CaseRecord> twice = readOrMessage(text, Reader::Twice, twiceMessage);
    const std::vector<CaseRecord> quick = readOrMessage(text, Reader::Quick, quickMessage);
    if (streamMessage != heldMessage || streamed.size() != held.size()) __builtin_trap();
    if (streamMessage != twiceMessage || streamed.size() != twice.size()) __builtin_trap();
    for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i].bytes != streamed[i].bytes || twice[i].bytes != streamed[i].bytes)
            __builtin_trap();
    // Taken by the fast parser alone: only what the stream reader accepts, the same cases.
    if (quickMessage.empty() && (!streamMessage.empty() || quick.size() != streamed.size()))
        __builtin_trap();
    for (std::size_t i = 0; quickMessage.empty() && i < quick.size(); ++i)
        if (quick[i].bytes != streamed[i].bytes) __builtin_trap();
    if (!streamMessage.empty()) return;
    for (TransferFormat format : {TransferFormat::Json, TransferFormat::Csv}) {
        std::ostringstream out;
        CaseExporter exporter(out, format, false);
        exporter.begin();
        for (std::size_t i = 0; i < held.size(); ++i)
            exporter.add(static_cast<int>(i + 1), held[i]);
        exporter.end();
        std::string message;
        const std::vector<CaseRecord> again = readOrMessage(out.str(), Reader::Held, message);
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
