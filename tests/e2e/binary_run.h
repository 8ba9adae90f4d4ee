#pragma once
// The built program run in the current folder as the end-to-end tests run it, and readers of
// what it writes: the snapshot file and files of lines.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace quorvale::testing {

inline const std::string kFixtures = std::string(QUORVALE_SOURCE_DIR) + "/tests/fixtures/";

// Runs quorvale with the arguments in the current folder at a fixed clock, its output thrown
// away and its standard error in stderr.txt.
inline Exit quorvale(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--clock", "1991-03-15T13:05:00"};
    all.insert(all.end(), args.begin(), args.end());
    ProgramIo io;
    io.err = "stderr.txt";
    return runProgram(all, io);
}

// One line of the snapshot file, with the fields the tests read.
struct Snapshot {
    std::string end;  // "null", "keys exhausted" or "program ended"
    long keysRead = -1;
    int context = -1;
    std::vector<std::string> text;  // 25 rows of UTF-8
};

inline std::string after(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\": ");
    return at == std::string::npos ? "" : line.substr(at + key.size() + 4);
}

inline std::vector<Snapshot> readSnapshots(const std::string& path) {
    std::vector<Snapshot> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        Snapshot s;
        const std::string end = after(line, "end");
        s.end = end.rfind("null", 0) == 0 ? "null" : end.substr(1, end.find('"', 1) - 1);
        s.keysRead = std::stol(after(line, "keysRead"));
        s.context = std::stoi(after(line, "context"));
        std::string rows = after(line, "text");
        std::size_t i = 1;  // past the '['
        while (s.text.size() < 25 && i < rows.size()) {
            i = rows.find('"', i) + 1;
            std::string row;
            for (; rows[i] != '"'; ++i) {
                if (rows[i] == '\\') ++i;
                row.push_back(rows[i]);
            }
            s.text.push_back(row);
            ++i;
        }
        out.push_back(s);
    }
    return out;
}

inline bool rowHas(const Snapshot& s, int row, const std::string& text) {
    return s.text.size() == 25 &&
           s.text[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
}

inline std::vector<std::string> lines(const std::string& text, const std::string& end) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size())
        out.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "text after the last line end";
    return out;
}

}  // namespace quorvale::testing
