#pragma once
// The headless console: keys come from a key script, the screen goes to JSON snapshots.
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_script.h"

namespace quorvale {

// Thrown when the program waits for a key and the script has none left.
class ScriptExhausted : public std::exception {
public:
    const char* what() const noexcept override { return "keys exhausted"; }
};

class ScriptConsole : public Console {
public:
    explicit ScriptConsole(std::vector<ScriptItem> script);

    std::optional<Key> pollKey() override;
    Key waitKey() override;

    // Snapshots go to this stream (JSON Lines); without one they are not written.
    void setSnapshotStream(std::ostream* out) { snapshots_ = out; }
    // Where the current screen context comes from, for the snapshots.
    void setContextSource(std::function<int()> source) { context_ = std::move(source); }

    // Writes the final snapshot; end is "keys exhausted" or "program ended".
    void finish(const std::string& end);
    // The snapshot of the screen as it is now, as one JSON object (no line end).
    std::string snapshot(const char* end) const;

    long keysRead() const { return keysRead_; }
    bool exhausted() const { return next_ >= script_.size() && pending_.empty(); }

private:
    void writeSnapshot(const char* end);

    std::vector<ScriptItem> script_;
    std::size_t next_ = 0;
    std::deque<Key> pending_;
    std::ostream* snapshots_ = nullptr;
    std::function<int()> context_;
    long keysRead_ = 0;
    int snapshotCount_ = 0;
};

}  // namespace quorvale
