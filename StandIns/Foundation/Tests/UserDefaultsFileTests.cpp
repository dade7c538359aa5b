/*
 * Checks the text form of user defaults by writing entries with WriteUserDefaultsText, reading
 * them with ReadUserDefaultsText and comparing the two. The text is a header line followed by one
 * line per entry, made of a type letter, the key and the value, with %-escapes for bytes that
 * would break up a line. Some tests build entries and send them through both functions, others
 * hand the reader literal text. A refused line costs only itself, whereas a wrong header yields no
 * entries; both are logged with file name and line number.
 */
#include "StandIns/Foundation/UserDefaultsFile.h"

#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace UserDefaultsFileTests
{
// A boolean travels in integer as 0 or 1 and a float in real, widened to double. The key and text
// come as C strings, so they end at the first zero byte.
DefaultsEntry MakeEntry(const char* key, DefaultsValueKind kind, int64_t integer = 0, double real = 0.0,
                        const char* text = "")
{
    DefaultsEntry entry;
    entry.key.assign(key);
    entry.value.kind = kind;
    entry.value.integer = integer;
    entry.value.real = real;
    entry.value.text.assign(text);
    return entry;
}

// Uses EXPECT because a gtest ASSERT needs a function that returns void. After a failed read it
// still returns whatever was read, so callers check the size before they index.
dynamic_array<DefaultsEntry> RoundTrip(const dynamic_array<DefaultsEntry>& entries)
{
    core::string text;
    WriteUserDefaultsText(entries, text);
    dynamic_array<DefaultsEntry> read;
    EXPECT_TRUE(ReadUserDefaultsText(text.c_str(), text.size(), "round trip", read)) << text.c_str();
    return read;
}
} // namespace UserDefaultsFileTests

TEST(UserDefaultsFile, KeepsEveryValueBitForBitAndItsKindWhenWrittenAndReadBack)
{
    using namespace UserDefaultsFileTests;
    // The values sit at the edges of the type: 16777217 is 2^24 + 1, which a float cannot hold, so
    // the literal is already rounded to 16777216 before it is stored.
    const float floats[] = {0.1f, -0.0f, 1e-45f /* smallest denormal */, FLT_MAX, 16777217.0f, 3.14159274f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    // 0.1 and 1/3 have no finite binary form, so they come back bit for bit only if enough digits
    // are written.
    const double doubles[] = {0.1, 1.0 / 3.0, 5e-324, DBL_MAX, -2.5};
    const int64_t integers[] = {0, -1, INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX};
    const char* const strings[] = {"", "plain", "two words", "100%", "line\nbreak\tand\rtab", "\x7f\x01",
                                   "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"};
    dynamic_array<DefaultsEntry> entries;
    // Runs on through all the loops to keep the keys distinct: f0 to f8, d9 to d13, q14 to q19,
    // and strings from 20 on.
    int n = 0;
    for (float f : floats)
        entries.push_back(MakeEntry(("f" + std::to_string(n++)).c_str(), DefaultsValueKind::Float, 0, f));
    for (double d : doubles)
        entries.push_back(MakeEntry(("d" + std::to_string(n++)).c_str(), DefaultsValueKind::Double, 0, d));
    for (int64_t i : integers)
        entries.push_back(MakeEntry(("q" + std::to_string(n++)).c_str(), DefaultsValueKind::Integer, i));
    entries.push_back(MakeEntry("yes", DefaultsValueKind::Boolean, 1));
    entries.push_back(MakeEntry("no", DefaultsValueKind::Boolean, 0));
    // The key itself contains spaces, a percent sign and a line break, which would split the line
    // or read as an escape if written raw.
    for (const char* text : strings)
        entries.push_back(MakeEntry(("s " + std::to_string(n++) + " key % with\nodd bytes").c_str(),
                                    DefaultsValueKind::String, 0, 0.0, text));
    // An empty key is a valid key and must survive as well.
    entries.push_back(MakeEntry("", DefaultsValueKind::String, 0, 0.0, "empty key"));

    const dynamic_array<DefaultsEntry> read = RoundTrip(entries);
    ASSERT_EQ(read.size(), entries.size());
    // Comparing by index also requires that the order of the entries is kept.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(entries[i].key.c_str());
        EXPECT_EQ(read[i].key, entries[i].key);
        // NaN is unequal to itself under the floating-point ==, so this can hold for the NaN entry
        // only because the value's own comparison is not a plain one of doubles.
        EXPECT_TRUE(read[i].value == entries[i].value);
    }
}

TEST(UserDefaultsFile, KeepsNaNPayloadsAndSignsInOneSpellingWhenWrittenAndReadBack)
{
    using namespace UserDefaultsFileTests;
    struct Case
    {
        uint64_t bits; // a float's in the low 32 bits
        bool isFloat;
        const char* text;
    };
    // The number in brackets is the fraction field. For the float 0x7FC00001 the low 23 bits are
    // 0x400001, hence nan(0x400001); a fraction with only its top bit set, as in 0x7FC00000, is
    // spelled plain nan. The sign bit becomes a leading minus.
    const Case cases[] = {
        {0x7FC00000u, true, "nan"},
        {0xFFC00000u, true, "-nan"},
        {0x7FC00001u, true, "nan(0x400001)"},
        {0x7F800001u, true, "nan(0x1)"}, // signalling
        {0xFFFFFFFFu, true, "-nan(0x7fffff)"},
        {0x7FF8000000000000ull, false, "nan"},
        {0xFFF8000000000000ull, false, "-nan"},
        {0x7FF8000000000001ull, false, "nan(0x8000000000001)"},
        {0x7FF0000000000001ull, false, "nan(0x1)"}, // signalling
        {0xFFF7FFFFFFFFFFFFull, false, "-nan(0x7ffffffffffff)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        DefaultsEntry entry;
        entry.key.assign("k");
        if (c.isFloat)
        {
            // Narrowing first picks the low 32 bits by value, whatever the byte order; copying
            // from the 64-bit field directly would not.
            const uint32_t bits = static_cast<uint32_t>(c.bits);
            float value;
            memcpy(&value, &bits, sizeof(value));
            entry.value.kind = DefaultsValueKind::Float;
            // Goes through SetFloat32 because an ordinary conversion from float to double can turn
            // a signalling NaN into a quiet one and so change its bits.
            entry.value.SetFloat32(value);
        }
        else
        {
            entry.value.kind = DefaultsValueKind::Double;
            memcpy(&entry.value.real, &c.bits, sizeof(entry.value.real));
        }
        dynamic_array<DefaultsEntry> entries;
        entries.push_back(entry);
        core::string text;
        WriteUserDefaultsText(entries, text);
        // Compares the whole text, so the spelling is fixed as well as the value: header, then for
        // example "f k nan(0x1)".
        EXPECT_EQ(text, std::string(kUserDefaultsFileHeader) + "\n" + (c.isFloat ? "f" : "d") + " k " + c.text + "\n");
        const dynamic_array<DefaultsEntry> read = RoundTrip(entries);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_TRUE(read[0].value == entry.value);
        if (c.isFloat)
        {
            const float back = read[0].value.GetFloat32();
            uint32_t bits;
            memcpy(&bits, &back, sizeof(bits));
            EXPECT_EQ(bits, static_cast<uint32_t>(c.bits));
        }
    }
}

TEST(UserDefaultsFile, ReadsTheQuietNaNWhenAnOlderFileSaysNan)
{
    const std::string text = std::string(kUserDefaultsFileHeader) + "\nf a nan\nd b nan\nd c -nan\nf d NaN\n";
    dynamic_array<DefaultsEntry> read;
    ASSERT_TRUE(ReadUserDefaultsText(text.data(), text.size(), "old.defaults", read));
    ASSERT_EQ(read.size(), 4u);
    const uint64_t expected[] = {0x7FC00000u, 0x7FF8000000000000ull, 0xFFF8000000000000ull, 0x7FC00000u};
    for (size_t i = 0; i < read.size(); ++i)
    {
        SCOPED_TRACE(read[i].key.c_str());
        // Starts at zero because a float fills only four of the eight bytes; on a little-endian
        // machine those are the low ones, which lets both kinds share one table of expected
        // values.
        uint64_t bits = 0;
        if (read[i].value.kind == DefaultsValueKind::Float)
        {
            const float value = read[i].value.GetFloat32();
            memcpy(&bits, &value, sizeof(value));
        }
        else
            memcpy(&bits, &read[i].value.real, sizeof(bits));
        EXPECT_EQ(bits, expected[i]);
    }
}

TEST(UserDefaultsFile, WritesTheSameTextWhenTheLocaleUsesADecimalComma)
{
    using namespace UserDefaultsFileTests;
    dynamic_array<DefaultsEntry> entries;
    entries.push_back(MakeEntry("volume", DefaultsValueKind::Float, 0, 0.75f));
    core::string before;
    WriteUserDefaultsText(entries, before);
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the query returned.
    const std::string saved = previous != nullptr ? previous : "C";
    // The second locale is tried only when the first is not installed. A failed setlocale changes
    // nothing, so the skip has nothing to restore.
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    core::string after;
    WriteUserDefaultsText(entries, after);
    dynamic_array<DefaultsEntry> read;
    const bool ok = ReadUserDefaultsText(before.c_str(), before.size(), "before", read);
    // Restored before the checks, since a failing ASSERT returns at once and would leave the comma
    // locale to later tests.
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(after, before);
    ASSERT_TRUE(ok);
    EXPECT_EQ(read[0].value.real, 0.75);
}

TEST(UserDefaultsFile, SkipsOnlyTheRefusedLinesAndNamesTheFileAndLine)
{
    struct Case
    {
        const char* line;
        const char* problem;
    };
    // The limits on NaN payloads are one past the fraction: 0x800000 is 2^23 for a float and
    // 0x10000000000000 is 2^52 for a double. A boolean of 2 is refused, not taken as true, and a
    // space inside a string has to be escaped.
    const Case cases[] = {
        {"x key 1", "unknown value type 'x'"},
        {"q key", "expected \"<type> <key> <value>\""},
        {"q key 12abc", "does not read as its type"},
        {"q key 99999999999999999999", "does not read as its type"},
        {"f key 1,5", "does not read as its type"},
        {"c key 2", "does not read as its type"},
        {"s key%2 x", "bad %-escape"},
        {"s key two words", "does not read as its type"},
        {"qkey 1", "expected"},
        {"f key nan(0x0)", "does not read as its type"},      // an infinity's bits, not a NaN
        {"f key nan(0x800000)", "does not read as its type"}, // wider than a float's fraction
        {"d key nan(0x10000000000000)", "does not read as its type"},
        {"d key nan(1)", "does not read as its type"},
        {"d key nan(0x)", "does not read as its type"},
        {"d key nan(0x1", "does not read as its type"},
        {"d key nan()", "does not read as its type"},
        {"d key +nan", "does not read as its type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const std::string text = std::string(kUserDefaultsFileHeader) + "\nq before 1\n" + c.line + "\nq after 2\n";
        LogCapture log;
        dynamic_array<DefaultsEntry> read;
        // False means that something was refused, not that nothing was read: the two good entries
        // are still delivered.
        EXPECT_FALSE(ReadUserDefaultsText(text.data(), text.size(), "prefs.txt", read));
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0].key, "before");
        EXPECT_EQ(read[1].key, "after");
        EXPECT_TRUE(log.HasEntryContaining("prefs.txt:3:"));
        EXPECT_TRUE(log.HasEntryContaining(c.problem));
    }
}

TEST(UserDefaultsFile, ReadsNothingWhenTheHeaderIsWrong)
{
    // The second and third texts contain a well-formed entry, which must not be read without the
    // right header; the last has a letter stuck to the number.
    const std::string cases[] = {"", "q key 1\n", "quarn-user-defaults 2\nq key 1\n", "quarn-user-defaults 1x\n"};
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(text);
        LogCapture log;
        dynamic_array<DefaultsEntry> read;
        EXPECT_FALSE(ReadUserDefaultsText(text.data(), text.size(), "prefs.txt", read));
        EXPECT_TRUE(read.empty());
        EXPECT_TRUE(log.HasEntryContaining("prefs.txt:1: not a user defaults file"));
    }
}
