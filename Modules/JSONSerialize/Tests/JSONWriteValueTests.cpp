/*
 * Checks the shape in which JSONWrite's Transfer functions write each kind of value, from plain
 * numbers to curves, gradients and GUI styles. Most checks run through Compact, which gives a
 * callback a fresh writer and returns the compact text, or repeat those steps by hand when the
 * test needs the writer itself. Short values are compared whole; for large ones only a prefix or
 * chosen fragments are matched. Two tests also look at the writer's state after a field was
 * skipped or could not be attached.
 */
#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/JSONSerialize/Public/JSONWriteValueTypes.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace JSONWriteValueTestsDetail
{
// Each call has its own writer, so no flags or nodes carry over between cases. The instruction
// flags are fixed at construction, which is why they are passed here and not set by the callback.
std::string Compact(const std::function<void(JSONWrite&)>& write, InstructionFlags flags = 0)
{
    JSONWrite writer(flags);
    write(writer);
    core::string text;
    writer.OutputToString(text, false);
    return text.c_str();
}

// One row of the table below. A null expected text selects the prefix check for the curve instead
// of a full comparison.
struct ValueCase
{
    const char* what;
    std::function<void(JSONWrite&)> write;
    InstructionFlags flags;
    const char* expected;
};

TEST(JSONWriteValues, WritesEachValueInItsShapeWhenGivenTheFlagsOfTheCase)
{
    constexpr FieldMetaFlags kSkippable = kMetaNameNotEditable;
    const ValueCase cases[] = {
        {"Rectf is versioned", [](JSONWrite& w) { w.Transfer(Rectf(1, 2, 3, 4), "r"); }, 0,
         R"({"r":{"serializedVersion":"2","x":1.0,"y":2.0,"width":3.0,"height":4.0}})"},
        {"RectInt is not",
         [](JSONWrite& w) {
             w.Transfer(StoredRectInt{1, 2, 3, 4}, "r");
         },
         0, R"({"r":{"x":1,"y":2,"width":3,"height":4}})"},
        {"skipped under flag 2", [](JSONWrite& w) { w.TransferSInt32(5, "a", kSkippable); },
         kJSONWriteSkipNameNotEditableFields, R"({})"},
        {"written without flag 2", [](JSONWrite& w) { w.TransferSInt32(5, "a", kSkippable); }, 0, R"({"a":5})"},
        {"UInt8 as a toggle",
         [](JSONWrite& w)
         {
             // With the toggle flag any nonzero byte becomes true, so the 2 is lost; without it
             // the same 2 is written as a number.
             w.TransferUInt8(2, "on", kMetaToggleAppearance);
             w.TransferUInt8(0, "off", kMetaToggleAppearance);
             w.TransferUInt8(2, "n");
         },
         0, R"({"on":true,"off":false,"n":2})"},
        {"bool",
         [](JSONWrite& w)
         {
             w.TransferBool(true, "b");
             w.TransferBool(false, "c");
         },
         0, R"({"b":true,"c":false})"},
        {"Color32 channels are numbers",
         [](JSONWrite& w)
         {
             StoredColor32 color;
             const uint8_t bytes[4] = {1, 2, 3, 255};
             // Copying bytes fixes the order in memory whatever the byte order of the machine: the
             // first byte is r and the last is a.
             std::memcpy(&color.rgba, bytes, 4);
             w.Transfer(color, "c");
         },
         0, R"({"c":{"r":1,"g":2,"b":3,"a":255}})"},
        {"float widened, double kept",
         [](JSONWrite& w)
         {
             // The float is widened to double before printing, so the digits show its exact
             // neighbour of 0.1, while the true double prints as 0.1.
             w.TransferFloat(0.1f, "f");
             w.TransferDouble(0.1, "d");
         },
         0, R"({"f":0.10000000149011612,"d":0.1})"},
        {"SInt64 as number and as hexadecimal",
         [](JSONWrite& w)
         {
             w.TransferSInt64(-1, "n");
             w.TransferSInt64(-1, "h", kJSONWriteHexadecimal64);
             // The value 1 shows the byte order, which -1 cannot: the lowest byte comes first, two
             // digits for each byte, giving 01 followed by zeros.
             w.TransferSInt64(1, "one", kJSONWriteHexadecimal64);
         },
         0, R"({"n":-1,"h":"ffffffffffffffff","one":"0100000000000000"})"},
        {"UInt64 max", [](JSONWrite& w) { w.TransferUInt64(std::numeric_limits<uint64_t>::max(), "u"); }, 0,
         R"({"u":18446744073709551615})"},
        {"PPtr by instance ID", [](JSONWrite& w) { w.Transfer(JSONObjectReference{12}, "p"); }, 0,
         R"({"p":{"m_FileID":12,"m_PathID":0}})"},
        {"PPtr of an object in no file, file-relative", [](JSONWrite& w) { w.Transfer(JSONObjectReference{12}, "p"); },
         kTransferFileRelativeReferences, R"({"p":{"m_FileID":0,"m_PathID":0}})"},
        {"null PPtr file-relative", [](JSONWrite& w) { w.Transfer(JSONObjectReference{0}, "p"); },
         kTransferFileRelativeReferences, R"({"p":{"m_FileID":0,"m_PathID":0}})"},
        {"empty array", [](JSONWrite& w) { w.TransferArray<int32_t>(nullptr, 0, "a"); }, 0, R"({"a":[]})"},
        {"duplicate names kept",
         [](JSONWrite& w)
         {
             w.TransferSInt32(1, "a");
             w.TransferSInt32(2, "a");
         },
         0, R"({"a":1,"a":2})"},
        {"string cut at a zero byte", [](JSONWrite& w) { w.TransferString(core::string("ab\0cd", 5), "s"); }, 0,
         R"({"s":"ab"})"},
        {"LayerMask", [](JSONWrite& w) { w.Transfer(StoredBitField{5}, "m"); }, 0,
         R"({"m":{"serializedVersion":"2","m_Bits":5}})"},
        {"array elements nameless",
         [](JSONWrite& w)
         {
             // The elements appear as bare objects, without the name "v" or any other key of their
             // own.
             const Vector2f points[2] = {Vector2f(1, 2), Vector2f(3, 4)};
             w.TransferArray(points, 2, "v");
         },
         0, R"({"v":[{"x":1.0,"y":2.0},{"x":3.0,"y":4.0}]})"},
        {"curve",
         [](JSONWrite& w)
         {
             AnimationCurve curve;
             Keyframe key;
             key.time = 1;
             key.value = 2;
             curve.m_Curve.push_back(key);
             w.Transfer(curve, "c");
         },
         0, nullptr},
    };
    for (const ValueCase& c : cases)
    {
        const std::string text = Compact(c.write, c.flags);
        // For the curve only the start is checked: rfind with position 0 can match nowhere but at
        // the beginning, so a result of 0 means "starts with". The key's remaining members are
        // left open.
        if (c.expected != nullptr)
            EXPECT_EQ(text, c.expected) << c.what;
        else
            EXPECT_EQ(
                text.rfind(
                    R"({"c":{"serializedVersion":"2","m_Curve":[{"serializedVersion":"3","time":1.0,"value":2.0,)", 0),
                0u)
                << c.what << ": " << text;
    }
}

TEST(JSONWriteValues, LeavesTheMetaFlagStackAsItWasWhenAFieldIsSkipped)
{
    JSONWrite writer(kJSONWriteSkipNameNotEditableFields);
    // A nonzero entry makes an imbalance visible: a push left behind by the skipped field would
    // add kMetaNameNotEditable to the top, and a pop too many would bring it down to 0.
    writer.PushMetaFlags(kMetaHidden);
    writer.TransferSInt32(1, "a", kMetaNameNotEditable);
    EXPECT_EQ(writer.GetMetaFlags(), kMetaHidden);
    // The flag on an enclosing field does not skip a member of its own: only the member's flags count.
    writer.PopMetaFlags();
    writer.PushMetaFlags(kMetaNameNotEditable);
    writer.TransferSInt32(2, "b");
    writer.PopMetaFlags();
    core::string text;
    writer.OutputToString(text, false);
    EXPECT_STREQ(text.c_str(), R"({"b":2})");
}

TEST(JSONWriteValues, WritesMatrixElementsByRowFromTheColumnStore)
{
    Matrix4x4f matrix;
    // Each element holds its own index, so the output shows where it was read from. Row r and
    // column c come from m_Data[r + 4 * c]: e01 is element 4, while e10 is element 1.
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = static_cast<float>(i);
    JSONWrite writer;
    writer.Transfer(matrix, "m");
    core::string text;
    writer.OutputToString(text, false);
    const std::string json = text.c_str();
    EXPECT_NE(json.find(R"("e00":0.0,"e01":4.0,"e02":8.0,"e03":12.0,"e10":1.0,)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("e33":15.0)"), std::string::npos) << json;
}

TEST(JSONWriteValues, WritesAllEightGradientKeysAndSixteenTimesWhateverTheCounts)
{
    Gradient gradient;
    gradient.m_NumColorKeys = 2;
    gradient.m_NumAlphaKeys = 2;
    // Slot 7 lies past the two keys in use, so finding 65535 under ctime7 proves that the counts
    // do not limit what is written.
    gradient.m_ColorKeyTimes[7] = 65535;
    JSONWrite writer;
    writer.Transfer(gradient, "g");
    core::string text;
    writer.OutputToString(text, false);
    const std::string json = text.c_str();
    EXPECT_EQ(json.rfind(R"({"g":{"serializedVersion":"2","key0":{"r":)", 0), 0u) << json;
    for (const char* name : {"\"key7\"", "\"ctime0\"", "\"ctime7\":65535", "\"atime7\"", "\"m_Mode\"",
                             "\"m_NumColorKeys\":2", "\"m_NumAlphaKeys\":2"})
        EXPECT_NE(json.find(name), std::string::npos) << name << " in " << json;
}

TEST(JSONWriteValues, LogsDropsTheValueAndGoesOnWhenTheParentIsAString)
{
    LogCapture capture;
    JSONWrite writer;
    JSONValue* root = writer.GetCurrentNode();
    JSONValue text("s");
    // The current node is the parent for the next field, and a string can hold no members, so the
    // append below fails.
    writer.SetCurrentNode(&text);
    writer.TransferSInt32(1, "lost");
    // Goes back to the saved root; with the string still current, the second field would be
    // dropped and logged too.
    writer.SetCurrentNode(root);
    writer.TransferSInt32(2, "kept");
    ASSERT_EQ(capture.GetEntries().size(), 1u);
    EXPECT_STREQ(capture.GetEntries()[0].message.c_str(), "Unexpected node type.");
    // The failed append must still pop the flags pushed for its field, or later fields would
    // inherit them.
    EXPECT_EQ(writer.GetMetaFlags(), kNoMetaFlags);
    core::string out;
    writer.OutputToString(out, false);
    EXPECT_STREQ(out.c_str(), R"({"kept":2})");
}

TEST(JSONWriteValues, WritesStyleReferencesAsInstanceIDsWhateverTheFlags)
{
    GUIStyleData style;
    style.m_Name = "box";
    style.m_Font.instanceID = 7;
    // The same flag turns a JSONObjectReference to an object in no file into zeros, as the table
    // above shows; here the font has to keep its 7. The callback may capture style by reference
    // because Compact runs it before returning.
    const std::string text = Compact([&](JSONWrite& w) { w.Transfer(style, "s"); }, kTransferFileRelativeReferences);
    EXPECT_EQ(text.rfind(R"({"s":{"m_Name":"box","m_Normal":{"m_Background":{"instanceID":0},"m_TextColor":{"r":)", 0),
              0u)
        << text;
    EXPECT_NE(text.find(R"("m_Font":{"instanceID":7},"m_FontSize":0)"), std::string::npos) << text;
    // The two closing braces end the style and the root, so this also fixes m_StretchHeight as the
    // last member.
    EXPECT_NE(text.find(R"("m_StretchWidth":true,"m_StretchHeight":false}})"), std::string::npos) << text;
}
} // namespace JSONWriteValueTestsDetail
