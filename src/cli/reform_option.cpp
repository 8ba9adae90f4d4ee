#include "cli/reform_option.h"

#include <openssl/evp.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/command_line.h"
#include "cli/provenance.h"

namespace quorvale {

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr))
        throw runFailure("the digest of the reform file cannot be computed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

LoadedReform loadReform(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw inputError(cannotRead(file, "it is a folder"));
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw inputError(cannotOpen(file, lastSystemReason()));
    // A reform names a few dozen numbers: a file beyond a mebibyte is no reform.
    constexpr std::size_t kLargest = 1 << 20;
    std::string text;
    char buffer[1 << 14];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kLargest) throw inputError(cannotRead(file, "it is larger than 1 MiB"));
    }
    if (in.bad()) throw inputError(cannotRead(file, lastSystemReason()));
    reform::Parsed parsed = reform::parseReform(text, kLaw1990);
    if (!parsed.law) throw inputError(file + ": " + parsed.problem);
    LoadedReform r;
    r.file = file;
    r.digest = sha256Hex(text);
    r.changes = std::move(parsed.changes);
    r.law = *parsed.law;
    r.engine = reform::engineLawOf(r.law);
    return r;
}

std::string provenanceWith(const std::optional<LoadedReform>& r) {
    const std::string line = provenanceLine();
    if (!r) return line;
    // The name as given, but no control character reaches the output.
    std::string name = r->file;
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return line + " reform " + name + " sha256 " + r->digest;
    return line;
}

}  // namespace quorvale
