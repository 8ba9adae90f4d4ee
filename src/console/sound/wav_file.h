#pragma once
// A WAV file that sounds are appended to: 16-bit mono PCM. The header is brought up to date after
// every append, so the file is complete at any moment, even if the program is stopped.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvale {

class WavFile {
public:
    // Creates the file, or empties it; throws std::runtime_error saying why when it cannot.
    WavFile(const std::string& path, int sampleRate);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // False once a write has failed; the file then keeps the sounds written before.
    bool append(const std::vector<std::int16_t>& samples);
    bool ok() const { return problem_.empty(); }
    // Why writing stopped, in words ("" while all is well).
    const std::string& problem() const { return problem_; }

private:
    bool writeHeader();

    std::string path_;
    std::FILE* file_ = nullptr;
    int sampleRate_;
    std::uint64_t dataBytes_ = 0;
    std::string problem_;
};

}  // namespace quorvale
