#pragma once
// A private scratch file for a tool's intermediate data: made in TMPDIR (or /tmp), readable by
// this user only, removed from its folder as soon as it is made, so that it goes when the
// run ends however it ends. Bytes are appended and read back at their offsets.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvale {

class ScratchFile {
public:
    ScratchFile();  // ok() tells whether it could be made
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Why the last operation failed (or the file could not be made).
    const std::string& reason() const { return reason_; }
    // The bytes appended at the end; returns the offset where they begin, or -1 on a failure.
    std::int64_t append(const void* data, std::size_t size);
    // Reads size bytes at offset; false on a failure or a short file.
    bool readAt(std::int64_t offset, void* into, std::size_t size);

private:
    int fd_ = -1;
    std::int64_t end_ = 0;
    std::string reason_;
};

}  // namespace quorvale
