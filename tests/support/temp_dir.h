#pragma once
// A scratch folder for a test, and reading and writing whole files.
#include <filesystem>
#include <string>

namespace quorvale::testing {

// Makes a fresh folder the current directory for the lifetime of the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The bytes of a file, or "" when it is missing.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace quorvale::testing
