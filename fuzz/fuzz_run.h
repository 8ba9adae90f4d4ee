#pragma once
// What the fuzz targets share: a scratch folder in memory for TAXCASES, and a run of the flow on
// the headless console that ends when its keys run out or the program ends itself.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_loop.h"
#include "console/key_script.h"
#include "console/script_console.h"
#include "domain/case_file.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"

namespace quorvale::fuzzing {

// The scratch folder is made once per process, on /dev/shm where there is one, so that writing
// TAXCASES for every input costs a copy in memory and no disk. It is removed when the fuzzer
// exits normally.
inline void enterScratchFolder() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    std::string base = "/dev/shm";
    struct stat st {};
    if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) base = "/tmp";
    std::string folder = base + "/quorvale-fuzz-XXXXXX";
    if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0) {
        std::perror("quorvale fuzz: scratch folder");
        std::abort();
    }
    static const std::string kept = folder;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(kept, ec);
    });
}

// TAXCASES in the scratch folder holds exactly these bytes ("" removes it).
inline void putCaseFile(std::string_view bytes) {
    std::remove(kCaseFileName);
    if (bytes.empty()) return;
    std::FILE* f = std::fopen(kCaseFileName, "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort();
}

inline long caseFileSize() {
    struct stat st {};
    return ::stat(kCaseFileName, &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// One run of the flow from `start` after `setup`, until the keys run out or the program ends.
// A platform failure or any other exception escapes, and the fuzzer reports it.
inline void runKeys(std::vector<ScriptItem> keys, Target start,
                    const std::function<void(Session&)>& setup = nullptr,
                    const std::function<void(Session&, ScriptConsole&)>& after = nullptr) {
    ScriptConsole console(std::move(keys));
    Session session(console);
    console.setContextSource([&session] { return code(session.run.screenContext); });
    if (setup) setup(session);
    try {
        runFlow(session, start);
    } catch (const ScriptExhausted&) {
    }
    if (after) after(session, console);
}

inline std::vector<ScriptItem> script(std::string_view text) { return parseKeyScript(text); }

}  // namespace quorvale::fuzzing
