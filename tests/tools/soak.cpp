// quorvale_soak: random keystrokes through the whole program, in-process, with its invariants
// checked as it runs.
//
//   quorvale_soak [--keys N] [--seed S] [--max-growth-mb M] [--every-screen] [--show-end]
//
// Keys are drawn by the screen the program waits on, weighted towards what a user types there
// (names, amounts, Y and N, Enter, the function keys, "END" on worksheets), with a share of any
// key at all. When the program ends itself (F8, Q) it is started again in the same folder; a
// folder whose TAXCASES passes 300 records is left for a fresh one. After every key:
//   - TAXCASES is a whole number of records, and every record but the one a save writes is
//     unchanged (a shadow copy is compared whenever the file changes, after every F6, and every
//     1,000 keys); the record written is the case in memory, the password record an encoded
//     password;
//   - the program asked for the next key (a watchdog aborts when no key is taken for 60 s);
//   - every 1,000 keys the snapshot is 25 rows of 80 characters with the cursor on the screen;
//   - the resident memory after the first tenth of the run grows by at most M MiB (default 64).
// Prints keys per second, peak memory and what was reached; exits 1 on a broken invariant.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "console/cp437.h"
#include "console/key.h"
#include "console/platform_error.h"
#include "console/script_console.h"
#include "domain/case_file.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"
#include "screens/store/password.h"

using namespace quorvale;

namespace {

struct Options {
    long keys = 1000000;
    unsigned seed = 1990;
    long maxGrowthMb = 64;
    bool everyScreen = false;  // fail unless every screen was reached
    bool showEnd = false;      // print the last screen and keys
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: quorvale_soak [--keys N] [--seed S] [--max-growth-mb M] "
                 "[--every-screen] [--show-end]\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&] {
            if (i + 1 >= argc) usage();
            return std::strtol(argv[++i], nullptr, 10);
        };
        if (a == "--keys") {
            o.keys = value();
        } else if (a == "--seed") {
            o.seed = static_cast<unsigned>(value());
        } else if (a == "--max-growth-mb") {
            o.maxGrowthMb = value();
        } else if (a == "--show-end") {
            o.showEnd = true;
        } else if (a == "--every-screen") {
            o.everyScreen = true;
        } else {
            usage();
        }
    }
    if (o.keys < 1) usage();
    return o;
}

// A value of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char* name) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name, 0) == 0 && line.size() > std::strlen(name) &&
            line[std::strlen(name)] == ':')
            return std::strtol(line.c_str() + std::strlen(name) + 1, nullptr, 10);
    return 0;
}

std::string readAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string bytesOf(const CaseRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

std::string describe(Key k) {
    if (k.extended) return "{Scan " + std::to_string(k.code) + "}";
    if (k.code >= 33 && k.code < 127 && k.code != '{') return std::string(1, char(k.code));
    return "{Code " + std::to_string(k.code) + "}";
}

// Counts the code points of a UTF-8 text.
long codePoints(const std::string& text) {
    long n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

struct Failure {
    std::string what;
};

class SoakConsole : public ScriptConsole {
public:
    SoakConsole(const Options& o) : ScriptConsole({}), options_(o), random_(o.seed) {}

    void attach(Session* s) { s_ = s; }

    std::optional<Key> pollKey() override {
        if (burst_.empty()) return std::nullopt;
        Key k = burst_.front();
        burst_.pop_front();
        deliver(k);
        return k;
    }

    Key waitKey() override {
        check();
        if (!burst_.empty()) return *pollKey();
        if (delivered_ >= options_.keys) throw ScriptExhausted();
        Key k = draw();
        if (chance(0.004)) {
            ++bursts_;
            // Fast typing: a few more keys are pending at once, for the discards of type-ahead.
            for (int i = 1 + static_cast<int>(random_() % 4); i > 0; --i) burst_.push_back(draw());
        }
        deliver(k);
        return k;
    }

    // Called when the program ended itself: the next run starts in the same folder unless its
    // file has grown past what a user keeps in one.
    void programEnded() {
        ++runs_;
        check();
        if (shadow_.size() / kRecordLength > 300) newFolder();
    }

    void newFolder() {
        leaveFolder();
        std::string path =
            (std::filesystem::temp_directory_path() / "quorvale-soak-XXXXXX").string();
        if (!::mkdtemp(path.data()) || ::chdir(path.c_str()) != 0)
            throw Failure{"no scratch folder"};
        folder_ = path;
        shadow_.clear();
        shadowStat_ = {};
        ++folders_;
    }

    void leaveFolder() {
        if (folder_.empty()) return;
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(folder_, ec);
        folder_.clear();
    }

    long delivered() const { return delivered_; }
    const std::atomic<long>& progress() const { return progress_; }
    std::atomic<int>& lastContext() { return lastContext_; }

    void report(double seconds) const {
        const long peak = statusKiB("VmHWM");
        std::printf("soak: %ld keys in %.1f s: %.0f keys/s\n", delivered_, seconds,
                    static_cast<double>(delivered_) / seconds);
        std::printf(
            "soak: peak memory (VmHWM) %.1f MiB; resident %.1f MiB after the first tenth, "
            "%.1f MiB at the end\n",
            peak / 1024.0, warmRss_ / 1024.0, statusKiB("VmRSS") / 1024.0);
        std::printf(
            "soak: %ld program runs in %ld folders; %ld records written (%ld appended, "
            "%ld overwritten); largest TAXCASES %ld records; %ld bursts\n",
            runs_, folders_, appended_ + overwritten_, appended_, overwritten_, largest_, bursts_);
        std::string reached;
        for (const auto& [name, n] : reached_) reached += " " + name + "=" + std::to_string(n);
        std::printf("soak: keys drawn per screen (a name or an amount drawn counts once):%s\n",
                    reached.c_str());
    }

    // The screens a soak must reach to count as having driven the whole program.
    std::vector<std::string> missingScreens() const {
        static const char* expected[] = {
            "title", "password", "name",  "ssn",  "list",      "status",     "age-blind", "page1",
            "page2", "page3",    "page4", "help", "worksheet", "after-save", "confirm",
        };
        std::vector<std::string> missing;
        for (const char* e : expected)
            if (!reached_.count(e)) missing.push_back(e);
        return missing;
    }

    std::string screenText() const {
        std::string out;
        for (int r = 1; r <= ScreenBuffer::kRows; ++r) {
            out += "|";
            for (int c = 1; c <= ScreenBuffer::kColumns; ++c)
                out += cp437::toUtf8(screen().charAt(r, c));
            out += "|\n";
        }
        return out;
    }

    std::string lastKeys() const {
        std::string out;
        for (const Key& k : recent_) out += describe(k);
        return out;
    }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    void deliver(Key k) {
        if (k == Key::scan(keys::kF6)) saveAsked_ = true;
        ++delivered_;
        progress_.store(delivered_, std::memory_order_relaxed);
        recent_.push_back(k);
        if (recent_.size() > 60) recent_.pop_front();
    }

    bool inWorksheet() const {
        const EntryState& e = s_->entry;
        return e.activeProfile == 2 &&
               e.profiles[2].extraScans.find(char(keys::kF9)) != std::string::npos;
    }

    // The confirmation of a case (F1 to proceed, F2 to start over) takes no characters.
    bool confirming() const {
        const EntryState& e = s_->entry;
        const InputProfile& p = e.profiles[std::clamp(e.activeProfile, 0, 20)];
        return p.lowChar == 0 && p.highChar == 0 && p.allowedChars.empty() && p.lowScan == 0 &&
               p.extraScans == std::string{char(keys::kF1), char(keys::kF2)};
    }

    std::string screenName() const {
        if (s_->run.helpPage != 0) return "help";
        if (inWorksheet()) return "worksheet";
        if (confirming()) return "confirm";
        switch (s_->run.screenContext) {
            case ScreenContext::StartUp:
                return "title";
            case ScreenContext::PasswordEntry:
                return "password";
            case ScreenContext::CaseStart:
                return "case-start";
            case ScreenContext::Identification:
                return "name";
            case ScreenContext::SsnEntry:
                return "ssn";
            case ScreenContext::RecordList:
                return "list";
            case ScreenContext::FilingStatusEntry:
                return "status";
            case ScreenContext::AgeBlindness:
                return "age-blind";
            case ScreenContext::Page1:
                return "page1";
            case ScreenContext::Page2:
                return "page2";
            case ScreenContext::Page3:
                return "page3";
            case ScreenContext::Page4:
                return "page4";
            case ScreenContext::AfterSave:
                return "after-save";
            case ScreenContext::NewCaseReset:
                return "new-case";
        }
        return "other";
    }

    Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }
    Key fn(std::uint8_t scan) { return Key::scan(scan); }

    // Keys a user types as one: a name, an amount, a case number.
    void plan(const std::string& text, bool enter = true) {
        for (char c : text) planned_.push_back(ch(c));
        if (enter) planned_.push_back(ch('\r'));
    }
    std::string digits(int low, int high) { return std::to_string(between(low, high)); }
    std::string letters(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += static_cast<char>('A' + between(0, 25));
        return out;
    }

    // Any key at all: every character and any scan code.
    Key anyKey() {
        if (chance(0.7)) return ch(static_cast<char>(between(1, 255)));
        return fn(static_cast<std::uint8_t>(between(0, 255)));
    }

    struct Weighted {
        double weight;
        std::function<Key()> key;
    };

    Key pick(std::initializer_list<Weighted> choices) {
        double total = 0;
        for (const auto& c : choices) total += c.weight;
        double at = std::uniform_real_distribution<double>(0, total)(random_);
        for (const auto& c : choices) {
            if (at < c.weight) return c.key();
            at -= c.weight;
        }
        return choices.begin()->key();
    }

    Key planned(const std::string& text, bool enter = true) {
        plan(text, enter);
        Key k = planned_.front();
        planned_.pop_front();
        return k;
    }

    Key draw() {
        if (!planned_.empty()) {
            Key k = planned_.front();
            planned_.pop_front();
            return k;
        }
        const std::string screen = screenName();
        ++reached_[screen];
        auto enter = [this] { return ch('\r'); };
        auto any = [this] { return anyKey(); };
        const int cases = static_cast<int>(shadow_.size() / kRecordLength);
        if (screen == "help")
            return pick({{40, [&] { return fn(keys::kF1); }},
                         {30, [&] { return fn(keys::kF2); }},
                         {10, [&] { return ch('\x1b'); }},
                         {10, enter},
                         {10, any}});
        if (screen == "worksheet")
            return pick({{30, [&] { return planned(letters(between(1, 8))); }},
                         {30, [&] { return planned(digits(0, 99999)); }},
                         {20, [&] { return planned("END"); }},
                         {20, [&] { return fn(keys::kF9); }},
                         {3, [&] { return fn(keys::kF4); }},
                         {4, [&] { return ch(chance(0.5) ? '\x1b' : '\b'); }},
                         {6, any}});
        if (screen == "confirm")
            return pick({{80, [&] { return fn(keys::kF1); }},
                         {12, [&] { return fn(keys::kF2); }},
                         {8, any}});
        if (screen == "title")
            return pick({{75, enter},
                         {12, [&] { return ch(' '); }},
                         {1.5, [&] { return ch('Q'); }},
                         {11.5, any}});
        if (screen == "password")
            return pick({{80, enter},
                         {2, [&] { return planned(letters(between(1, 8)), false); }},
                         {3, [&] { return ch('\x1b'); }},
                         {2, [&] { return ch('\b'); }},
                         {2, [&] { return fn(keys::kF1); }},
                         {2, [&] { return fn(keys::kF2); }},
                         {1, [&] { return fn(keys::kF7); }},
                         {0.3, [&] { return fn(keys::kF8); }},
                         {7.7, any}});
        if (screen == "name")
            return pick(
                {{30,
                  [&] { return planned(letters(between(1, 6)) + " " + letters(between(1, 9))); }},
                 {12, [&] { return planned(digits(1, cases + 2)); }},
                 {10, enter},
                 {15, [&] { return fn(keys::kF10); }},
                 {15, [&] { return fn(keys::kF1); }},
                 {5, [&] { return fn(keys::kF2); }},
                 {2, [&] { return fn(keys::kF5); }},
                 {3, [&] { return ch(chance(0.5) ? '\x1b' : '\b'); }},
                 {0.3, [&] { return fn(keys::kF8); }},
                 {14.7, any}});
        if (screen == "ssn")
            return pick({{60, [&] { return planned("123456789"); }},
                         {20, [&] { return ch(static_cast<char>('0' + between(0, 9))); }},
                         {8, enter},
                         {3, [&] { return ch('-'); }},
                         {3, [&] { return ch(chance(0.5) ? '\x1b' : '\b'); }},
                         {3, [&] { return fn(keys::kF6); }},
                         {3, any}});
        if (screen == "list")
            return pick(
                {{20, [&] { return ch(' '); }},
                 {45, [&] { return planned(digits(0, cases + 1)); }},
                 {10, enter},
                 {10, [&] { return fn(keys::kF2); }},
                 {5, [&] { return fn(keys::kF1); }},
                 {4, [&] { return fn(static_cast<std::uint8_t>(between(keys::kF5, keys::kF7))); }},
                 {0.5, [&] { return fn(keys::kF8); }},
                 {5.5, any}});
        if (screen == "status")
            return pick(
                {{85, [&] { return ch(static_cast<char>('1' + between(0, 3))); }}, {15, any}});
        if (screen == "age-blind")
            return pick({{40, [&] { return ch(chance(0.8) ? 'Y' : 'y'); }},
                         {45, [&] { return ch(chance(0.8) ? 'N' : 'n'); }},
                         {15, any}});
        // A minus sign or none, then digits. (Appended: GCC 12 warns falsely, -Wrestrict, about
        // a text joined to a temporary string with "+" in an optimised build.)
        auto amount = [&] {
            std::string typed(chance(0.1) ? "-" : "");
            return planned(typed.append(digits(0, 250000)));
        };
        if (screen == "page1" || screen == "page2" || screen == "page3")
            return pick({{35, amount},
                         {25, enter},
                         {12, [&] { return fn(keys::kF1); }},
                         {5, [&] { return fn(keys::kF2); }},
                         {3, [&] { return fn(keys::kF3); }},
                         {3, [&] { return fn(keys::kF4); }},
                         {1.5, [&] { return fn(keys::kF5); }},
                         {5, [&] { return ch(chance(0.5) ? 'Y' : 'N'); }},
                         {3, [&] { return ch(chance(0.5) ? '\x1b' : '\b'); }},
                         {0.5, [&] { return fn(keys::kF6); }},
                         {0.5, [&] { return fn(keys::kAltP); }},
                         {0.3, [&] { return fn(keys::kF7); }},
                         {0.05, [&] { return fn(keys::kF8); }},
                         {5.65, any}});
        if (screen == "page4")
            return pick({{20, [&] { return planned(digits(0, 6)); }},
                         {15, enter},
                         {10, [&] { return fn(keys::kF6); }},
                         {5, [&] { return fn(keys::kAltP); }},
                         {8, [&] { return fn(keys::kF1); }},
                         {8, [&] { return fn(keys::kF2); }},
                         {3, [&] { return fn(keys::kF3); }},
                         {3, [&] { return fn(keys::kF4); }},
                         {2, [&] { return fn(keys::kF5); }},
                         {1.5, [&] { return fn(keys::kF7); }},
                         {0.2, [&] { return fn(keys::kF8); }},
                         {6, [&] { return ch(static_cast<char>('1' + between(0, 3))); }},
                         {18.3, any}});
        return pick({{50, enter}, {20, [&] { return ch(' '); }}, {30, any}});
    }

    // The invariants, at a moment when the program waits for a key.
    void check() {
        if (!s_) return;
        lastContext_.store(code(s_->run.screenContext), std::memory_order_relaxed);
        if (delivered_ >= nextScreenCheck_) {
            nextScreenCheck_ = delivered_ + 1000;
            checkScreen();
            checkFile(true);
            checkMemory();
        } else {
            checkFile(false);
        }
    }

    void checkScreen() const {
        const std::string json = snapshot(nullptr);
        const std::size_t text = json.find("\"text\": [");
        const std::size_t fg = json.find("], \"fg\"");
        if (text == std::string::npos || fg == std::string::npos) throw Failure{"snapshot"};
        int rows = 0;
        std::size_t at = text + 9;
        while (at < fg) {
            const std::size_t open = json.find('"', at);
            if (open == std::string::npos || open >= fg) break;
            std::size_t close = open + 1;
            while (close < fg && !(json[close] == '"' && json[close - 1] != '\\')) ++close;
            std::string row = json.substr(open + 1, close - open - 1);
            std::string unescaped;
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (row[i] == '\\') ++i;
                if (i < row.size()) unescaped += row[i];
            }
            if (codePoints(unescaped) != ScreenBuffer::kColumns)
                throw Failure{"a snapshot row is not 80 characters wide"};
            ++rows;
            at = close + 1;
        }
        if (rows != ScreenBuffer::kRows) throw Failure{"the snapshot is not 25 rows high"};
        const ScreenBuffer& sc = screen();
        if (sc.cursorRow() < 1 || sc.cursorRow() > ScreenBuffer::kRows || sc.cursorColumn() < 1 ||
            sc.cursorColumn() > ScreenBuffer::kColumns + 1)
            throw Failure{"the cursor is off the screen"};
    }

    void checkMemory() {
        const long rss = statusKiB("VmRSS");
        if (warmRss_ == 0 && delivered_ >= options_.keys / 10) warmRss_ = rss;
        if (warmRss_ > 0 && rss - warmRss_ > options_.maxGrowthMb * 1024)
            throw Failure{"resident memory grew from " + std::to_string(warmRss_ / 1024) +
                          " MiB to " + std::to_string(rss / 1024) + " MiB"};
        // The printed estimates pile up in the folder; they are not what is checked here.
        std::error_code ec;
        if (std::filesystem::file_size("estimate.txt", ec) > (1u << 20))
            std::filesystem::remove("estimate.txt", ec);
    }

    void checkFile(bool always) {
        struct stat st {};
        const bool exists = ::stat(kCaseFileName, &st) == 0;
        if (exists && st.st_size % kRecordLength != 0)
            throw Failure{"TAXCASES is " + std::to_string(st.st_size) +
                          " bytes long: not a whole number of records"};
        const bool changed = !exists ? !shadow_.empty()
                                     : st.st_size != shadowStat_.st_size ||
                                           st.st_ino != shadowStat_.st_ino ||
                                           st.st_mtim.tv_sec != shadowStat_.st_mtim.tv_sec ||
                                           st.st_mtim.tv_nsec != shadowStat_.st_mtim.tv_nsec;
        // F6 may overwrite a record within the file's timestamp granularity: always compare then.
        if (saveAsked_) always = true;
        saveAsked_ = false;
        if (!changed && !always) {
            overwriteBefore_ = s_->overwriteRecord;
            return;
        }
        const std::string now = exists ? readAll(kCaseFileName) : std::string();
        if (now.size() % kRecordLength != 0) throw Failure{"TAXCASES has a torn record"};
        compare(now);
        shadow_ = now;
        shadowStat_ = st;
        overwriteBefore_ = s_->overwriteRecord;
        largest_ = std::max<long>(largest_, static_cast<long>(now.size() / kRecordLength));
    }

    void compare(const std::string& now) {
        const std::size_t before = shadow_.size() / kRecordLength;
        const std::size_t after = now.size() / kRecordLength;
        if (after < before) throw Failure{"TAXCASES lost records"};
        if (after > before + (before == 0 ? 2 : 1))
            throw Failure{"TAXCASES grew by more than one save"};
        std::vector<std::size_t> changed;
        for (std::size_t n = 0; n < before; ++n)
            if (now.compare(n * kRecordLength, kRecordLength, shadow_, n * kRecordLength,
                            kRecordLength) != 0)
                changed.push_back(n + 1);
        const std::string inMemory = bytesOf(recordFromCase(s_->tc));
        if (!changed.empty()) {
            if (changed.size() > 1 || after != before ||
                static_cast<int>(changed[0]) != overwriteBefore_ || overwriteBefore_ < 2)
                throw Failure{"record " + std::to_string(changed[0]) +
                              " changed, but only record " + std::to_string(overwriteBefore_) +
                              " was being saved"};
            if (now.compare((changed[0] - 1) * kRecordLength, kRecordLength, inMemory) != 0)
                throw Failure{"the record written is not the case in memory"};
            ++overwritten_;
        }
        for (std::size_t n = before + 1; n <= after; ++n) {
            const std::string record = now.substr((n - 1) * kRecordLength, kRecordLength);
            if (n == 1) {
                CaseRecord r;
                std::memcpy(r.bytes.data(), record.data(), kRecordLength);
                std::string word = nameField(r);
                word.erase(word.find_last_not_of(' ') + 1);
                if (!isEncodedPassword(word)) throw Failure{"record 1 is not a password record"};
            } else if (record != inMemory) {
                throw Failure{"the record appended is not the case in memory"};
            }
            ++appended_;
        }
    }

    const Options& options_;
    std::mt19937 random_;
    Session* s_ = nullptr;
    std::deque<Key> planned_;
    std::deque<Key> burst_;
    std::deque<Key> recent_;
    long delivered_ = 0;
    std::atomic<long> progress_{0};
    std::atomic<int> lastContext_{0};
    long nextScreenCheck_ = 0;
    long warmRss_ = 0;
    std::string shadow_;
    struct stat shadowStat_ {};
    int overwriteBefore_ = 0;
    bool saveAsked_ = false;
    std::string folder_;
    std::map<std::string, long> reached_;
    long runs_ = 0, folders_ = 0, appended_ = 0, overwritten_ = 0, largest_ = 0, bursts_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    SoakConsole console(options);
    console.setPrinter(PrinterDestination::parse("estimate.txt"));
    console.newFolder();

    // A hang is a key that is never asked for.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        long seen = -1;
        int still = 0;
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const long now = console.progress().load(std::memory_order_relaxed);
            still = now == seen ? still + 1 : 0;
            seen = now;
            if (still >= 240) {
                std::fprintf(stderr, "soak: no key taken for 60 s after key %ld (screen %d)\n", now,
                             console.lastContext().load());
                std::abort();
            }
        }
    });

    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    try {
        for (;;) {
            Session session(console);
            console.attach(&session);
            console.setContextSource([&session] { return code(session.run.screenContext); });
            try {
                runFlow(session);
            } catch (const ScriptExhausted&) {
                break;
            }
            console.programEnded();
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "soak: FAILED after %ld keys: %s\nsoak: the last keys: %s\n",
                     console.delivered(), f.what.c_str(), console.lastKeys().c_str());
        status = 1;
    } catch (const PlatformError& e) {
        std::fprintf(stderr,
                     "soak: FAILED after %ld keys: platform failure: %s\nsoak: the last "
                     "keys: %s\n",
                     console.delivered(), e.what(), console.lastKeys().c_str());
        status = 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done = true;
    watchdog.join();
    console.report(seconds);
    if (status != 0 || options.showEnd)
        std::fprintf(stderr, "soak: the screen at the end:\n%s", console.screenText().c_str());
    if (options.showEnd)
        std::fprintf(stderr, "soak: the last keys: %s\n", console.lastKeys().c_str());
    if (status == 0 && options.everyScreen) {
        const auto missing = console.missingScreens();
        for (const auto& m : missing) std::fprintf(stderr, "soak: never reached: %s\n", m.c_str());
        if (!missing.empty()) status = 1;
    }
    console.leaveFolder();
    return status;
}
