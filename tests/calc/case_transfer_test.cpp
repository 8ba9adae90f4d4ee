// Cases out to JSON and CSV and back, in memory: the texts, the numbers, and the faults the
// import refuses with the case and the field named.
#include "calc/case_transfer.h"

#include <gtest/gtest.h>

#include <charconv>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>

#include "domain/tax_case.h"

namespace quorvale {
namespace {

// The date and time handed to every reading here, fixed so that the expected records do not depend
// on the clock. A case that brings no stamp of its own gets this one. Both texts have 8
// characters, so they come back padded with three blanks to the field's 11.
const Stamp kNow{"12-24-26", " 9:30 AM"};

// Sends all 256 byte values through in one string, so two bytes sharing a glyph, or a byte without
// one, would break the comparison.
TEST(CaseTransfer, EveryByteOfATextHasAGlyphAndComesBack) {
    std::string all;
    // The counter is an int because 256, the value that ends the loop, does not fit in a byte.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string text = utf8FromCp437(all);
    EXPECT_EQ(cp437FromUtf8(text), all);
    // Byte 0 is U+0000, unlike the screen's blank; the box drawing and the letters are the
    // glyphs of the PC.
    EXPECT_EQ(utf8FromCp437(std::string(1, '\0')), std::string(1, '\0'));
    // The blank before the A ends the escape \xE1. Without it the A, itself a hexadecimal digit,
    // would be read as part of the escape.
    EXPECT_EQ(utf8FromCp437("\x9A\xB0\xC9\xE1 A"), "Ü░╔ß A");
    EXPECT_EQ(cp437FromUtf8("Ü░╔ß A"), "\x9A\xB0\xC9\xE1 A");
}

TEST(CaseTransfer, TextsOutsideTheCodePageOrNotUtf8AreRefused) {
    // Two kinds of refusal share the one result, nullopt. The euro sign and the Japanese text are
    // sound UTF-8 without a glyph in the code page. The others are not UTF-8 at all: a lead byte
    // cut short, an overlong form of U+0000, a byte that UTF-8 never uses, and an encoded
    // surrogate.
    for (const std::string bad : {"\xE2\x82\xAC" /* euro sign */, "\xC3", "\xC0\x80", "\xFF",
                                  "\xED\xA0\x80" /* a surrogate */, "日本"}) {
        EXPECT_EQ(cp437FromUtf8(bad), std::nullopt) << bad;
    }
}

TEST(CaseTransfer, AmountsAreTheShortestDecimalsOfTheirSingles) {
    // The expected text belongs to the single as stored, not to the literal. 16777217 lies halfway
    // between two singles and is stored as 16777216, and 0.28f * 12600 rounds to 3528, so the last
    // sum is exactly 6445.5. 99999992 is the largest single below 100,000,000, since singles of
    // that size are 8 apart. No text uses an exponent, even for 3e-8.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {52000, "52000"},
        {-1500, "-1500"},
        {0.1f, "0.1"},
        {1234.56f, "1234.56"},
        {112.537506f, "112.537506"},
        {-0.0f, "-0"},
        {0, "0"},
        {99999992, "99999992"},
        {16777217.0f, "16777216"},
        {3e-8f, "0.00000003"},
        {2917.5f + 0.28f * 12600, "6445.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortestDecimal(c.value), c.text) << c.text;
    // Whatever the single, its decimal reads back to the same bits.
    std::mt19937 random(17);
    for (int i = 0; i < 100000; ++i) {
        // Random bits rather than random amounts, so that tiny, huge and negative singles all turn
        // up.
        const std::uint32_t bits = random();
        float x;
        std::memcpy(&x, &bits, sizeof x);
        // Infinities and NaNs have no decimal to read back. They are about one pattern in 256, so
        // nearly all of the rounds still count.
        if (!std::isfinite(x)) continue;
        const std::string text = shortestDecimal(x);
        const float back = std::strtof(text.c_str(), nullptr);
        // Compared as bytes because == takes -0 and 0 for equal, and a lost sign would go
        // unnoticed.
        ASSERT_EQ(std::memcmp(&back, &x, sizeof x), 0) << text;
    }
}

// The quick way for dollars and cents gives what std::to_chars gives, byte for byte.
std::string toCharsFixed(float x) {
    // Room for any finite single without an exponent: the largest has 39 digits before the point,
    // and the smallest need fewer than 50 characters with their sign and leading zeros.
    char digits[64];
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed);
    return std::string(digits, end);
}

TEST(ShortestDecimal, AmountsAreWrittenAsToCharsWritesThem) {
    // Chosen around the steps where singles lose their fractions. Below 4194304 they are a quarter
    // apart, below 8388608 a half, and from there on they are whole numbers; beyond 16777216 the
    // odd ones drop out. 1e7f + 0.5f is such a loss: it rounds back to 10000000.
    const float cases[] = {
        0.01f,       0.05f,       0.1f,       0.3f,       0.99f,       1.5f,        99.99f,
        1234.56f,    -1234.56f,   8388607.5f, 8388608.0f, 16777215.0f, 16777216.0f, 16777218.0f,
        4194303.75f, 4194303.25f, 0.015f,     1e-3f,      1e7f + 0.5f, -7.1f,       3.0f};
    for (const float x : cases) EXPECT_EQ(shortestDecimal(x), toCharsFixed(x)) << x;
    std::mt19937 random(24);
    // The limits are 2 to the 24th either way, the range in which every whole number is exactly a
    // single.
    std::uniform_int_distribution<int> dollars(-16777216, 16777216), cents(0, 99);
    std::uniform_int_distribution<std::uint32_t> anyBits;
    for (int i = 0; i < 1000000; ++i) {
        const float exact = static_cast<float>(dollars(random));
        // Divided as a double and rounded once, so this is the single nearest to a true amount in
        // cents: 123456 gives 1234.56. The sum on the next line is rounded at several steps and
        // often lies beside a short decimal instead of on it.
        const float cent = static_cast<float>(dollars(random) / 100.0);
        const float scaled = static_cast<float>(cents(random)) / 10.0f + exact / 1000.0f;
        for (const float x : {exact, cent, scaled}) {
            ASSERT_EQ(shortestDecimal(x), toCharsFixed(x)) << x;
        }
        std::uint32_t bits = anyBits(random);
        float y;
        std::memcpy(&y, &bits, sizeof y);
        // Leaves out infinities, NaNs and both zeros; the zeros and their signs are checked in
        // AmountsAreTheShortestDecimalsOfTheirSingles.
        if (std::isfinite(y) && y != 0) {
            ASSERT_EQ(shortestDecimal(y), toCharsFixed(y)) << y;
        }
    }
}

// Builds a record the import accepts, provided the status and the persons agree: status 1 is a
// joint return and needs at least 2 persons. The stamp differs from kNow, so an import that put
// the current stamp over the one in the file would show in the bytes. The loss of -1500 is what
// the CSV guard test looks for in each row.
CaseRecord sample(const std::string& name, float status, float persons) {
    TaxCase tc;
    tc.taxpayerName = name;
    tc.filingStatus = status;
    tc.exemptionPersons = persons;
    tc.wages = 52000;
    tc.passiveIncomeLoss = -1500;
    tc.medicalGross = 0.1f;
    tc.socialSecurityNo = "123-45-6789";
    tc.stampDate = "03-15-91";
    tc.stampTime = " 1:05 PM";
    return recordFromCase(tc);
}

// Writes a whole export into a string. The exporter wants begin, then the cases in order, then
// end, which closes the JSON list; the text is taken only after that. Cases are numbered from 1,
// as the messages of the import count them.
std::string exported(const std::vector<CaseRecord>& records, TransferFormat format) {
    std::ostringstream out;
    // The last argument is the redaction switch. It is off here because the round trips need the
    // name and the number.
    CaseExporter exporter(out, format, false);
    exporter.begin();
    for (std::size_t i = 0; i < records.size(); ++i)
        exporter.add(static_cast<int>(i + 1), records[i]);
    exporter.end();
    return out.str();
}

// What a message of a refused file says, or "" when it is accepted.
template <typename Read>
std::string refusal(Read read, std::vector<CaseRecord>& records) {
    try {
        // The assignment happens only when read returns, so after a refusal records holds what it
        // held before, which is nothing for the callers here. An exception of another type passes
        // through and fails the test.
        records = read();
        return "";
    } catch (const TransferError& e) {
        return e.what();
    }
}

// The cases of a file read as the import reads a regular file: it can be read a second time.
std::vector<CaseRecord> readTwice(const std::string& text) {
    std::istringstream in(text);
    // Declared outside the callback because the callback hands back a bare pointer. The stream
    // must live until readTransferStream is done with it.
    std::unique_ptr<std::istringstream> second;
    int reopened = 0;
    std::vector<CaseRecord> out;
    readTransferStream(
        in, kNow, [&](const CaseRecord& r) { out.push_back(r); },
        [&] {
            ++reopened;
            second = std::make_unique<std::istringstream>(text);
            return second.get();
        });
    // One reopening is the most that is allowed: a first quick reading, then one that decides. A
    // refused file throws before this line, so the count is checked for accepted files only.
    EXPECT_LE(reopened, 1);
    return out;
}

// The cases of a file read from a stream, checked to be those read from memory (where a large
// JSON file is read on several threads), with the same message when it is refused.
std::vector<CaseRecord> imported(const std::string& text) {
    // Each reading fills its own list. The stream reader's result is the yardstick: the other two
    // are compared with it, and it is what the caller gets.
    std::vector<CaseRecord> streamed, held;
    const std::string streamMessage = refusal(
        [&] {
            std::istringstream in(text);
            return readTransferFile(in, kNow);
        },
        streamed);
    const std::string heldMessage = refusal([&] { return readTransferText(text, kNow); }, held);
    EXPECT_EQ(heldMessage, streamMessage);
    // And from an input that can be read again: the fast parser first.
    std::vector<CaseRecord> fast;
    const std::string fastMessage = refusal([&] { return readTwice(text); }, fast);
    EXPECT_EQ(fastMessage, streamMessage);
    // Thrown again, after the messages have been compared, so that a test can catch a refusal from
    // here as it would from the import itself.
    if (!streamMessage.empty()) throw TransferError(streamMessage);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. The test goes on after a difference in size, and so the loops stop at the shorter
    // list.
    EXPECT_EQ(held.size(), streamed.size());
    for (std::size_t i = 0; i < held.size() && i < streamed.size(); ++i)
        EXPECT_EQ(held[i].bytes, streamed[i].bytes) << "case " << i + 1;
    EXPECT_EQ(fast.size(), streamed.size());
    for (std::size_t i = 0; i < fast.size() && i < streamed.size(); ++i)
        EXPECT_EQ(fast[i].bytes, streamed[i].bytes) << "case " << i + 1;
    return streamed;
}

// Whether the fast parser takes a JSON document by itself, and then the same cases as the
// stream reader.
bool takenQuickly(const std::string& text) {
    std::istringstream in(text);
    std::vector<CaseRecord> quick;
    // False means that the fast parser left the document to the other reader. It may have handed
    // on some cases by then; they are dropped with the local list.
    if (!readJsonQuickly(in, kNow, [&](const CaseRecord& r) { quick.push_back(r); })) return false;
    std::istringstream again(text);
    // If the stream reader refuses what the fast parser took, the TransferError leaves this
    // function. Callers keep the call outside their try blocks, so that such a disagreement fails
    // the test.
    const std::vector<CaseRecord> slow = readTransferFile(again, kNow);
    EXPECT_EQ(quick.size(), slow.size());
    for (std::size_t i = 0; i < quick.size() && i < slow.size(); ++i)
        EXPECT_EQ(quick[i].bytes, slow[i].bytes) << "case " << i + 1;
    return true;
}

// Random records that the import accepts: any bytes in the texts (trailing blanks as padding
// only), any finite single below 100,000,000 in size.
std::vector<CaseRecord> randomRecords(int n, std::mt19937& random) {
    std::vector<CaseRecord> out;
    const auto text = [&](std::size_t width) {
        // Any length from none to the full width of the field. The blanks are only a first
        // filling, as the loop replaces every one of them.
        std::string t(random() % (width + 1), ' ');
        for (char& c : t) c = static_cast<char>(random() % 256);
        return t;
    };
    // Draws until an amount fits the import's limits. Random bits often give infinities or singles
    // of 100,000,000 and more, and those are thrown back.
    const auto amount = [&] {
        for (;;) {
            const std::uint32_t bits = random();
            float x;
            std::memcpy(&x, &bits, sizeof x);
            // About one draw in three is made a whole number from -100000 to 100000, since random
            // bits seldom give one. The remainder becomes an int before the subtraction; left
            // unsigned, anything below 100000 would wrap round to a huge value.
            if (random() % 3 == 0)
                x = static_cast<float>(static_cast<int>(random() % 200001) - 100000);
            if (std::isfinite(x) && std::fabs(x) < 1e8f) return x;
        }
    };
    for (int i = 0; i < n; ++i) {
        TaxCase tc;
        tc.taxpayerName = text(kNameWidth);
        tc.filingStatus = static_cast<float>(1 + random() % 4);
        // kTypedAmounts holds pointers to members of TaxCase, so an amount added to that list is
        // covered here without a change to the test.
        for (float TaxCase::*f : kTypedAmounts) tc.*f = amount();
        // From 2 to 30 persons. Starting at 2 keeps the record valid when the status drawn above
        // is 1, the joint return.
        tc.exemptionPersons = static_cast<float>(2 + random() % 29);
        tc.socialSecurityNo = text(kShortTextWidth);
        tc.stampDate = text(kShortTextWidth);
        tc.stampTime = text(kShortTextWidth);
        out.push_back(recordFromCase(tc));
    }
    return out;
}

// Compares the stored bytes and not the printed values, so padding, signs of zero and the last bit
// of each amount count too.
TEST(CaseTransfer, RandomRecordsComeBackByteForByteThroughBothFormats) {
    std::mt19937 random(1990);
    std::vector<CaseRecord> records = randomRecords(1000, random);
    // The length is given because a string made from the literal alone would end at the first zero
    // byte and be empty.
    records.push_back(sample(std::string("\0NUL\0", 5), 2, 1));  // byte 0 kept, not a blank
    records.push_back(sample("  LEADING BLANKS", 3, 1));
    for (TransferFormat format : {TransferFormat::Json, TransferFormat::Csv}) {
        const std::vector<CaseRecord> back = imported(exported(records, format));
        ASSERT_EQ(back.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            ASSERT_EQ(back[i].bytes, records[i].bytes) << "case " << i + 1;
    }
}

// Checks the sound file first: the fast parser must take it alone, and the cases must keep their
// order however the work was shared out. Then it plants faults in copies of that text, and
// imported makes sure that every way of reading gives the same message.
TEST(CaseTransfer, ALargeFileReadOnSeveralThreadsGivesTheCasesInOrderAndTheFirstFault) {
    std::mt19937 random(20000);
    const std::vector<CaseRecord> records = randomRecords(20000, random);
    const std::string json = exported(records, TransferFormat::Json);
    EXPECT_TRUE(takenQuickly(json));
    const std::vector<CaseRecord> back = imported(json);
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(back[i].bytes, records[i].bytes) << "case " << i + 1;
    // Faults late in the list, in the text around it, and in the nesting that the split reads.
    const auto caseAt = [&](std::size_t k) {
        // Finds the opening brace of case k, counted from 1, by stepping from one case to the
        // next. A name cannot imitate the mark, as a quote inside a JSON text is escaped. The
        // search runs in the unchanged export, so the offset fits a copy only up to the first
        // place where its length was altered.
        std::size_t at = 0;
        for (std::size_t i = 0; i < k; ++i) at = json.find("{\"caseNumber\"", at + 1);
        return at;
    };
    // The export ends with a line end, \"]}\" and another line end. Dropping 4 characters
    // therefore leaves the last case's closing brace, ready for one more item, and dropping 2
    // leaves the closed list, ready for one more field.
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } faults[] = {
        {"status in case 15000 and 19000",
         [&] {
             std::string t = json;
             // Two faults, of which the earlier must be reported, even if the part holding case
             // 19000 is read first. Each change replaces one character, so the second offset still
             // holds after the first change.
             for (std::size_t k : {19000u, 15000u}) {
                 // The key with its quotes, colon and blank is 16 characters long, so this lands
                 // on the digit of the status.
                 const std::size_t at = t.find("\"filingStatus\": ", caseAt(k)) + 16;
                 t[at] = '7';
             }
             return t;
         }(),
         "case 15000, field filingStatus: 7 is not a filing status"},
        {"a syntax fault in case 12345",
         [&] {
             std::string t = json;
             // Puts the letter straight after the opening brace, where JSON allows only a key or
             // the end of the object.
             t.insert(caseAt(12345) + 1, "x");
             return t;
         }(),
         "case 12345: malformed JSON: parse error"},
        {"a trailing comma", json.substr(0, json.size() - 4) + ",\n]}\n", "malformed JSON"},
        {"a case that is not an object", json.substr(0, json.size() - 4) + ", 5\n]}\n",
         "case 20001: 5 where a case"},
        {"a later version",
         [&] {
             std::string t = json;
             // Replaces the 12 characters of the key and its number. The first match is the one in
             // the head, ahead of the cases.
             t.replace(t.find("\"version\": 1"), 12, "\"version\": 3");
             return t;
         }(),
         "\"version\" is 3"},
        {"an unknown field after the list", json.substr(0, json.size() - 2) + ", \"extra\": 1}\n",
         "unknown field \"extra\""},
        {"cut short in a string", json.substr(0, caseAt(20000) + 30), "malformed JSON"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        try {
            imported(f.text);
            ADD_FAILURE() << "accepted";
        } catch (const TransferError& e) {
            EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
        }
    }
}

// Formatted a batch at a time on several threads, a long export is each case as it is written
// alone, in order, in both forms.
TEST(CaseTransfer, ALongExportIsEachCaseAsWrittenAloneInOrder) {
    std::mt19937 random(24);
    const std::vector<CaseRecord> records = randomRecords(2 * 8192 + 5, random);
    for (TransferFormat format : {TransferFormat::Json, TransferFormat::Csv}) {
        const bool json = format == TransferFormat::Json;
        // An export without cases shows the fixed text around the list, so the test need not spell
        // out the CSV columns or the JSON head.
        const std::string empty = exported({}, format);
        // JSON: the head, then each case after "\n  " (a comma before all but the first), then
        // "\n]}\n"; CSV: the header row, then a row for each case.
        const std::string head = json ? empty.substr(0, empty.size() - 3) : empty;
        std::string want = head;
        for (std::size_t i = 0; i < records.size(); ++i) {
            // A fresh exporter for each case, but with the number the case has in the long export;
            // otherwise the case numbers in the two texts would differ.
            std::ostringstream one;
            CaseExporter exporter(one, format, false);
            exporter.begin();
            exporter.add(static_cast<int>(i + 1), records[i]);
            exporter.end();
            const std::string alone = one.str();
            if (json) {
                ASSERT_EQ(alone.substr(0, head.size() + 3), head + "\n  ");
                ASSERT_EQ(alone.substr(alone.size() - 4), "\n]}\n");
                // The 7 characters taken off are the line end and two blanks before the case and
                // the 4 characters that close the document. What is left is the case alone, joined
                // as the long export joins it.
                want += (i ? ",\n  " : "\n  ") +
                        alone.substr(head.size() + 3, alone.size() - head.size() - 7);
            } else {
                // Each lone CSV export repeats the header row, so only what follows it is added.
                want += alone.substr(head.size());
            }
        }
        if (json) want += "\n]}\n";
        EXPECT_EQ(exported(records, format), want);
    }
}

// The fast parser hands on the cases before the block where it gives up; the second reading
// passes over as many, which must be the same, and gives the verdict.
TEST(CaseTransfer, ASecondReadingThatDiffersFromTheFirstIsRefused) {
    std::vector<CaseRecord> records;
    // Enough cases that the fast parser has handed some on before it meets the fault in the last
    // one. With a short file there would be nothing for the second reading to compare.
    for (int i = 1; i <= 12000; ++i) records.push_back(sample("CASE " + std::to_string(i), 2, 1));
    const std::string sound = exported(records, TransferFormat::Json);
    std::string late = sound;  // a fault in the last case, read long after the first block
    // The search from the end finds the last case. Old and new text are both 17 characters long,
    // so nothing else moves.
    late.replace(late.rfind("\"filingStatus\": 2"), 17, "\"filingStatus\": 9");
    std::string renamed = sound;  // the first case named otherwise
    // The closing quote is part of the match, so that it can only be the whole name CASE 1 and not
    // the start of CASE 10.
    renamed.replace(renamed.find("CASE 1\""), 7, "CASE X\"");
    // The first text is the faulty one throughout, which forces the second reading. A second text
    // that is sound in itself is still refused when its early cases differ from those handed on,
    // or when it has too few. In the last row only the faulty case differs, and that one had not
    // been handed on, so the file is accepted.
    const struct {
        const char* what;
        std::string first, second;
        std::string message;  // "" when accepted
    } cases[] = {
        {"the same file", late, late, "case 12000, field filingStatus: 9 is not a filing status"},
        {"the cases handed on differ", late, renamed, "the input changed while it was read"},
        {"fewer cases the second time", late, exported({records[0]}, TransferFormat::Json),
         "the input changed while it was read"},
        {"sound the second time", late, sound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.first);
        std::unique_ptr<std::istringstream> second;
        std::vector<CaseRecord> taken;
        std::string message;
        try {
            readTransferStream(
                in, kNow, [&](const CaseRecord& r) { taken.push_back(r); },
                [&] {
                    second = std::make_unique<std::istringstream>(c.second);
                    return second.get();
                });
        } catch (const TransferError& e) {
            message = e.what();
        }
        // Set only by the callback, so this shows that the input really was opened again; without
        // that the rows would test nothing.
        ASSERT_NE(second, nullptr) << "read only once";
        // Asks whether the message begins with the expected text. An empty expectation matches any
        // message, so for the accepted row the count and the bytes below decide.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        if (c.message.empty()) {
            // Equal sizes also show that the cases handed on in the first reading were not handed
            // on again in the second.
            ASSERT_EQ(taken.size(), records.size());
            for (std::size_t i = 0; i < records.size(); ++i)
                ASSERT_EQ(taken[i].bytes, records[i].bytes) << "case " << i + 1;
        }
    }
}

// An export changed at random in one place, 2,000 times: the fast parser never takes
// what the stream reader refuses, and the three readers agree on the cases or the message.
TEST(CaseTransfer, AnExportChangedAtRandomReadsAlikeThroughEveryReader) {
    std::mt19937 random(2024);
    const std::string json = exported(randomRecords(40, random), TransferFormat::Json);
    // The characters JSON gives a meaning to: brackets, separators, blanks, escapes, digits, and
    // the letters of exponents, true, false and null. The three bytes at the end are not UTF-8 by
    // themselves. A change drawn from these is more likely to produce a nearly sound document than
    // a byte drawn from all 256.
    static constexpr char kBytes[] = "{}[],:\" \n\\-.0123456789eEtrufalsn\x80\xC3\xFF";
    int accepted = 0, takenFast = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string text = json;
        const std::size_t at = random() % text.size();
        // One less than the size, which leaves out the zero byte that ends the literal.
        const char byte = kBytes[random() % (sizeof kBytes - 1)];
        switch (random() % 3) {
            case 0:
                text[at] = byte;
                break;
            case 1:
                text.insert(at, 1, byte);
                break;
            default:
                // Takes out 1 to 4 bytes, or fewer at the end of the text, where erase stops by
                // itself.
                text.erase(at, 1 + random() % 4);
                break;
        }
        // Shows 80 characters around the change if a check fails. The comparison keeps the
        // unsigned subtraction from wrapping when the change is near the start.
        SCOPED_TRACE(text.substr(at > 40 ? at - 40 : 0, 80));
        try {
            // Either outcome is fine here. The test lies in the comparisons inside imported, which
            // fail when the readers disagree on the cases or on the message.
            imported(text);
            ++accepted;
        } catch (const TransferError&) {
        }
        if (takenQuickly(text)) ++takenFast;
    }
    // Most changes are refused; some land in a text or a number and are still sound.
    EXPECT_GT(accepted, 100);
    // Guards the test itself: if the fast parser turned everything down, the comparison with it
    // would pass without comparing anything.
    EXPECT_GT(takenFast, 100);
}

// Redaction empties the two fields but keeps their keys, so the file can still be imported. The
// searches cover the whole output, so the name and the number may not appear under another key
// either.
TEST(CaseTransfer, RedactedCasesHaveNoNameAndNoNumber) {
    std::ostringstream out;
    CaseExporter exporter(out, TransferFormat::Json, true);
    exporter.begin();
    exporter.add(1, sample("JOHN DOE", 2, 1));
    exporter.end();
    EXPECT_EQ(out.str().find("JOHN"), std::string::npos);
    EXPECT_EQ(out.str().find("123-45"), std::string::npos);
    EXPECT_NE(out.str().find(R"("taxpayerName": "", )"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(R"("socialSecurityNo": "", )"), std::string::npos);
    const std::vector<CaseRecord> back = imported(out.str());
    ASSERT_EQ(back.size(), 1u);
    // An empty text comes back as a field full of blanks, 27 being the width of the name.
    EXPECT_EQ(nameField(back[0]), std::string(27, ' '));
}

// No cases is a valid file in both forms, unlike an input that is blank altogether, which
// FaultyFilesAreRefusedNamingTheCaseAndTheField expects to be refused.
TEST(CaseTransfer, AnEmptyFileOfCasesIsAnEmptyList) {
    EXPECT_EQ(exported({}, TransferFormat::Json),
              "{\"format\": \"quorvale-cases\", \"version\": 1, \"cases\": []}\n");
    EXPECT_TRUE(imported(exported({}, TransferFormat::Json)).empty());
    EXPECT_TRUE(imported(exported({}, TransferFormat::Csv)).empty());
}

// One faulty input: a name for the trace, the whole text of the file, and the words the refusal
// must contain.
struct Refused {
    const char* what;
    std::string input;
    std::string message;  // a part of the message
};

std::string csvWith(const std::string& header, const std::vector<std::string>& rows) {
    std::string out = header + "\r\n";
    for (const std::string& r : rows) out += r + "\r\n";
    return out;
}

// Takes each case as its fields without braces, so that a test can add fields to kGood or break
// them. No fields are checked here; the text may be faulty on purpose.
std::string jsonWith(const std::vector<std::string>& cases) {
    std::string out = R"({"format": "quorvale-cases", "version": 1, "cases": [)";
    for (std::size_t i = 0; i < cases.size(); ++i) out += (i ? ", {" : "{") + cases[i] + "}";
    return out + "]}";
}

// The least a case needs, since the import refuses one without a status or without a number of
// persons. Status 2 goes with 1 person; status 1 would not.
const std::string kGood = R"("filingStatus": 2, "exemptionPersons": 1)";
// The rows of the tests follow this order: \"A,2,1,1\" is the name A, status 2, wages of 1 and 1
// person.
const std::string kHeader = "taxpayerName,filingStatus,wages,exemptionPersons";

TEST(CaseTransfer, AShortFileFromAnotherToolTakesDefaultsAndTheStampOfNow) {
    // A spreadsheet's byte order mark, a plus sign, empty amounts, columns in any order.
    const std::vector<CaseRecord> csv = imported(
        "\xEF\xBB\xBF"
        "exemptionPersons,filingStatus,taxpayerName,wages,otherIncome\r\n"
        "1,+2,ANNA ÅSTRÖM,41000.5,\r\n");
    ASSERT_EQ(csv.size(), 1u);
    TaxCase tc;
    loadCase(tc, csv[0]);
    // In code page 437 the letters Å and Ö are the bytes 8F and 99. The name is compared without
    // padding, while the stamps and the number below are expected with theirs.
    EXPECT_EQ(tc.taxpayerName, "ANNA \x8FSTR\x99M");
    EXPECT_EQ(tc.wages, 41000.5f);
    // The empty last field of the row counts as 0 and not as a text that is no number.
    EXPECT_EQ(tc.otherIncome, 0);
    EXPECT_EQ(tc.filingStatus, 2);
    EXPECT_EQ(tc.socialSecurityNo, std::string(11, ' '));
    EXPECT_EQ(tc.stampDate, "12-24-26   ");
    EXPECT_EQ(tc.stampTime, " 9:30 AM   ");

    // The list stands before the version and the format, so its cases are read before those two
    // are known. The last two fields of the case are ones the import knows and passes over, even
    // with an object as the value; an unknown name such as wagez is refused instead.
    const std::vector<CaseRecord> json = imported(
        R"({"cases": [{"filingStatus": 1, "exemptionPersons": 2, "wages": 1e4,
            "standardDeductionUsed": true, "bracketRate": {"ignored": [1, 2]}}],
            "version": 1, "format": "quorvale-cases"})");
    ASSERT_EQ(json.size(), 1u);
    loadCase(tc, json[0]);
    EXPECT_EQ(tc.wages, 10000);
    EXPECT_EQ(tc.filingStatus, 1);

    // An amount too small for a single is the zero of its sign.
    const std::vector<CaseRecord> tiny = imported(csvWith(kHeader, {"A,2,-1e-60,1"}));
    ASSERT_EQ(tiny.size(), 1u);
    loadCase(tc, tiny[0]);
    EXPECT_EQ(tc.wages, 0);
    // Needed beside the comparison above, which holds for 0 and -0 alike.
    EXPECT_TRUE(std::signbit(tc.wages));
}

// Each input has a fault at a known place, and the message must name the case, the field, and in
// CSV the line too.
TEST(CaseTransfer, FaultyFilesAreRefusedNamingTheCaseAndTheField) {
    // Two limits on amounts show here. 100000000 is refused as written, while 99999999.9 is below
    // the limit but rounds to it: the nearest singles are 99999992 and 100000000. That has its own
    // message, as the typed number would look valid. In the last row, cutting at 60 characters
    // stops inside the first key of the case, because the head before it takes 53.
    const Refused cases[] = {
        {"status of 5", jsonWith({kGood, R"("filingStatus": 5, "exemptionPersons": 1)"}),
         "case 2, field filingStatus: 5 is not a filing status"},
        {"status of 5 in CSV", csvWith(kHeader, {"A,2,1,1", "B,5,1,1"}),
         "case 2 (line 3), field filingStatus: \"5\" is not a filing status"},
        {"status of 2.5", jsonWith({R"("filingStatus": 2.5, "exemptionPersons": 1)"}),
         "case 1, field filingStatus: 2.5 is not a filing status"},
        {"name of 28",
         jsonWith({kGood, kGood + R"(, "taxpayerName": "ABCDEFGHIJKLMNOPQRSTUVWXYZ12")"}),
         "case 2, field taxpayerName: the text has 28 characters, at most 27 fit"},
        {"name of 28 in CSV", csvWith(kHeader, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ12,2,1,1"}),
         "case 1 (line 2), field taxpayerName: the text has 28 characters, at most 27 fit"},
        {"number of 12", jsonWith({kGood + R"(, "socialSecurityNo": "123-456-7890")"}),
         "case 1, field socialSecurityNo: the text has 12 characters, at most 11 fit"},
        {"unknown field", jsonWith({kGood, kGood, kGood + R"(, "wagez": 1)"}),
         "case 3, field \"wagez\": unknown field"},
        {"unknown column", csvWith(kHeader + ",wagez", {"A,2,1,1,1"}),
         "line 1 (the header): unknown column \"wagez\""},
        {"column twice", csvWith(kHeader + ",wages", {"A,2,1,1,1"}),
         "line 1 (the header): column \"wages\" given twice"},
        {"field twice", jsonWith({kGood + R"(, "wages": 1, "wages": 2)"}),
         "case 1, field wages: given twice"},
        {"a row short of fields", csvWith(kHeader, {"A,2,1,1", "B,2"}),
         "case 2 (line 3), field wages: missing: the row has 2 fields, the header 4"},
        {"a row with a field too many", csvWith(kHeader, {"A,2,1,1,9"}),
         "case 1 (line 2): the row has 5 fields, the header only 4"},
        {"an unclosed quote", csvWith(kHeader, {"A,2,1,1", "\"B,2,1,1"}),
         "malformed CSV at line 3"},
        {"a quote inside a field", csvWith(kHeader, {"A,2,1,1", "", "B\"x,2,1,1"}),
         "malformed CSV at line 4"},
        {"a row broken in JSON", jsonWith({kGood, R"("filingStatus": 2, "wages": 12x)"}),
         "case 2: malformed JSON: parse error at line 1"},
        {"a text for a number", jsonWith({R"("filingStatus": "2", "exemptionPersons": 1)"}),
         "case 1, field filingStatus: \"2\" is not a number"},
        {"a number for a text", jsonWith({kGood + R"(, "taxpayerName": 7)"}),
         "case 1, field taxpayerName: 7 is not a text"},
        {"not a number in CSV", csvWith(kHeader, {"A,2,12x,1"}),
         "case 1 (line 2), field wages: \"12x\" is not a number"},
        {"two signs in CSV", csvWith(kHeader, {"A,2,+-5,1"}),
         "case 1 (line 2), field wages: \"+-5\" is not a number"},
        {"an infinite amount", csvWith(kHeader, {"A,2,inf,1"}),
         "case 1 (line 2), field wages: \"inf\" is not a finite amount"},
        {"no amount for a NaN", jsonWith({kGood + R"(, "wages": null)"}),
         "case 1, field wages: null is not a number"},
        {"an amount too large", jsonWith({kGood + R"(, "wages": 100000000)"}),
         "case 1, field wages: 100000000 is not below 100,000,000 in size"},
        {"an amount that rounds to the limit", csvWith(kHeader, {"A,2,99999999.9,1"}),
         "case 1 (line 2), field wages: \"99999999.9\" is too large: amounts must stay below "
         "100,000,000 in size (it rounds to 100,000,000 as stored)"},
        {"a negative amount that rounds to the limit",
         jsonWith({kGood + R"(, "wages": -99999999.99)"}),
         "case 1, field wages: -99999999.99 is too large: amounts must stay below 100,000,000 in "
         "size (it rounds to 100,000,000 as stored)"},
        {"a negative amount too large", csvWith(kHeader, {"A,2,-1e8,1"}),
         "case 1 (line 2), field wages: \"-1e8\" is not below 100,000,000 in size"},
        {"beyond a single", csvWith(kHeader, {"A,2,1e40,1"}), "\"1e40\" is not below 100,000,000"},
        {"no persons", csvWith(kHeader, {"A,2,1,0"}),
         "case 1 (line 2), field exemptionPersons: \"0\" is not a number of persons from 1 to 30"},
        {"31 persons", jsonWith({R"("filingStatus": 2, "exemptionPersons": 31)"}),
         "field exemptionPersons: 31 is not a number of persons from 1 to 30"},
        {"one person on a joint return", jsonWith({R"("filingStatus": 1, "exemptionPersons": 1)"}),
         "case 1, field exemptionPersons: a joint return (filing status 1) claims at least 2"},
        {"no status", jsonWith({R"("exemptionPersons": 1)"}),
         "case 1, field filingStatus: missing"},
        {"no persons column", csvWith("taxpayerName,filingStatus", {"A,2"}),
         "case 1 (line 2), field exemptionPersons: missing"},
        {"a glyph the code page lacks", csvWith(kHeader, {"1 €,2,1,1"}),
         "case 1 (line 2), field taxpayerName: the text holds a character that code page 437 "
         "lacks"},
        {"not UTF-8", csvWith(kHeader, {"M\xFCLLER,2,1,1"}), "field taxpayerName: the text holds"},
        {"another format", R"({"format": "other", "version": 1, "cases": []})",
         "\"format\" is \"other\", not \"quorvale-cases\""},
        {"a later version", R"({"format": "quorvale-cases", "version": 2, "cases": []})",
         "\"version\" is 2: this program reads version 1"},
        {"no format", R"({"version": 1, "cases": []})", "no \"format\""},
        {"not an object of cases", R"({"format": "quorvale-cases", "version": 1, "cases": [3]})",
         "case 1: 3 where a case (an object) belongs"},
        {"a list for an amount", jsonWith({kGood + R"(, "wages": [1])"}),
         "case 1, field wages: a list where a value belongs"},
        {"nothing", "\n\n  ", "the file is empty"},
        {"a header only is fine, a blank file is not", "", "the file is empty"},
        {"cut short", jsonWith({kGood}).substr(0, 60), "malformed JSON"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            imported(c.input);
            ADD_FAILURE() << "accepted";
        } catch (const TransferError& e) {
            // Looks for the words anywhere in the message, so a row may give only the part that
            // matters to it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Messages quote input with its control characters escaped and cut to a length, so that a
// file cannot write escape sequences onto the terminal.
TEST(CaseTransfer, MessagesShowControlCharactersOfTheInputEscaped) {
    // Sequences a terminal would obey: one clears the screen, the other sets the window title and
    // ends with the bell character.
    const std::string esc = "\x1b[2J\x1b]0;owned\x07";
    // Long enough to be cut, with the escape character after the cut, so the expected message
    // shows 80 letters and three points only.
    const std::string longName = std::string(300, 'w') + "\x1b";
    const Refused cases[] = {
        {"a CSV header", csvWith(kHeader + "," + esc, {"A,2,1,1,1"}),
         "line 1 (the header): unknown column \"\\x1b[2J\\x1b]0;owned\\x07\""},
        {"a JSON key", jsonWith({kGood + ", \"\\u001b[2J\\u0007\": 1"}),
         "case 1, field \"\\x1b[2J\\x07\": unknown field"},
        {"a JSON key of raw bytes", jsonWith({kGood + ", \"a\x7f\xc2\x9b\": 1"}),
         "case 1, field \"a\\x7f\\u009b\": unknown field"},
        {"a CSV value", csvWith(kHeader, {"A,2,1\x1b[31m,1"}),
         "field wages: \"1\\x1b[31m\" is not a number"},
        {"a JSON text for a number",
         jsonWith({R"("filingStatus": "\u001b[5m", "exemptionPersons": 1)"}),
         "field filingStatus: \"\\x1b[5m\" is not a number"},
        {"a format", R"({"format": "\u001b]0;x\u0007", "version": 1, "cases": []})",
         "\"format\" is \"\\x1b]0;x\\x07\", not"},
        {"a long header", csvWith(kHeader + "," + longName, {"A,2,1,1,1"}),
         "unknown column \"" + std::string(80, 'w') + "...\""},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            imported(c.input);
            ADD_FAILURE() << "accepted";
        } catch (const TransferError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            for (const char ch : message) {
                // Where char is signed, bytes from 0x80 up are negative and would pass for control
                // characters in the test below.
                const auto b = static_cast<unsigned char>(ch);
                EXPECT_FALSE(b < 0x20 || b == 0x7f) << message;
            }
            // U+009B takes two bytes in UTF-8, neither of them below 0x20, so the loop over single
            // bytes cannot see it.
            EXPECT_EQ(message.find("\xc2\x9b"), std::string::npos) << message;
            EXPECT_LT(message.size(), 200u) << message;
        }
    }
}

// A CSV text cell that a spreadsheet would evaluate is written with a leading apostrophe and
// read back without it; every name comes back byte for byte, whatever it begins with.
TEST(CaseTransfer, CsvTextCellsASpreadsheetWouldEvaluateAreGuarded) {
    struct Cell {
        std::string name;  // as stored
        std::string cell;  // as the CSV export writes it
    };
    // A name beginning with =, +, - or @ gets an apostrophe, and so does one that already begins
    // with an apostrophe; otherwise the import could not tell its own mark from the user's. A sign
    // further in, as in A=B, needs none. The guard goes inside the CSV quotes, as the row with the
    // comma shows.
    const Cell cells[] = {
        {"=SUM(A1:A9)", "'=SUM(A1:A9)"},
        {"+1 555 0100", "'+1 555 0100"},
        {"-5", "'-5"},
        {"@IMPORT", "'@IMPORT"},
        {"'QUOTED", "''QUOTED"},
        {"'", "''"},
        {"''=", "'''="},
        {"'=1", "''=1"},
        {"A=B", "A=B"},
        {"O'BRIEN", "O'BRIEN"},
        {"=A,B", "\"'=A,B\""},
        {" =X", "\" =X\""},
        {"", ""},
    };
    std::vector<CaseRecord> records;
    for (const Cell& c : cells) records.push_back(sample(c.name, 2, 1));
    const std::string csv = exported(records, TransferFormat::Csv);
    std::istringstream lines(csv);
    std::string line;
    // Steps over the header row, so that the loop meets the cases in order.
    std::getline(lines, line);
    for (std::size_t i = 0; i < std::size(cells); ++i) {
        SCOPED_TRACE(cells[i].name);
        std::getline(lines, line);
        // Case number, name and status are the first three columns. Including the comma and the
        // status after the name shows that the cell ends where it should.
        const std::string prefix = std::to_string(i + 1) + "," + cells[i].cell + ",2,";
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        // Numbers are never guarded: a negative amount stays a number.
        EXPECT_NE(line.find(",-1500,"), std::string::npos) << line;
    }
    const std::vector<CaseRecord> back = imported(csv);
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(back[i].bytes, records[i].bytes) << cells[i].name;
    // JSON is unchanged: the texts as they are.
    EXPECT_NE(exported(records, TransferFormat::Json).find("\"taxpayerName\": \"=SUM(A1:A9)\""),
              std::string::npos);
    // A file from elsewhere: one apostrophe comes off, and only before a guarded character.
    const Cell typed[] = {{"=1", "'=1"}, {"@A", "'@A"}, {"'A", "'A"},
                          {"'A", "''A"}, {"''", "'''"}, {"-2", "-2"}};
    // 'A keeps its apostrophe because A is not a guarded character, while ''A loses one because
    // the next character is itself an apostrophe. -2 has no mark to lose and is still taken as a
    // text.
    for (const Cell& t : typed) {
        SCOPED_TRACE(t.cell);
        const std::vector<CaseRecord> one = imported(csvWith(kHeader, {t.cell + ",2,1,1"}));
        ASSERT_EQ(one.size(), 1u);
        TaxCase tc;
        loadCase(tc, one.front());
        EXPECT_EQ(tc.taxpayerName, t.name);
    }
}

TEST(CaseTransfer, CsvLinesCountFromTheTopOfTheFileThroughBlankLinesAndQuotedLineEnds) {
    try {
        imported("\n\n" + kHeader + "\r\n\"TWO\nLINES\",2,1,1\r\n\r\nB,2,1,31\r\n");
        ADD_FAILURE() << "accepted";
    } catch (const TransferError& e) {
        EXPECT_NE(std::string(e.what()).find("case 2 (line 7), field exemptionPersons"),
                  std::string::npos)
            << e.what();
    }
}

// One JSON case, or one value outside the cases, may take at most 1 MiB of the input: beyond,
// the reading stops there (memory holds at most that much of it) and the message says where;
// read from memory or from a stream alike. CSV lines have their own cap (csv.h).
TEST(CaseTransfer, AJsonCaseOrValueBeyondOneMebibyteIsRefused) {
    const std::string head = R"({"format": "quorvale-cases", "version": 1, "cases": [)";
    const std::string good = R"({"filingStatus": 2, "exemptionPersons": 1})";
    // Exactly as long as the cap, so the quotes and the key around it take the value beyond.
    const std::string big(kMostJsonValueBytes, 'A');
    // The first row stays under the cap, as its other characters need fewer than the 200 left
    // free, and so it must be refused for the length of the name and not for its size. Blanks
    // between cases count towards the cap too; otherwise a file could run on without end between
    // two cases.
    const struct {
        const char* what;
        std::string text;
        std::string message;  // empty: read
    } cases[] = {
        {"a case just under the cap",
         head + good + R"(, {"filingStatus": 2, "exemptionPersons": 1, "taxpayerName": ")" +
             std::string(kMostJsonValueBytes - 200, ' ') + R"("}]})",
         "case 2, field taxpayerName: the text has"},
        {"a case beyond it", head + good + R"(, {"taxpayerName": ")" + big + R"("}]})",
         "case 2 is longer than 1 MiB (1,048,576 bytes), the most one case may take"},
        {"a value outside the cases", R"({"format": ")" + big + R"("})",
         "a value longer than 1 MiB (1,048,576 bytes), the most one value may take"},
        {"blanks between the cases",
         head + good + "," + std::string(kMostJsonValueBytes + 1, ' ') + good + "]}",
         "a value longer than 1 MiB"},
        {"many small cases",
         [&] {
             std::string t = head;
             // Each case with its separator takes 44 bytes, so the text comes to about 1.32
             // million, more than the cap. It must be read all the same, since the cap holds for
             // one case and not for the file.
             for (int i = 0; i < 30000; ++i) t += (i ? ", " : "") + good;
             return t + "]}";
         }(),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        std::size_t count = 0;
        try {
            count = imported(c.text).size();
        } catch (const TransferError& e) {
            message = e.what();
        }
        if (c.message.empty()) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(count, 30000u);
        } else {
            // Prints only the start of a message that does not match, since these inputs are over
            // a million characters long.
            EXPECT_NE(message.find(c.message), std::string::npos) << message.substr(0, 200);
        }
    }
}

// Inputs where two JSON parsers may part ways: the fast reading (taken by itself or left to the
// stream reader) gives exactly what the stream reader gives, case for case and word for word.
TEST(CaseTransfer, OddJsonReadsAsTheStreamReaderReadsIt) {
    const std::string p = R"("filingStatus": 2, "exemptionPersons": 1)";
    // Puts the given fields behind a sound beginning, so that only they can decide whether the
    // case is accepted.
    const auto one = [&](const std::string& fields) { return jsonWith({p + ", " + fields}); };
    // The second flag may be true only together with the first. Rows with true and false are sound
    // documents the fast parser leaves to the stream reader, among them an escaped key, deep
    // nesting, and a text or an object containing the characters that otherwise separate two
    // cases. A change in what the fast parser takes shows up here even when the cases read stay
    // the same.
    const struct {
        const char* what;
        std::string text;
        bool accepted;
        bool quick;  // the fast parser takes it by itself
    } cases[] = {
        {"the export's own form",
         exported({sample("A", 2, 1), sample("B", 1, 3)}, TransferFormat::Json), true, true},
        {"no blanks at all",
         R"({"format":"quorvale-cases","version":1,"cases":[{)" + p + R"(},{)" + p + R"(}]})", true,
         true},
        {"tabs and line ends",
         "{\t\"format\":\r\n\"quorvale-cases\",\"version\":1,\"cases\":[\n{" + p + "}\r\n,\t{" + p +
             "}\n]\n}\n\n",
         true, true},
        {"many blanks between cases",
         "{\"format\":\"quorvale-cases\",\"version\":1,\"cases\":[{" + p + "}" +
             std::string(100, ' ') + ",{" + p + "}]}",
         true, false},
        {"the cases before the format",
         R"({"cases": [{)" + p + R"(}], "version": 1, "format": "quorvale-cases"})", true, true},
        {"a byte order mark", "\xEF\xBB\xBF" + one("\"wages\": 1"), true, true},
        {"a byte order mark inside", jsonWith({p, p}).insert(60, "\xEF\xBB\xBF"), false, false},
        {"-0 as an integer", one("\"wages\": -0"), true, true},
        {"-0.0", one("\"wages\": -0.0"), true, true},
        {"1.0 for a status", jsonWith({R"("filingStatus": 1.0, "exemptionPersons": 2E0)"}), true,
         true},
        {"1e400", one("\"wages\": 1e400"), false, false},
        {"1e400 in an ignored field", one("\"caseNumber\": 1e400"), false, false},
        {"1e-400", one("\"wages\": 1e-400"), true, true},
        {"-1e-400 in an ignored field", one("\"caseNumber\": -1e-400"), true, false},
        {"a large integer in an ignored field", one("\"caseNumber\": 123456789012345678901234567"),
         true, true},
        {"a huge integer in an ignored field", one("\"caseNumber\": 1" + std::string(400, '0')),
         false, false},
        {"a large integer", one("\"wages\": 18446744073709551617"), false, false},
        {"leading zeros", one("\"wages\": 01"), false, false},
        {"a bare point", one("\"wages\": 1."), false, false},
        {"a plus sign", one("\"wages\": +1"), false, false},
        {"NaN", one("\"wages\": NaN"), false, false},
        {"a duplicate key", one("\"wages\": 1, \"wages\": 1"), false, false},
        {"a duplicate ignored key", one("\"caseNumber\": 1, \"caseNumber\": 2"), false, false},
        {"an escaped key", jsonWith({R"("filing\u0053tatus": 2, "exemptionPersons": 1)"}), true,
         false},
        {"an escaped NUL", one(R"("taxpayerName": "A\u0000B")"), true, true},
        {"a pair of surrogates", one(R"("caseNumber": "\ud83d\ude00")"), true, false},
        {"a lone high surrogate", one(R"("caseNumber": "\ud800")"), false, false},
        {"a lone low surrogate", one(R"("taxpayerName": "\uDC00x")"), false, false},
        {"a surrogate for a name", one(R"("taxpayerName": "\ud83d\ude00")"), false, false},
        {"not UTF-8 in an ignored field", one("\"caseNumber\": \"\xFF\""), false, false},
        {"an overlong form", one("\"caseNumber\": \"\xC0\x80\""), false, false},
        {"a surrogate in UTF-8", one("\"caseNumber\": \"\xED\xA0\x80\""), false, false},
        {"a tab inside a text", one("\"taxpayerName\": \"A\tB\""), false, false},
        {"a bad escape", one(R"("taxpayerName": "A\xB")"), false, false},
        {"a trailing comma in a case", jsonWith({p + ","}), false, false},
        {"a missing comma", jsonWith({R"("filingStatus": 2 "exemptionPersons": 1)"}), false, false},
        {"a missing colon", jsonWith({R"("filingStatus" 2, "exemptionPersons": 1)"}), false, false},
        {"true for an amount", one("\"wages\": true"), false, false},
        {"a misspelt literal", one("\"standardDeductionUsed\": tru"), false, false},
        {"literals in ignored fields",
         one("\"standardDeductionUsed\": false, \"caseNumber\": null"), true, true},
        {"nested lists in an ignored field",
         one("\"caseNumber\": " + std::string(600, '[') + std::string(600, ']')), true, false},
        {"a case's text holding the split", jsonWith({p + R"(, "taxpayerName": "A},{B")", p}), true,
         false},
        {"an object holding the split", jsonWith({p + R"(, "caseNumber": [{}, {}])", p}), true,
         false},
        {"an empty list", R"({"format": "quorvale-cases", "version": 1, "cases": [ ]})", true,
         true},
        {"two lists",
         R"({"format": "quorvale-cases", "version": 1, "cases": [], "cases": [{)" + p + "}]}",
         false, false},
        {"something after the document", jsonWith({p}) + " {}", false, false},
        {"a second list after the cases",
         jsonWith({p}).insert(jsonWith({p}).size() - 1, ", \"x\": [{}, {}]"), false, false},
        {"cut short", jsonWith({p, p}).substr(0, 80), false, false},
        {"no end", jsonWith({p, p}).substr(0, jsonWith({p, p}).size() - 1), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        try {
            imported(c.text);
        } catch (const TransferError& e) {
            message = e.what();
        }
        // An empty message stands for acceptance. That the readers agree with each other has been
        // checked inside imported by then.
        EXPECT_EQ(message.empty(), c.accepted) << message;
        EXPECT_EQ(takenQuickly(c.text), c.quick);
    }
    // The integer -0 is the JSON library's 0; the number -0.0 keeps its sign.
    TaxCase tc;
    // at(0) throws when no case was read, so an empty list fails the test and is not read past its
    // end. The temporary list lives until loadCase has returned.
    loadCase(tc, imported(one("\"wages\": -0")).at(0));
    EXPECT_FALSE(std::signbit(tc.wages));
    loadCase(tc, imported(one("\"wages\": -0.0")).at(0));
    EXPECT_TRUE(std::signbit(tc.wages));
}

}  // namespace
}  // namespace quorvale
