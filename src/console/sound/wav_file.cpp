#include "console/sound/wav_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace quorvale {

namespace {

constexpr std::uint64_t kHeaderBytes = 44;
// The RIFF sizes are 32-bit.
constexpr std::uint64_t kMostDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

WavFile::WavFile(const std::string& path, int sampleRate) : path_(path), sampleRate_(sampleRate) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    if (!writeHeader()) {
        std::fclose(file_);
        file_ = nullptr;
        throw std::runtime_error(problem_);
    }
}

WavFile::~WavFile() {
    if (file_) std::fclose(file_);
}

bool WavFile::writeHeader() {
    const auto data = static_cast<std::uint32_t>(dataBytes_);
    const auto rate = static_cast<std::uint32_t>(sampleRate_);
    std::string h;
    h += "RIFF";
    put32(h, data + static_cast<std::uint32_t>(kHeaderBytes - 8));
    h += "WAVEfmt ";
    put32(h, 16);        // size of the format chunk
    put16(h, 1);         // integer PCM
    put16(h, 1);         // mono
    put32(h, rate);      // frames a second
    put32(h, rate * 2);  // bytes a second
    put16(h, 2);         // bytes a frame
    put16(h, 16);        // bits a sample
    h += "data";
    put32(h, data);
    const bool written = std::fseek(file_, 0, SEEK_SET) == 0 &&
                         std::fwrite(h.data(), 1, h.size(), file_) == h.size() &&
                         std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
    if (!written) problem_ = "cannot write " + path_ + ": " + std::strerror(errno);
    return written;
}

bool WavFile::append(const std::vector<std::int16_t>& samples) {
    if (!ok()) return false;
    if (dataBytes_ + 2 * samples.size() > kMostDataBytes) {
        problem_ = "cannot write " + path_ + ": the WAV file is full";
        return false;
    }
    std::string bytes;
    bytes.reserve(2 * samples.size());
    for (std::int16_t s : samples) put16(bytes, static_cast<std::uint16_t>(s));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        problem_ = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    dataBytes_ += bytes.size();
    return writeHeader();
}

}  // namespace quorvale
