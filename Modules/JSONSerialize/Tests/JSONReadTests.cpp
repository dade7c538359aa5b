/*
 * Feeds short literal texts to JSONRead and checks what ends up in a variable that already held a
 * value, so a kept value can be told from one overwritten with zero. Single values go through
 * Read, which builds a reader for each call. The protocol tests drive one reader through several
 * steps, where BeginMember moves the current node inwards, EndMember moves it back, and
 * DidReadLastField tells whether the latest Transfer found its value. The later groups cover which
 * texts are refused as a whole, and the engine value types whose members depend on the stored
 * version.
 */
#include "Modules/JSONSerialize/Public/JSONRead.h"

#include "Modules/JSONSerialize/Public/JSONReadValueTypes.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Tests/DeepJsonTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace JSONReadTestsDetail
{
// The value of member "v" of text read over start.
template <class T> T Read(const char* text, T start, FieldMetaFlags metaFlags = 0)
{
    // A new reader for each call keeps the current node and any looked-up version from leaking
    // between cases.
    JSONRead reader(text);
    T value = start;
    reader.Transfer(value, "v", metaFlags);
    return value;
}

// When expected equals start, the row claims that the read left the variable untouched; a wrong
// node that is read as zero shows as 0 instead.
template <class T> struct Case
{
    const char* text;
    T start;
    T expected;
};

TEST(JSONReadScalars, Int32FollowsTheTable)
{
    // Fractions are cut, 2.9 to 2, yet -2.5 gives 0 and not -2, as if clamped to the unsigned
    // range first. 3000000000 fits that range and then wraps to -1294967296. Text is parsed as far
    // as its digits go, after leading blanks. Null, true and an array still overwrite the 5 with
    // 0; an absent member does not.
    const Case<int32_t> cases[] = {
        {R"({"v": 2.9})", 5, 2},
        {R"({"v": -2.5})", 5, 0},
        {R"({"v": 3000000000})", 5, static_cast<int32_t>(3000000000u)},
        {R"({"v": "12abc"})", 5, 12},
        {R"({"v": "  -7"})", 5, -7},
        {R"({"v": null})", 5, 0},
        {R"({"v": true})", 5, 0},
        {R"({"v": [1]})", 5, 0},
        {R"({"w": 1})", 5, 5}, // absent: kept
    };
    for (const Case<int32_t>& c : cases)
        EXPECT_EQ(Read(c.text, c.start), c.expected) << c.text;
}

TEST(JSONReadScalars, UnsignedAndByteRules)
{
    // A negative number clamps to 0 while the same digits as text wrap round to the top of the
    // range. Too large a number clamps to the maximum.
    EXPECT_EQ(Read<uint32_t>(R"({"v": -1})", 5), 0u);
    EXPECT_EQ(Read<uint32_t>(R"({"v": "-1"})", 5), 4294967295u);
    EXPECT_EQ(Read<uint32_t>(R"({"v": 1e20})", 5), 4294967295u);
    // The 16-bit types keep the low half of the wider result: 65537 - 65536 is 1, and 70000 -
    // 65536 is 4464.
    EXPECT_EQ(Read<uint16_t>(R"({"v": 65537})", 5), 1u);
    EXPECT_EQ(Read<int16_t>(R"({"v": "70000"})", 5), static_cast<int16_t>(70000));
    // Boolean is a byte under the toggle flag: true/false words and nodes count only there.
    EXPECT_EQ(Read<uint8_t>(R"({"v": "TRUE"})", 5, kMetaToggleAppearance), 1);
    EXPECT_EQ(Read<uint8_t>(R"({"v": "False"})", 5, kMetaToggleAppearance), 0);
    EXPECT_EQ(Read<uint8_t>(R"({"v": 1})", 5, kMetaToggleAppearance), 1);
    // Digits in a string are stored as they are, so a toggle byte can end up as 2 and not just 0
    // or 1.
    EXPECT_EQ(Read<uint8_t>(R"({"v": "2"})", 5, kMetaToggleAppearance), 2);
    EXPECT_EQ(Read<uint8_t>(R"({"v": true})", 5, kMetaToggleAppearance), 1);
    // Without the flag the word and the node both count as a wrong value, which writes 0 over the
    // 5.
    EXPECT_EQ(Read<uint8_t>(R"({"v": true})", 5), 0);
    EXPECT_EQ(Read<uint8_t>(R"({"v": "true"})", 5), 0);
}

TEST(JSONReadScalars, SixtyFourBitRule)
{
    // Unlike the 32-bit types, which write 0 here, the 64-bit ones leave the variable alone on
    // null and true.
    EXPECT_EQ(Read<int64_t>(R"({"v": null})", 77), 77);
    EXPECT_EQ(Read<int64_t>(R"({"v": true})", 77), 77);
    // A number with a fraction takes the clamping path of the 32-bit types, so 5000000000.5 stops
    // at 4294967295. Whole numbers and text keep all 64 bits.
    EXPECT_EQ(Read<int64_t>(R"({"v": 5000000000.5})", 77), 4294967295);
    EXPECT_EQ(Read<int64_t>(R"({"v": "-5000000000"})", 77), -5000000000);
    EXPECT_EQ(Read<int64_t>(R"({"v": -5000000000})", 77), -5000000000);
    EXPECT_EQ(Read<uint64_t>(R"({"v": 18446744073709551615})", 77), 18446744073709551615u);
    EXPECT_EQ(Read<uint64_t>(R"({"v": -1})", 77), 0u);

    const int64_t hex = Read<int64_t>(R"({"v": "0102030405060708"})", 77, kMetaHexadecimal64);
    const uint8_t expected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Compared as bytes because the integer itself depends on the machine: a little-endian one
    // holds 0x0807060504030201 here.
    EXPECT_EQ(std::memcmp(&hex, expected, sizeof(expected)), 0) << "two digits per byte, in memory order";
    EXPECT_EQ(Read<int64_t>(R"({"v": "0A0b"})", 77, kMetaHexadecimal64), 77) << "too few digits: kept";
    // Under the hexadecimal flag a number node is no substitute for the digits, and the start
    // value stays.
    EXPECT_EQ(Read<int64_t>(R"({"v": 12})", 77, kMetaHexadecimal64), 77);
}

TEST(JSONReadScalars, FloatingPointAndText)
{
    // Text stops at the exponent, so "1e3" is 1, while the number 1e3 is 1000. Leading blanks are
    // not skipped either: " 1.5" gives 0, where the integer read of "  -7" gave -7.
    EXPECT_EQ(Read<float>(R"({"v": "1e3"})", 5), 1.0f);
    EXPECT_EQ(Read<float>(R"({"v": 1e3})", 5), 1000.0f);
    EXPECT_EQ(Read<float>(R"({"v": " 1.5"})", 5), 0.0f);
    EXPECT_EQ(Read<float>(R"({"v": false})", 5), 0.0f);
    // Text passes through single precision even for a double, so "0.1" becomes
    // 0.10000000149011612. The number node keeps full precision.
    EXPECT_EQ(Read<double>(R"({"v": "0.1"})", 5), static_cast<double>(0.1f));
    EXPECT_EQ(Read<double>(R"({"v": 0.1})", 5), 0.1);

    // Scalars of other kinds are turned into text, a fraction with six decimals. Null and an
    // object give an empty string, which still replaces "old" and still counts as read.
    const struct
    {
        const char* text;
        const char* expected;
    } texts[] = {
        {R"({"v": 1.5})", "1.500000"}, {R"({"v": false})", "false"},      {R"({"v": null})", ""},
        {R"({"v": -3})", "-3"},        {R"({"v": 4294967295})", "4294967295"}, {R"({"v": -5000000000})", "-5000000000"},
        {R"({"v": {}})", ""},
    };
    for (const auto& c : texts)
    {
        core::string value("old");
        JSONRead reader(c.text);
        reader.Transfer(value, "v");
        EXPECT_STREQ(value.c_str(), c.expected) << c.text;
        EXPECT_TRUE(reader.DidReadLastField());
    }
}

TEST(JSONReadArrays, WrongNodeReportsAtTheReadersPlaceAndEmpties)
{
    LogCapture capture;
    JSONRead reader(R"({"v": {}, "n": null, "a": [1, "2", true]})");
    dynamic_array<int32_t> values(kMemTest);
    // The 9 is there to be removed: an array left alone would fail the empty check below.
    values.push_back(9);
    reader.Transfer(values, "v");
    EXPECT_TRUE(reader.DidReadLastField());
    EXPECT_TRUE(values.empty());
    dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(), "Unexpected node type.");
    EXPECT_STREQ(entries[0].file.c_str(), "Modules/JSONSerialize/Public/JSONRead");
    // File and line are compared exactly, so the place that the reader reports is part of its
    // contract and must not follow edits to its source.
    EXPECT_EQ(entries[0].line, 322);

    // Null empties the array just as the object did, but adds no log entry.
    values.push_back(9);
    reader.Transfer(values, "n");
    EXPECT_TRUE(values.empty());
    reader.Transfer(values, "a");
    ASSERT_EQ(values.size(), 3u);
    // Elements follow the same rules as single values: the text "2" is 2, and true is 0.
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(capture.GetEntries().size(), 1u) << "null and arrays report nothing";
}

TEST(JSONReadProtocol, UnnamedReadsWalkTheArrayAndNamedReadsNeedAnObject)
{
    JSONRead reader(R"({"v": [4, 5], "o": 3})");
    JSONRead::MemberScope scope;
    ASSERT_TRUE(reader.BeginMember("v", "vector", 0, scope));
    // The last two start at 11 so that the failed reads can be seen to change nothing.
    int32_t first = 0, second = 0, third = 11, named = 11;
    // A null name takes the next element of the current array, so the order of these calls decides
    // which value each variable gets.
    reader.Transfer(first, nullptr);
    reader.Transfer(second, nullptr);
    reader.Transfer(third, nullptr);
    EXPECT_FALSE(reader.DidReadLastField()) << "past the last element";
    reader.Transfer(named, "o");
    EXPECT_FALSE(reader.DidReadLastField()) << "the current node is an array";
    // Restores the node that was current before BeginMember. Without it the second read of "o"
    // would fail like the first.
    reader.EndMember(scope);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(third, 11);
    reader.Transfer(named, "o");
    EXPECT_EQ(named, 3) << "the root is current again";
}

TEST(JSONReadProtocol, SkipsNameNotEditableValuesOnlyWhenAsked)
{
    int32_t value = 1;
    JSONRead skipping(R"({"v": 2})", kJSONReadSkipNameNotEditableFields);
    skipping.Transfer(value, "v", kMetaNameNotEditable);
    EXPECT_EQ(value, 1);
    JSONRead reading(R"({"v": 2})");
    reading.Transfer(value, "v", kMetaNameNotEditable);
    EXPECT_EQ(value, 2);
}

TEST(JSONReadProtocol, FormerNamesFromTheReadersTable)
{
    TransferNameConversions renames(kMemTest, true);
    renames.Add("Owner", "m_Old", "m_New");
    JSONRead reader(R"({"m_Old": 3, "m_Other": 4})");
    // The reader is handed a pointer, so the table is declared before it and outlives it.
    reader.SetFormerNames(&renames);
    int32_t value = 0;
    reader.Transfer(value, "m_New");
    EXPECT_EQ(value, 0) << "no owner type: no former names";
    // Renames are looked up by owner type. With "Owner" set, the missing "m_New" leads to "m_Old"
    // and its 3.
    reader.SetTypeName("Owner");
    reader.Transfer(value, "m_New");
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(reader.DidReadLastField());
}

TEST(JSONReadProtocol, DataVersionSearchesOutwardsOncePerValue)
{
    JSONRead reader(R"({"serializedVersion": "3", "a": {"b": {}}, "c": {"serializedVersion": 2.7}, "d": {"serializedVersion": true}})");
    JSONRead::MemberScope a, b, c, d;
    ASSERT_TRUE(reader.BeginMember("a", "A", 0, a));
    ASSERT_TRUE(reader.BeginMember("b", "B", 0, b));
    EXPECT_EQ(reader.DataVersion(), 3) << "found two levels out";
    // Scopes close innermost first, each returning to the node that its own BeginMember left.
    reader.EndMember(b);
    reader.EndMember(a);
    ASSERT_TRUE(reader.BeginMember("c", "C", 0, c));
    EXPECT_EQ(reader.DataVersion(), 2);
    reader.EndMember(c);
    ASSERT_TRUE(reader.BeginMember("d", "D", 0, d));
    // A version that is present but no number or text gives 0; the search does not go on to the
    // root's 3.
    EXPECT_EQ(reader.DataVersion(), 0);
    reader.EndMember(d);
    JSONRead plain(R"({"e": {}})");
    JSONRead::MemberScope e;
    ASSERT_TRUE(plain.BeginMember("e", "E", 0, e));
    // With no version at any level the data counts as version 1.
    EXPECT_EQ(plain.DataVersion(), 1);
    plain.EndMember(e);
}

TEST(JSONReadDocument, InPlaceParseAndRefusedTexts)
{
    // Parsing in place writes into the buffer, so this is a modifiable array and not a literal,
    // and it outlives the reader.
    char text[] = R"({"v": "in place"})";
    {
        JSONRead reader(text, 0, true);
        core::string value;
        reader.Transfer(value, "v");
        EXPECT_STREQ(value.c_str(), "in place");
    }
    std::string deep(300, '[');
    deep += std::string(300, ']');
    // Cut short, empty, nested 300 deep, an array at the root where a name finds nothing, and one
    // that is accepted.
    const std::string cases[] = {"{\"v\": 1", "", deep, "[1, 2]", "{\"v\": NaN}"};
    for (const std::string& c : cases)
    {
        JSONRead reader(c.c_str());
        double value = 7;
        reader.Transfer(value, "v");
        if (c == "{\"v\": NaN}")
            EXPECT_TRUE(value != value) << "the writer's NaN reads back";
        else
            EXPECT_EQ(value, 7) << c.substr(0, 20);
    }
}

// A text is read to its length: rapidjson's stream ends at a zero byte, so a text holding one would
// read as the part before it.
TEST(JSONReadDocument, ReadsTextToItsLengthAndRefusesTooDeepOnes)
{
    struct Case
    {
        std::string name;
        std::string text;
        bool read; // "v" reads 1
    };
    // The two texts with a zero byte give their length, 9, because a string built from a plain
    // pointer would end at that byte and the case would test nothing. The root object counts as a
    // level: with 255 arrays inside it makes the 256 still accepted.
    std::vector<Case> cases = {
        {"an object", R"({"v": 1})", true},
        {"a zero byte after the object", std::string("{\"v\": 1}\0", 9), false},
        {"a zero byte inside the object", std::string("{\"v\": 1\0}", 9), false},
        {"a byte-order mark", "\xEF\xBB\xBF{\"v\": 1}", false},
        {"a byte-order mark cut short", "\xEF\xBB{\"v\": 1}", false},
        {"256 levels", "{\"v\": 1, \"w\": " + std::string(255, '[') + std::string(255, ']') + "}", true},
        {"257 levels", "{\"v\": 1, \"w\": " + std::string(256, '[') + std::string(256, ']') + "}", false},
    };
    for (DeepJsonTexts::DeepText& deep : DeepJsonTexts::Make())
        cases.push_back({deep.name, std::move(deep.text), false});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Passes the length as well, which a text holding a zero byte needs.
        JSONRead reader(c.text.data(), c.text.size(), 0);
        double value = 7;
        reader.Transfer(value, "v");
        EXPECT_EQ(value, c.read ? 1.0 : 7.0);
        EXPECT_EQ(reader.DidReadLastField(), c.read);
    }
}

// Beyond JSON, the forms the JSON writer gives non-finite values, and the reader's spellings of them.
TEST(JSONReadDocument, TakesNaNAndTheInfinitiesAsNumbers)
{
    struct Case
    {
        const char* number;
        double expected; // NaN: any NaN; 7: refused
    };
    const double infinity = INFINITY;
    // The spelling is exact: other letter case, a plus sign or a trailing letter refuses the whole
    // text, and the 7 stays.
    const Case cases[] = {{"NaN", NAN},       {"-NaN", NAN},       {"Infinity", infinity}, {"-Infinity", -infinity},
                          {"Inf", infinity},  {"-Inf", -infinity}, {"nan", 7},             {"infinity", 7},
                          {"+Infinity", 7},   {"NaNa", 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.number);
        const std::string text = std::string("{\"v\": ") + c.number + "}";
        JSONRead reader(text.data(), text.size(), 0);
        double value = 7;
        reader.Transfer(value, "v");
        // NaN is unequal even to itself, so an equality check could not pass.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << value;
        else
            EXPECT_EQ(value, c.expected);
    }
}

TEST(JSONReadValueTypes, ShapesReadTheirMembersAndKeepAbsentOnes)
{
    JSONRead reader(R"({"p": {"y": 5}, "q": 7, "m": {"e01": 2}, "list": [{"x": 1}, 2]})");
    Vector3f p(1, 2, 3), q(1, 2, 3);
    reader.Transfer(p, "p");
    // A number where an object belongs leaves all of the vector as it was.
    reader.Transfer(q, "q");
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.z, 3);
    EXPECT_EQ(q.x, 1);
    Matrix4x4f m;
    reader.Transfer(m, "m");
    // Elements are stored column by column, so row 0, column 1 sits at 0 + 1 * 4.
    EXPECT_EQ(m.m_Data[4], 2.0f) << "row 0, column 1";
    EXPECT_EQ(m.m_Data[0], 1.0f);
    dynamic_array<Vector3f> list(kMemTest);
    reader.Transfer(list, "list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].x, 1);
    // The second element is the number 2 and has no members to read, so it shows the zeros it was
    // created with.
    EXPECT_EQ(list[1].x, 0);
    dynamic_array<Matrix4x4f> matrices(kMemTest);
    JSONRead zeros(R"({"v": [{}]})");
    zeros.Transfer(matrices, "v");
    ASSERT_EQ(matrices.size(), 1u);
    // The single matrix m above started with 1 on its diagonal; an element added by the array read
    // does not.
    EXPECT_EQ(matrices[0].m_Data[0], 0.0f) << "new elements start zeroed";
}

TEST(JSONReadValueTypes, LayerMaskVersionRule)
{
    const struct
    {
        const char* text;
        uint32_t first;
        uint32_t second;
    } cases[] = {
        {R"({"v": [{"m_Bits": 32}]})", 0xFFFF0020u, 0},
        {R"({"v": [{"serializedVersion": "2", "m_Bits": 32}]})", 32, 0},
        {R"({"v": [{"serializedVersion": "2", "m_Bits": 32}, {"m_Bits": 32}]})", 32, 32},
        {R"({"v": [{"m_Bits": 32}, {"serializedVersion": "2", "m_Bits": 32}]})", 0xFFFF0020u, 0xFFFF0020u},
        {R"({"v": [{"m_Bits": 16}]})", 16, 0},
    };
    // Unversioned bits of 32 gain the upper sixteen bits, while 16 stays 16 and version 2 keeps
    // the stored bits. In the mixed lists the first element's version holds for the second too,
    // whatever that one says itself. Rows with one element leave second unused.
    for (const auto& c : cases)
    {
        JSONRead reader(c.text);
        dynamic_array<StoredBitField> masks(kMemTest);
        reader.Transfer(masks, "v");
        ASSERT_GE(masks.size(), 1u);
        EXPECT_EQ(masks[0].m_Bits, c.first) << c.text;
        if (masks.size() > 1)
            EXPECT_EQ(masks[1].m_Bits, c.second) << c.text << ": the list's version is looked up once";
    }
    JSONRead single(R"({"v": {"m_Bits": 32}})");
    StoredBitField mask;
    single.Transfer(mask, "v");
    EXPECT_EQ(mask.m_Bits, 0xFFFF0020u);
}

TEST(JSONReadValueTypes, CurvesAndGradients)
{
    JSONRead reader(R"({"c": {"m_Curve": [{"time": 1, "value": 2}], "m_PreInfinity": 1},
                        "e": {"m_Curve": []},
                        "g1": {"key0": {"r": 255, "g": 0, "b": 51, "a": 255}, "m_NumColorKeys": 1, "m_NumAlphaKeys": 1},
                        "g2": {"serializedVersion": "2", "key0": {"r": 0.5}, "m_NumColorKeys": 1, "m_NumAlphaKeys": 1}})");
    AnimationCurve curve;
    reader.Transfer(curve, "c");
    ASSERT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKeys()[0].time, 1.0f);
    // The text gives no weights, so the key gets the default of one third on both sides.
    EXPECT_EQ(curve.GetKeys()[0].inWeight, 1.0f / 3.0f);
    EXPECT_EQ(curve.GetKeys()[0].outWeight, 1.0f / 3.0f);
    EXPECT_EQ(curve.m_PreInfinity, 1);
    AnimationCurve emptied;
    // Filled from "c" first, so that the empty key list of "e" has something to clear.
    reader.Transfer(emptied, "c");
    reader.Transfer(emptied, "e");
    EXPECT_EQ(emptied.GetKeyCount(), 0);

    Gradient old;
    reader.Transfer(old, "g1");
    // Without a version the colours are bytes and are divided by 255: 255 gives 1 and 51 gives
    // 0.2. In "g2", at version 2, 0.5 is taken as it stands.
    EXPECT_EQ(old.m_Keys[0].r, 1.0f);
    EXPECT_EQ(old.m_Keys[0].b, 0.2f);
    EXPECT_EQ(old.m_NumColorKeys, 2) << "a single colour key becomes two";
    EXPECT_EQ(old.m_NumAlphaKeys, 2);
    // The added key repeats the first one's colour and sits at the highest 16-bit time, so the
    // gradient is constant from end to end.
    EXPECT_EQ(old.m_Keys[1].b, 0.2f);
    EXPECT_EQ(old.m_ColorKeyTimes[1], 65535);
    Gradient current;
    reader.Transfer(current, "g2");
    EXPECT_EQ(current.m_Keys[0].r, 0.5f);
    EXPECT_EQ(current.m_AlphaKeyTimes[0], 0);
    EXPECT_EQ(current.m_AlphaKeyTimes[1], 65535);
}
} // namespace JSONReadTestsDetail
