#pragma once
// The files the tools beside the program read and write, under the rules the program keeps for
// its own files: an output never goes through another user's link, never waits for ever on a
// pipe, is created private (0600), and replaces a regular file only once it is complete; an
// input is read as a stream (never mapped, so a file that shrinks meanwhile is told, not a
// SIGBUS), up to a stated size.
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace quorvale {

// How long an output waits for a pipe (FIFO) to have a reader.
inline constexpr std::chrono::milliseconds kPipeWait{3000};

class OutputFile {
public:
    // "-" is standard output. A link is followed only when it is the user's own or root's; a
    // regular file or a missing one is written beside itself (NAME.partial-XXXXXX, mode 0600)
    // and put in place by commit(); a pipe or a device is written through, a pipe only once it
    // has a reader (within kPipeWait). A folder or a socket is refused.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the output cannot be written; problem() says why, naming the file.
    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    // The same without the file's name: "No such file or directory", "another user's link...".
    const std::string& reason() const { return reason_; }
    std::ostream& stream() { return stream_; }
    // Writes what is left and puts the file in place; false with problem() when it cannot.
    bool commit();

private:
    class Buffer : public std::streambuf {
    public:
        int fd = -1;
        int error = 0;
        Buffer() : data_(1 << 16) { setp(data_.data(), data_.data() + data_.size()); }
        bool drain();

    protected:
        int overflow(int c) override;
        int sync() override { return drain() ? 0 : -1; }

    private:
        std::vector<char> data_;
    };

    void fail(const std::string& reason);

    std::string path_;
    std::string reason_;
    std::string target_;  // the file put in place (the link's target for a link)
    std::string temp_;    // beside it; empty when written through
    bool ownsFd_ = false;
    bool done_ = false;
    Buffer buffer_;
    std::ostream stream_{&buffer_};
    std::string problem_;
};

// An input read in blocks from a file, a pipe or a device ("-" is standard input), at most
// `mostBytes` of it: beyond that, or when a regular file turns out shorter than it was when
// opened, or on a read error, the stream ends early and problem() says why.
class InputFile : public std::streambuf {
public:
    InputFile(const std::string& path, std::uint64_t mostBytes);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Empty while all is well; set when the file cannot be opened or read, or is too long.
    const std::string& problem() const { return problem_; }
    // Whether the problem is the size cap (a usage error) rather than a fault of the file.
    bool tooLarge() const { return tooLarge_; }

protected:
    int underflow() override;

private:
    int fd_ = -1;
    bool ownsFd_ = false;
    bool regular_ = false;
    std::uint64_t size_ = 0;  // a regular file's length when opened
    std::uint64_t read_ = 0;
    std::uint64_t most_;
    std::string name_;
    std::vector<char> data_;
    std::string problem_;
    bool tooLarge_ = false;
};

}  // namespace quorvale
