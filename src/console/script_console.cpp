#include "console/script_console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/cp437.h"
#include "console/platform_error.h"

namespace quorvale {

ScriptConsole::ScriptConsole(std::vector<ScriptItem> script) : script_(std::move(script)) {}

std::optional<Key> ScriptConsole::pollKey() {
    if (pending_.empty()) return std::nullopt;
    Key key = pending_.front();
    pending_.pop_front();
    ++keysRead_;
    return key;
}

Key ScriptConsole::waitKey() {
    // No type-ahead: the next scripted key is typed only once the program waits with none left.
    while (pending_.empty()) {
        if (next_ >= script_.size()) throw ScriptExhausted();
        const ScriptItem& item = script_[next_++];
        switch (item.kind) {
            case ScriptItem::Kind::Snap:
                writeSnapshot(nullptr);
                break;
            case ScriptItem::Kind::Key:
                pending_.push_back(item.key);
                break;
            case ScriptItem::Kind::BurstBegin:
                while (next_ < script_.size() &&
                       script_[next_].kind != ScriptItem::Kind::BurstEnd) {
                    if (script_[next_].kind == ScriptItem::Kind::Key)
                        pending_.push_back(script_[next_].key);
                    ++next_;
                }
                ++next_;
                break;
            case ScriptItem::Kind::BurstEnd:
                break;
        }
    }
    return *pollKey();
}

void ScriptConsole::finish(const std::string& end) {
    // Snapshots asked for right after the key that ended the program are still written.
    while (next_ < script_.size() && script_[next_].kind == ScriptItem::Kind::Snap) {
        writeSnapshot(nullptr);
        ++next_;
    }
    writeSnapshot(end.c_str());
}

void ScriptConsole::writeSnapshot(const char* end) {
    ++snapshotCount_;
    if (snapshots_) {
        errno = 0;
        *snapshots_ << snapshot(end) << '\n';
        snapshots_->flush();
        // Snapshots that stop part-way would leave a run that reads as complete.
        if (!*snapshots_)
            throw PlatformError(std::string("cannot write a snapshot: ") +
                                (errno ? std::strerror(errno) : "write error"));
    }
}

std::string ScriptConsole::snapshot(const char* end) const {
    const ScreenBuffer& s = screen();
    std::string out = "{\"n\": " + std::to_string(snapshotCount_) + ", \"end\": ";
    out += end ? "\"" + std::string(end) + "\"" : "null";
    out += ", \"keysRead\": " + std::to_string(keysRead_);
    out += ", \"context\": " + std::to_string(context_ ? context_() : 0);
    out += ", \"cursor\": {\"row\": " + std::to_string(s.cursorRow()) +
           ", \"column\": " + std::to_string(std::min(s.cursorColumn(), ScreenBuffer::kColumns)) +
           ", \"visible\": " + (s.cursorVisible() ? "true" : "false") + "}";
    static const char kHex[] = "0123456789abcdef";
    auto rows = [&](const char* name, auto cellText) {
        out += ", \"" + std::string(name) + "\": [";
        for (int r = 1; r <= ScreenBuffer::kRows; ++r) {
            out += r > 1 ? ", \"" : "\"";
            for (int c = 1; c <= ScreenBuffer::kColumns; ++c) cellText(s.cell(r, c));
            out += "\"";
        }
        out += "]";
    };
    rows("text", [&](const Cell& cell) {
        if (hidden(cell)) {
            out.push_back(' ');
        } else {
            if (cell.ch == '"' || cell.ch == '\\') out.push_back('\\');  // JSON escapes
            out += cp437::toUtf8(cell.ch);
        }
    });
    rows("fg", [&](const Cell& cell) { out.push_back(kHex[cell.fg & 15]); });
    rows("bg", [&](const Cell& cell) { out.push_back(static_cast<char>('0' + (cell.bg & 7))); });
    rows("blink", [&](const Cell& cell) { out.push_back(cell.fg >= 16 ? '1' : '0'); });
    out += "}";
    return out;
}

}  // namespace quorvale
