// The input settings' serialized form: axes with their keys stored by name, the field layout,
// tolerant reads of older and partial data, and the Submit and Cancel axes older settings gain.
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Tests/InputTestSupport.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

namespace InputManagerTransferTestsLocal
{
void ExpectSameAxes(const InputManager& expected, const InputManager& actual)
{
    // Stops this helper before the loop can index past the shorter array. It returns only from the
    // helper, so the calling test goes on.
    ASSERT_EQ(actual.GetAxes().size(), expected.GetAxes().size());
    for (size_t i = 0; i < expected.GetAxes().size(); ++i)
    {
        SCOPED_TRACE(i);
        const InputAxis& a = expected.GetAxes()[i];
        const InputAxis& b = actual.GetAxes()[i];
        EXPECT_STREQ(b.GetName().c_str(), a.GetName().c_str());
        // The hash is not among the stored fields, so a read has to compute it again from the
        // name. A stale hash would make the axis impossible to find.
        EXPECT_EQ(b.GetNameHash(), HashAxisName(a.GetName().c_str()));
        EXPECT_STREQ(b.descriptiveName.c_str(), a.descriptiveName.c_str());
        EXPECT_STREQ(b.descriptiveNegativeName.c_str(), a.descriptiveNegativeName.c_str());
        for (int key = 0; key < 4; ++key)
            EXPECT_EQ(b.GetKey(key), a.GetKey(key)) << "key " << key;
        // Floats are compared exactly, since binary storage must return them unchanged.
        EXPECT_EQ(b.gravity, a.gravity);
        EXPECT_EQ(b.dead, a.dead);
        EXPECT_EQ(b.sensitivity, a.sensitivity);
        EXPECT_EQ(b.snap, a.snap);
        EXPECT_EQ(b.invert, a.invert);
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.axis, a.axis);
        EXPECT_EQ(b.joyNum, a.joyNum);
    }
}

// A manager whose axes differ from the defaults in every field.
void Customise(InputManager& input)
{
    dynamic_array<InputAxis>& axes = input.GetAxes();
    // Shrinking keeps the first three default axes. Position 0 gets all its fields changed below,
    // while 1 and 2 change only their names.
    axes.resize(3);
    // The length is deliberate: it makes the string use separate storage, while the short name of
    // axis 2 covers the inline case.
    axes[0].SetName("Throttle, a name past the inline buffer");
    axes[0].descriptiveName = "Faster";
    axes[0].descriptiveNegativeName = "Slower";
    axes[0].positiveButton = StringToKey("joystick 3 button 7");
    axes[0].negativeButton = StringToKey("[-]");
    axes[0].altPositiveButton = StringToKey("page up");
    axes[0].altNegativeButton = 65; // an unnamed code: stored as "", read back as 0
    axes[0].gravity = 4.5f;
    axes[0].dead = 0.25f;
    axes[0].sensitivity = 7.0f;
    axes[0].snap = true;
    axes[0].invert = true;
    axes[0].type = 2;
    axes[0].axis = 27;
    axes[0].joyNum = 16;
    axes[1].SetName("");
    // Axis 0's name starts with the same word, so a query for this one must match the whole name.
    axes[2].SetName("Throttle");
}
// Stored axes with only a name and a positive key: the other fields keep what the axis at that
// position had (after construction, the default axis there).
struct OldAxis
{
    core::string m_Name;
    core::string positiveButton;
    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The tolerant reader matches fields by name, so these names must be the ones InputAxis
        // uses.
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(positiveButton, "positiveButton");
    }
};
struct OldSettings
{
    dynamic_array<OldAxis> m_Axes{kMemTempAlloc};
    static const char* GetTypeString() { return "InputManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Stored as version 2, so the read does not append the Submit and Cancel axes that version
        // 1 settings gain, and the count of axes stays the stored one.
        transfer.SetVersion(2);
        transfer.Transfer(m_Axes, "m_Axes");
    }
};
} // namespace InputManagerTransferTestsLocal

TEST(InputManager, RoundTripsItsAxesThroughEitherReader)
{
    using namespace InputManagerTransferTestsLocal;
    ScopedManager<InputManager> input(kInputManagerSlot);
    Customise(*input);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*input, bytes);
    TypeTree tree;
    GenerateObjectTree(*input, tree);
    // Changed only after the write, so the bytes still come from the unnamed code and the reader
    // has to produce the 0 itself.
    input->GetAxes()[0].altNegativeButton = 0; // what reading back yields for the unnamed code

    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "SafeBinaryRead" : "StreamedBinaryRead");
        // The copy needs a slot of its own, because the first manager still occupies the input
        // manager's.
        ScopedManager<InputManager> copy(kDelayedCallManagerSlot);
        // The copy starts with 18 default axes, so a correct read must also shrink the array to 3.
        ASSERT_EQ(copy->GetAxes().size(), 18u);
        // The tolerant reader is led by the stored type tree; the plain one gets no tree and
        // relies on the layout being the same as when written.
        const size_t end = safe ? SafeReadObject(*copy, tree, bytes) : ReadObject(*copy, bytes);
        // A reader that ends early or late has misjudged the size of some field, even if the axes
        // happen to match.
        EXPECT_EQ(end, bytes.size());
        ExpectSameAxes(*input, *copy);
        EXPECT_NE(copy->GetAxis("Throttle"), 1.0f);
        // The value is put on the axis by index and then asked for by name, which works only if
        // the read restored the hash.
        copy->GetAxes()[2].SetValueForTesting(0.5f);
        EXPECT_EQ(copy->GetAxis("Throttle"), 0.5f) << "the read name hashes match the queries";
    }
}

TEST(InputManager, DescribesItsAxesAsVersion3UnderVersion2)
{
    ScopedManager<InputManager> input(kInputManagerSlot);
    TypeTree tree;
    GenerateObjectTree(*input, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "InputManager");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    const TypeTreeIterator axes = root.Children();
    EXPECT_STREQ(axes.Name(), "m_Axes");
    EXPECT_STREQ(axes.Type(), "vector");
    // The vector holds an array node, whose first child is the element count and whose second
    // describes one element.
    const TypeTreeIterator element = axes.Children().Children().Next();
    EXPECT_STREQ(element.Type(), "InputAxis");
    EXPECT_EQ(element.GetNode().m_Version, 3);
    struct Field
    {
        const char* name;
        const char* type;
    };
    // The order is part of the stored format: a plain binary read takes fields by position, so
    // swapping two strings such as negativeButton and positiveButton would exchange their keys
    // without any error.
    const Field fields[] = {{"m_Name", "string"},           {"descriptiveName", "string"},
                            {"descriptiveNegativeName", "string"}, {"negativeButton", "string"},
                            {"positiveButton", "string"},   {"altNegativeButton", "string"},
                            {"altPositiveButton", "string"}, {"gravity", "float"},
                            {"dead", "float"},              {"sensitivity", "float"},
                            {"snap", "bool"},               {"invert", "bool"},
                            {"type", "int"},                {"axis", "int"},
                            {"joyNum", "int"}};
    TypeTreeIterator field = element.Children();
    for (const Field& expected : fields)
    {
        SCOPED_TRACE(expected.name);
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(field.Name(), expected.name);
        EXPECT_STREQ(field.Type(), expected.type);
        field = field.Next();
    }
    // No field may follow the last one, so adding a stored field fails here until the table is
    // extended.
    EXPECT_TRUE(field.IsNull());
}

TEST(InputManager, GainsSubmitAndCancelWhenReadingVersion1Settings)
{
    using namespace InputManagerTransferTestsLocal;
    ScopedManager<InputManager> input(kInputManagerSlot);
    Customise(*input);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*input, bytes);
    struct Case
    {
        int16_t storedVersion;
        size_t axisCount;
    };
    // Three axes are stored. Version 1 gains two Submit axes and one Cancel, 3 + 3 = 6; version 2
    // is taken as it stands and keeps 3.
    for (const Case& c : {Case{1, 6u}, Case{2, 3u}})
    {
        SCOPED_TRACE(c.storedVersion);
        TypeTree tree;
        // Built anew in each pass, because the next line alters it.
        GenerateObjectTree(*input, tree);
        // Only the root's version changes. The bytes and the field layout stay the same, so a
        // difference in the result can come only from the version.
        tree.GetData().m_Nodes[0].m_Version = c.storedVersion;
        ScopedManager<InputManager> copy(kDelayedCallManagerSlot);
        SafeReadObject(*copy, tree, bytes);
        const dynamic_array<InputAxis>& axes = copy->GetAxes();
        ASSERT_EQ(axes.size(), c.axisCount);
        // The stored axes keep their positions; the gained ones come after them, from index 3.
        EXPECT_STREQ(axes[2].GetName().c_str(), "Throttle");
        if (c.axisCount == 6u)
        {
            EXPECT_STREQ(axes[3].GetName().c_str(), "Submit");
            EXPECT_STREQ(axes[4].GetName().c_str(), "Submit");
            EXPECT_STREQ(axes[5].GetName().c_str(), "Cancel");
            EXPECT_EQ(axes[5].positiveButton, StringToKey("escape"));
        }
    }
}

TEST(InputManager, KeepsFieldsMissingFromStoredAxesWhenReadTolerantly)
{
    using namespace InputManagerTransferTestsLocal;
    OldSettings old;
    old.m_Axes.resize(2);
    old.m_Axes[0].m_Name = "Horizontal";
    old.m_Axes[0].positiveButton = "x";
    old.m_Axes[1].m_Name = "Brake";
    // Stands for a key name this build does not know.
    old.m_Axes[1].positiveButton = "No Such Key";

    TypeTree tree;
    {
        // The generator works on the tree by reference, and the block ends its life before the
        // tree is read.
        GenerateTypeTree generate(tree, 0, &old, sizeof(old));
        generate.Transfer(old, "Base");
    }
    ByteBuffer bytes(kMemTempAlloc);
    {
        StreamedBinaryWrite write(0);
        MemoryCacheWriter sink(bytes);
        // The writer needs its sink before the first transfer, and CompleteWriting must run before
        // the bytes are read, as data may still sit in its cache.
        write.GetCachedWriter().InitWrite(sink);
        write.Transfer(old, "Base");
        write.GetCachedWriter().CompleteWriting();
    }
    ScopedManager<InputManager> input(kInputManagerSlot);
    // Only the tolerant read fits here: the stored axes have two fields instead of fifteen, and a
    // read by position would take the next axis's bytes for the missing ones.
    SafeReadObject(*input, tree, bytes);
    const dynamic_array<InputAxis>& axes = input->GetAxes();
    ASSERT_EQ(axes.size(), 2u) << "surplus default axes are dropped";
    EXPECT_EQ(axes[0].positiveButton, StringToKey("x"));
    EXPECT_EQ(axes[0].negativeButton, StringToKey("left")) << "absent: the default axis's key stays";
    // Snap is not in the stored data either; true comes from the default Horizontal axis at
    // position 0.
    EXPECT_TRUE(axes[0].snap);
    EXPECT_STREQ(axes[1].GetName().c_str(), "Brake");
    EXPECT_EQ(axes[1].GetNameHash(), HashAxisName("Brake"));
    // The field is present in the data, so it replaces the default key, unlike an absent field,
    // which leaves the default alone.
    EXPECT_EQ(axes[1].positiveButton, 0) << "an unknown key name reads as no key";
    EXPECT_EQ(axes[1].negativeButton, StringToKey("down")) << "position 1 held the default Vertical";
}
