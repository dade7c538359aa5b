/*
 * Checks the text that JSONWrite produces and the state it keeps while writing. WriteField opens a
 * local node, lets Fill put the value into it and appends that node to the parent; Render then
 * turns the finished tree into compact or indented text. That text is compared byte for byte, so a
 * change in number form, escaping, indentation or member order shows up here. Other tests drive
 * the node pointer, the meta flag stack and AppendValue by hand, including misuse such as an
 * EndNode with no open group.
 */
#include "Modules/JSONSerialize/Public/JSONWrite.h"

#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace JSONWriteTestsDetail
{
// The smallest field writers that follow the writer's contract, one per kind of value.
template <class T> void Fill(JSONWrite& transfer, T& value);

// The value is built in a local node and joined to its parent only when complete, which makes
// nesting work: a Fill that calls WriteField again finds the local node as the parent. T has to
// match a Fill specialization exactly. A const argument would deduce a const T, whose Fill has no
// definition, and the link would fail.
template <class T> void WriteField(JSONWrite& transfer, T& value, const char* name, FieldMetaFlags metaFlags = 0)
{
    // Must come before the push: the early return then leaves the flag stack and the current node
    // untouched, with nothing to undo.
    if (transfer.ShouldSkipField(metaFlags))
        return;
    transfer.PushMetaFlags(metaFlags);
    JSONValue* parent = transfer.GetCurrentNode();
    // Starts as an object so that the Fill of a class can add members at once; the scalar and
    // array versions replace this type.
    JSONValue local(rapidjson::kObjectType);
    transfer.SetCurrentNode(&local);
    Fill(transfer, value);
    // A Fill can call off its field by leaving the current node null; the flags are popped and the
    // parent restored either way. AppendValue moves the content out of local, which is null
    // afterwards.
    if (transfer.GetCurrentNode() != nullptr)
        transfer.AppendValue(*parent, name, local);
    transfer.PopMetaFlags();
    // The next sibling takes its parent from this pointer, and local is about to go out of scope,
    // so the pointer must not stay on it.
    transfer.SetCurrentNode(parent);
}

// A specialization has to be declared before the first use that would instantiate it, so the
// scalar versions stand above those for vectors and Key, which reach them through WriteField.
template <> void Fill(JSONWrite& transfer, int& value)
{
    transfer.GetCurrentNode()->SetInt(value);
}
template <> void Fill(JSONWrite& transfer, int64_t& value)
{
    transfer.GetCurrentNode()->SetInt64(value);
}
template <> void Fill(JSONWrite& transfer, uint64_t& value)
{
    transfer.GetCurrentNode()->SetUint64(value);
}
template <> void Fill(JSONWrite& transfer, double& value)
{
    transfer.GetCurrentNode()->SetDouble(value);
}
template <> void Fill(JSONWrite& transfer, bool& value)
{
    transfer.GetCurrentNode()->SetBool(value);
}
template <> void Fill(JSONWrite& transfer, std::string& value)
{
    // Only a pointer is handed over, not a length, so a text holding a zero byte would end there.
    transfer.SetCurrentString(value.c_str());
}
template <> void Fill(JSONWrite& transfer, std::vector<int>& value)
{
    // Turns the object prepared by WriteField into an array before any element is appended. An
    // array parent ignores the name "data", so {1, 2} becomes [1,2], and a vector without elements
    // still leaves [].
    transfer.GetCurrentNode()->SetArray();
    for (int& element : value)
        WriteField(transfer, element, "data");
}

// A nested class with a serialized version, as curves have.
struct Key
{
    double time = 0.5;
    int mode = 2;
};

template <> void Fill(JSONWrite& transfer, Key& value)
{
    // Adds a member to the current node like any field, so calling it first puts the version ahead
    // of time and mode. The number 3 comes out as the string "3".
    transfer.WriteSerializedVersion(3);
    WriteField(transfer, value.time, "time");
    WriteField(transfer, value.mode, "mode");
}

// Rendering takes the writer as const and does not use up the tree, so the golden test can render
// one writer compact and then indented.
core::string Render(const JSONWrite& transfer, bool pretty)
{
    core::string text;
    transfer.OutputToString(text, pretty);
    return text;
}

// The parameter is a copy, which gives WriteField the non-const double it needs even when the
// caller passes an entry of a const table.
core::string RenderDouble(double value)
{
    JSONWrite transfer;
    WriteField(transfer, value, "v");
    return Render(transfer, false);
}
} // namespace JSONWriteTestsDetail

using namespace JSONWriteTestsDetail;

TEST(JSONWrite, RendersEmptyObjectWhenNothingWasWritten)
{
    // The root is an object from the start, so an unused writer still gives a complete document,
    // and indenting puts no line break between empty braces.
    JSONWrite transfer;
    EXPECT_STREQ(Render(transfer, false).c_str(), "{}");
    EXPECT_STREQ(Render(transfer, true).c_str(), "{}");
}

TEST(JSONWrite, RendersGoldenTextInBothFormsWhenFieldsOfEveryKindAreWritten)
{
    JSONWrite transfer;
    int count = -3;
    std::string name = "bridge";
    std::vector<int> values = {1, 2};
    std::vector<int> none;
    Key key;
    bool on = true;
    WriteField(transfer, count, "m_Count");
    WriteField(transfer, name, "m_Name");
    WriteField(transfer, values, "m_Values");
    WriteField(transfer, none, "m_None");
    WriteField(transfer, key, "m_Key");
    WriteField(transfer, on, "m_On");
    // A group closed without any field stays in the output as {}. In the indented form both this
    // and the empty array m_None keep their brackets on one line.
    transfer.BeginNode("params");
    transfer.EndNode();

    EXPECT_STREQ(Render(transfer, false).c_str(),
                 "{\"m_Count\":-3,\"m_Name\":\"bridge\",\"m_Values\":[1,2],\"m_None\":[],"
                 "\"m_Key\":{\"serializedVersion\":\"3\",\"time\":0.5,\"mode\":2},\"m_On\":true,\"params\":{}}");
    EXPECT_STREQ(Render(transfer, true).c_str(), "{\n"
                                                 "    \"m_Count\": -3,\n"
                                                 "    \"m_Name\": \"bridge\",\n"
                                                 "    \"m_Values\": [\n"
                                                 "        1,\n"
                                                 "        2\n"
                                                 "    ],\n"
                                                 "    \"m_None\": [],\n"
                                                 "    \"m_Key\": {\n"
                                                 "        \"serializedVersion\": \"3\",\n"
                                                 "        \"time\": 0.5,\n"
                                                 "        \"mode\": 2\n"
                                                 "    },\n"
                                                 "    \"m_On\": true,\n"
                                                 "    \"params\": {}\n"
                                                 "}");
}

TEST(JSONWrite, KeepsBothMembersInWritingOrderWhenTwoFieldsShareAName)
{
    JSONWrite transfer;
    int first = 1, second = 2;
    // Appending does not look for an existing member of that name, so the second value neither
    // replaces the first nor is refused.
    WriteField(transfer, first, "a");
    WriteField(transfer, second, "a");
    EXPECT_STREQ(Render(transfer, false).c_str(), "{\"a\":1,\"a\":2}");
}

TEST(JSONWrite, WritesNumbersInTheFixedFormsWhenGivenEdgeValues)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // The rows sit on both sides of each switch of notation: 1e20 is still spelled out with 21
    // digits, while 1e21 gets an exponent; 0.000001 stays decimal, while 0.0000001 becomes 1e-7.
    // Whole numbers in decimal form keep a trailing .0, which marks them as floating point. NaN
    // and the infinities appear as bare words that standard JSON does not have, so a reader must
    // accept them.
    const Case cases[] = {
        {0.0, "{\"v\":0.0}"},
        {-0.0, "{\"v\":0.0}"}, // the sign of zero is dropped
        {1000.0, "{\"v\":1000.0}"},
        {12.34, "{\"v\":12.34}"},
        {0.001234, "{\"v\":0.001234}"},
        {1e20, "{\"v\":100000000000000000000.0}"},
        {1e21, "{\"v\":1e21}"},
        {1e30, "{\"v\":1e30}"},
        {0.000001, "{\"v\":0.000001}"},
        {0.0000001, "{\"v\":1e-7}"},
        {1.234e-7, "{\"v\":1.234e-7}"},
        {-2.5, "{\"v\":-2.5}"},
        {std::numeric_limits<double>::quiet_NaN(), "{\"v\":NaN}"},
        {std::numeric_limits<double>::infinity(), "{\"v\":Infinity}"},
        {-std::numeric_limits<double>::infinity(), "{\"v\":-Infinity}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << c.value);
        EXPECT_STREQ(RenderDouble(c.value).c_str(), c.text);
    }
}

TEST(JSONWrite, WritesNaNAndNegativeZeroAsFixedTextWhenIndented)
{
    // The indenting writer is the one whose number output ignores its own flags.
    JSONWrite transfer;
    double nan = std::nan(""), negativeZero = -0.0;
    WriteField(transfer, nan, "n");
    WriteField(transfer, negativeZero, "z");
    // Both values must read the same as in the compact form, so the choice of layout never changes
    // a number.
    EXPECT_STREQ(Render(transfer, true).c_str(), "{\n    \"n\": NaN,\n    \"z\": 0.0\n}");
}

TEST(JSONWrite, WritesIntegersOfEveryWidthWhenAtTheirLimits)
{
    JSONWrite transfer;
    // These limits show that integers do not pass through a double, which has 53 bits of
    // precision: the largest uint64_t would round up to 18446744073709551616. It also lies beyond
    // int64_t, so the unsigned setter matters.
    int smallest = std::numeric_limits<int>::min();
    int64_t wide = std::numeric_limits<int64_t>::min();
    uint64_t widest = std::numeric_limits<uint64_t>::max();
    WriteField(transfer, smallest, "i");
    WriteField(transfer, wide, "l");
    WriteField(transfer, widest, "u");
    EXPECT_STREQ(Render(transfer, false).c_str(),
                 "{\"i\":-2147483648,\"l\":-9223372036854775808,\"u\":18446744073709551615}");
}

TEST(JSONWrite, EscapesOnlyQuotesBackslashesAndControlBytesWhenWritingStrings)
{
    struct Case
    {
        std::string text;
        const char* json;
    };
    const Case cases[] = {
        {"say \"hi\"", "{\"s\":\"say \\\"hi\\\"\"}"},
        {"a\\b/c", "{\"s\":\"a\\\\b/c\"}"}, // the slash stays as it is
        {"\b\t\n\f\r", "{\"s\":\"\\b\\t\\n\\f\\r\"}"},
        {"\x01\x1f", "{\"s\":\"\\u0001\\u001F\"}"},
        {"\x7f\x80\xff", "{\"s\":\"\x7f\x80\xff\"}"}, // not validated as UTF-8
        {"a string longer than fifteen bytes", "{\"s\":\"a string longer than fifteen bytes\"}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        JSONWrite transfer;
        // The case is const, and WriteField needs a non-const std::string to find its Fill, hence
        // the copy.
        std::string text = c.text;
        WriteField(transfer, text, "s");
        EXPECT_STREQ(Render(transfer, false).c_str(), c.json);
    }
}

TEST(JSONWrite, SkipsNameNotEditableFieldsOnlyWhenTheInstructionFlagAsksForIt)
{
    // The same two fields are written with and without the instruction flag, so the meta flag
    // alone is shown to have no effect.
    for (InstructionFlags flags : {InstructionFlags(0), kJSONWriteSkipNameNotEditableFields})
    {
        SCOPED_TRACE(flags);
        JSONWrite transfer(flags);
        std::string name = "n";
        int kept = 1;
        // The additional kMetaHidden bit proves that the skip tests for one bit; comparing the
        // whole mask for equality would keep this field.
        WriteField(transfer, name, "m_Name", kMetaNameNotEditable | kMetaHidden);
        WriteField(transfer, kept, "m_Kept");
        EXPECT_STREQ(Render(transfer, false).c_str(),
                     flags == 0 ? "{\"m_Name\":\"n\",\"m_Kept\":1}" : "{\"m_Kept\":1}");
    }
}

TEST(JSONWrite, SkipsAFieldWhoseEnclosingFieldCarriesTheSkippedFlag)
{
    JSONWrite transfer(kJSONWriteSkipNameNotEditableFields);
    transfer.PushMetaFlags(kMetaNameNotEditable);
    // The field passes no flags of its own, so the answer comes from the flags pushed for the
    // enclosing field. After the pop, kMetaHidden by itself is not a reason to skip.
    EXPECT_TRUE(transfer.ShouldSkipField(0));
    transfer.PopMetaFlags();
    EXPECT_FALSE(transfer.ShouldSkipField(kMetaHidden));
}

TEST(JSONWrite, NestedFieldsInheritTheirParentsMetaFlagsUntilTheParentEnds)
{
    JSONWrite transfer;
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
    transfer.PushMetaFlags(kMetaHidden);
    // A push combines the new flags with those already on top, so one read of the top gives the
    // whole inheritance, and a pop brings back the parent's set.
    transfer.PushMetaFlags(kMetaAlignAfter);
    EXPECT_EQ(transfer.GetMetaFlags(), kMetaHidden | kMetaAlignAfter);
    transfer.PopMetaFlags();
    EXPECT_EQ(transfer.GetMetaFlags(), kMetaHidden);
    transfer.PopMetaFlags();
    transfer.PopMetaFlags(); // one too many: the bottom entry stays
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
}

TEST(JSONWrite, WritesNothingForAFieldWhenItsWriterClearsTheCurrentNode)
{
    JSONWrite transfer;
    int value = 4;
    // Repeats the steps of WriteField by hand, with a null node where Fill would run, because none
    // of the Fill versions clears the node.
    transfer.PushMetaFlags(0);
    JSONValue* parent = transfer.GetCurrentNode();
    JSONValue local(rapidjson::kObjectType);
    transfer.SetCurrentNode(nullptr);
    transfer.SetCurrentString("ignored"); // no node: nothing to set, nothing crashes
    if (transfer.GetCurrentNode() != nullptr)
        transfer.AppendValue(*parent, "x", local);
    // Without this, the WriteField below would take null as its parent and dereference it in
    // AppendValue.
    transfer.SetCurrentNode(parent);
    transfer.PopMetaFlags();
    WriteField(transfer, value, "y");
    EXPECT_STREQ(Render(transfer, false).c_str(), "{\"y\":4}");
}

TEST(JSONWrite, NestsGroupsAndReturnsToTheParentWhenEachGroupEnds)
{
    JSONWrite transfer;
    int a = 1, b = 2, c = 3;
    transfer.BeginNode("outer");
    WriteField(transfer, a, "a");
    // A null name is accepted and written as the empty key "".
    transfer.BeginNode(nullptr);
    WriteField(transfer, b, "b");
    transfer.EndNode();
    WriteField(transfer, c, "c");
    transfer.EndNode();
    // Both groups are closed by now, so the version lands in the root, after "outer".
    transfer.WriteSerializedVersion(2);
    EXPECT_STREQ(Render(transfer, false).c_str(),
                 "{\"outer\":{\"a\":1,\"\":{\"b\":2},\"c\":3},\"serializedVersion\":\"2\"}");
}

TEST(JSONWrite, KeepsEveryGroupWhenGroupsNestDeeperThanTheReservedStack)
{
    JSONWrite transfer;
    const int depth = 100;
    for (int i = 0; i < depth; ++i)
        transfer.BeginNode("g");
    int leaf = 7;
    WriteField(transfer, leaf, "x");
    for (int i = 0; i < depth; ++i)
        transfer.EndNode();
    // Builds the same shape as text: 100 openings, the innermost object {"x":7}, then 100 closing
    // braces. A group lost or attached to the wrong parent would break the match.
    std::string expected;
    for (int i = 0; i < depth; ++i)
        expected += "{\"g\":";
    expected += "{\"x\":7}";
    for (int i = 0; i < depth; ++i)
        expected += "}";
    EXPECT_EQ(std::string(Render(transfer, false).c_str()), expected);
}

TEST(JSONWrite, LogsAndDropsTheValueWhenAppendingToANodeThatIsNeitherObjectNorArray)
{
    LogCapture capture;
    JSONWrite transfer;
    JSONValue number(5);
    // Uses the writer's allocator; the writer is declared first and so is destroyed after this
    // value.
    JSONValue value("lost", transfer.GetAllocator());
    transfer.AppendValue(number, "k", value);
    EXPECT_TRUE(capture.HasEntryContaining("Unexpected node type."));
    // The value is consumed even though the append fails, so a caller cannot use it again, while
    // the target number is left alone.
    EXPECT_TRUE(value.IsNull());
    EXPECT_TRUE(number.IsInt());
    EXPECT_STREQ(Render(transfer, false).c_str(), "{}"); // writing goes on
}

TEST(JSONWrite, LogsAndKeepsTheDocumentWhenEndNodeHasNoOpenGroup)
{
    LogCapture capture;
    JSONWrite transfer;
    // The root has no group to close. The call is logged and the current node stays on the root,
    // where the field below still arrives.
    transfer.EndNode();
    EXPECT_TRUE(capture.HasEntryContaining("without a matching BeginNode"));
    int value = 1;
    WriteField(transfer, value, "v");
    EXPECT_STREQ(Render(transfer, false).c_str(), "{\"v\":1}");
}

TEST(JSONWrite, MovesTheValueIntoAnArrayWhenAppendingToAnArrayNode)
{
    JSONWrite transfer;
    JSONValue array(rapidjson::kArrayType);
    JSONValue value("x", transfer.GetAllocator());
    // An array has no member names, so the name is dropped. The null value afterwards shows that
    // the content was moved rather than copied.
    transfer.AppendValue(array, "ignored", value);
    EXPECT_TRUE(value.IsNull());
    ASSERT_EQ(array.Size(), 1u);
    EXPECT_STREQ(array[0].GetString(), "x");
}

TEST(JSONWrite, EscapesAnEmbeddedJSONTextWhenADeviceDescriptionIsWritten)
{
    // An input-device description: string fields, then "capabilities" holding the compact text of
    // a second writer, all rendered compact.
    JSONWrite capabilitiesWriter;
    int controllerType = 2;
    WriteField(capabilitiesWriter, controllerType, "controllerType");
    core::string capabilitiesText;
    // The inner document is finished as text first, because the outer writer sees it as an
    // ordinary string. Its quotes are escaped on the way out, so a reader has to parse twice to
    // reach controllerType.
    capabilitiesWriter.OutputToString(capabilitiesText, false);

    JSONWrite transfer;
    std::string interface = "HID", type = "Gamepad", product = "Pad \"X\"", manufacturer = "", serial = "0",
                version = "1.0", capabilities = capabilitiesText.c_str();
    WriteField(transfer, interface, "interface");
    WriteField(transfer, type, "type");
    WriteField(transfer, product, "product");
    WriteField(transfer, manufacturer, "manufacturer");
    WriteField(transfer, serial, "serial");
    WriteField(transfer, version, "version");
    WriteField(transfer, capabilities, "capabilities");
    EXPECT_STREQ(Render(transfer, false).c_str(),
                 "{\"interface\":\"HID\",\"type\":\"Gamepad\",\"product\":\"Pad \\\"X\\\"\",\"manufacturer\":\"\","
                 "\"serial\":\"0\",\"version\":\"1.0\",\"capabilities\":\"{\\\"controllerType\\\":2}\"}");
}
