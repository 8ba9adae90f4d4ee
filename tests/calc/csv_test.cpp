#include "calc/csv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvale {
namespace {

std::vector<std::vector<std::string>> readAll(const std::string& text,
                                              std::vector<long>* lines = nullptr) {
    std::istringstream in(text);
    CsvReader reader(in);
    std::vector<std::vector<std::string>> out;
    std::vector<std::string> fields;
    while (reader.next(fields)) {
        out.push_back(fields);
        if (lines) lines->push_back(reader.line());
    }
    return out;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(Csv, ReadsQuotesCommasLineEndsAndBlanks) {
    std::vector<long> lines;
    const Rows rows = readAll(
        "a,b,c\r\n"
        "\"x, y\",\"say \"\"hi\"\"\",  padded \n"
        "\n"
        "\"two\nlines\",,last\n"
        "end",
        &lines);
    EXPECT_EQ(rows, (Rows{{"a", "b", "c"},
                          {"x, y", "say \"hi\"", "  padded "},
                          {"two\nlines", "", "last"},
                          {"end"}}));
    EXPECT_EQ(lines, (std::vector<long>{1, 2, 4, 6}));
}

TEST(Csv, MalformedInputNamesItsLine) {
    for (const char* bad : {"a,b\n\"open,c\n", "a,b\nx\"y,z\n"}) {
        try {
            readAll(bad);
            ADD_FAILURE() << bad;
        } catch (const CsvError& e) {
            EXPECT_EQ(e.line(), 2) << bad;
        }
    }
}

TEST(Csv, WrittenFieldsReadBack) {
    const std::vector<std::string> fields = {"plain",  "",        " lead",       "trail ",
                                             "com,ma", "quo\"te", "line\r\nend", "\xC3\xA9"};
    const std::string text = csvRecord(fields) + csvRecord({"1", "2"});
    EXPECT_EQ(csvField("plain"), "plain");
    EXPECT_EQ(csvField("quo\"te"), "\"quo\"\"te\"");
    EXPECT_EQ(readAll(text), (Rows{fields, {"1", "2"}}));
}

// The views a record is read as give the same fields and lines as the copies, whether its line
// is split where it lies (no quotes) or goes through the parser (quotes, fields over lines).
TEST(Csv, ViewsReadTheSameRecordsAsCopies) {
    const std::string text =
        "a,b,c\r\n"
        "1,,3\n"
        "\n"
        "\"x, y\",\"say \"\"hi\"\"\",  padded \n"
        "plain, after ,quoted\n"
        "\"two\nlines\",,last\n"
        "\r\n"
        "4,5,6\n"
        "a\rb\n"
        "end";
    std::vector<long> lines;
    const Rows copies = readAll(text, &lines);
    std::istringstream in(text);
    CsvReader reader(in);
    std::vector<std::string_view> views;
    Rows viewed;
    std::vector<long> viewLines;
    while (reader.next(views)) {
        viewed.emplace_back(views.begin(), views.end());
        viewLines.push_back(reader.line());
    }
    EXPECT_EQ(viewed, copies);
    EXPECT_EQ(viewLines, lines);
    EXPECT_EQ(viewed.size(), 9u);
}

// A carriage return ends a record inside a line; what follows it on that line may open a quoted
// field that runs on over the next lines, so the next line is not a record of its own.
TEST(Csv, ViewsFollowAQuotedFieldBegunAfterACarriageReturn) {
    const std::string text = "a,b\r\"c\n\nstill, c\nc\",d\ne,f\n";
    std::istringstream in(text);
    CsvReader reader(in);
    std::vector<std::string_view> views;
    Rows viewed;
    while (reader.next(views)) viewed.emplace_back(views.begin(), views.end());
    EXPECT_EQ(viewed, readAll(text));
    EXPECT_EQ(viewed, (Rows{{"a", "b"}, {"c\n\nstill, c\nc", "d"}, {"e", "f"}}));
}

TEST(Csv, ViewsNameTheLineOfAMalformedRecord) {
    std::istringstream in("a,b\n1,2\nx\"y,z\n");
    CsvReader reader(in);
    std::vector<std::string_view> views;
    ASSERT_TRUE(reader.next(views));
    ASSERT_TRUE(reader.next(views));
    try {
        reader.next(views);
        ADD_FAILURE() << "no error";
    } catch (const CsvError& e) {
        EXPECT_EQ(e.line(), 3);
    }
}

// A line or a record longer than the cap is refused with its line, as soon as the cap is
// passed; one at the cap is read.
TEST(Csv, ALineOrARecordLongerThanTheCapIsRefusedNamingItsLine) {
    const std::string atCap(kCsvMostRecordBytes - 2, 'x');  // with its CR LF: the cap exactly
    const struct {
        const char* what;
        std::string text;
        long line;  // 0: read whole
    } cases[] = {
        {"a line at the cap", "a\r\n" + atCap + "\r\nb\r\n", 0},
        {"a line one byte beyond", "a\r\n" + atCap + "xy\r\nb\r\n", 2},
        {"no line end at all", std::string(3 * kCsvMostRecordBytes, '\0'), 1},
        {"a quoted field over many short lines",
         "a\r\n\"" +
             [] {
                 std::string many;
                 for (int i = 0; i < 200000; ++i) many += "0123456789\n";
                 return many;
             }() +
             "\"\r\n",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        CsvReader reader(in);
        std::vector<std::string> fields;
        if (c.line == 0) {
            long rows = 0;
            while (reader.next(fields)) ++rows;
            EXPECT_EQ(rows, 3);
            continue;
        }
        try {
            while (reader.next(fields)) {
            }
            ADD_FAILURE() << "not refused";
        } catch (const CsvError& e) {
            EXPECT_TRUE(e.tooLong());
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(std::string(e.what()).find("longer than 1 MiB (1,048,576 bytes)"),
                      std::string::npos)
                << e.what();
        }
    }
}

// Text in memory is read as the same records, with the same lines, as the same text from a
// stream: each record either a plain line where it lies or the parser's fields.
TEST(Csv, TextInMemoryReadsAsTheStreamDoes) {
    const std::string texts[] = {
        "a,b,c\r\n1,,3\n\n\"x, y\",\"say \"\"hi\"\"\",  padded \nplain, after ,quoted\n"
        "\"two\nlines\",,last\n\r\n4,5,6\na\rb\nend",
        "a,b\r\"c\n\nstill, c\nc\",d\ne,f\n",
        "\n\n\r\nonly\r\n\r\n",
        "x,\"1\"\r\n2,3\r\r\n4\n",
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::vector<long> lines;
        const Rows copies = readAll(text, &lines);
        CsvReader reader(std::string_view{text});
        CsvReader::Record record;
        std::vector<std::string_view> fields;
        Rows read;
        std::vector<long> readLines;
        while (reader.next(record)) {
            if (record.plain) {
                EXPECT_EQ(record.line.find_first_of("\"\r\n"), std::string_view::npos);
                CsvReader::splitAtCommas(record.line, fields);
            } else {
                fields = record.fields;
            }
            read.emplace_back(fields.begin(), fields.end());
            readLines.push_back(reader.line());
        }
        EXPECT_EQ(read, copies);
        EXPECT_EQ(readLines, lines);
    }
}

TEST(Csv, TextInMemoryRefusesWhatTheStreamRefuses) {
    const std::string atCap(kCsvMostRecordBytes - 2, 'x');
    const struct {
        std::string text;
        long line;  // 0: read whole
        bool tooLong;
    } cases[] = {
        {"a\r\n" + atCap + "\r\nb\r\n", 0, false},
        {"a\r\n" + atCap + "xy\r\nb\r\n", 2, true},
        {"a\n" + std::string(kCsvMostRecordBytes + 1, '1'), 2, true},
        {"a,b\n1,2\nx\"y,z\n", 3, false},
        {"a,b\n\"open,c\n", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CsvReader reader(std::string_view{c.text});
        CsvReader::Record record;
        long records = 0;
        try {
            while (reader.next(record)) ++records;
            EXPECT_EQ(c.line, 0);
            EXPECT_EQ(records, 3);
        } catch (const CsvError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.tooLong(), c.tooLong);
            EXPECT_EQ(std::string(e.what()), "line " + std::to_string(c.line) + ": " + e.reason());
        }
    }
}

}  // namespace
}  // namespace quorvale
