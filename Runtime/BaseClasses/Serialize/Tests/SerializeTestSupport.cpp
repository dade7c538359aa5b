/*
 * Builds the reference record of the serialization tests, compares records field by field, turns
 * little-endian streams big-endian and takes test objects apart. A round trip starts from
 * MakeFilledRecord and ends with both records in ExpectRecordsEqual. For the other byte order,
 * SwapStreamToBigEndian walks the type tree and the bytes in step: SwapField passes the stream
 * position from node to node and SwapAt reverses one scalar in place.
 */
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ByteSwap.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <cstring>

QUARN_IMPLEMENT_OBJECT(TransferTestBehaviour, kTransferTestBehaviourClassID, "", TypeFlags::None)

void RegisterSerializeTestClasses()
{
    TransferTestBehaviour::RegisterClass("Test");
}

TestRecord MakeFilledRecord()
{
    TestRecord record;
    record.m_Flag = true;
    record.m_Int8 = -8;
    record.m_UInt8 = 200;
    record.m_Int16 = -16000;
    // 60000 lies above the int16_t maximum of 32767, so handling the field as signed would show as
    // -5536. The other unsigned values also exceed the range of their signed counterparts.
    record.m_UInt16 = 60000;
    record.m_Int32 = -2000000000;
    record.m_UInt32 = 4000000000u;
    record.m_Int64 = -9000000000000000000ll;
    record.m_UInt64 = 18000000000000000000ull;
    record.m_Float = 3.25f;
    // A third has no exact float form, so narrowing to float on the way would fail the exact
    // comparison.
    record.m_Double = -1.0 / 3.0;
    record.m_Name = "a name longer than the inline buffer";
    record.m_Numbers = {1, -2, 3, 0x7fffffff};
    record.m_Words.push_back(core::string("one"));
    record.m_Words.push_back(core::string(""));
    record.m_Words.push_back(core::string("three, which is longer"));
    record.m_Inners.push_back(InnerRecord{7, 0.5f, Vector3f(1, 2, 3)});
    record.m_Inners.push_back(InnerRecord{-7, -0.5f, Vector3f(-1, -2, -3)});
    record.m_Table[core::string("alpha")] = 1;
    record.m_Table[core::string("beta, a longer key")] = -2;
    record.m_Inner = InnerRecord{42, 1.5f, Vector3f(4, 5, 6)};
    record.m_Target = PPtr<GameObject>(-1234);
    record.m_Other = PPtr<Component>(5678);
    record.m_Rotation = Quaternionf(0.1f, 0.2f, 0.3f, 0.9f);
    record.m_Tint = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    for (int i = 0; i < 16; ++i)
        record.m_Matrix[i] = static_cast<float>(i) + 0.5f;
    return record;
}

// The ASSERT lines return from this helper alone; the calling test goes on after a size mismatch.
void ExpectRecordsEqual(const TestRecord& expected, const TestRecord& actual)
{
    EXPECT_EQ(actual.m_Flag, expected.m_Flag);
    EXPECT_EQ(actual.m_Int8, expected.m_Int8);
    EXPECT_EQ(actual.m_UInt8, expected.m_UInt8);
    EXPECT_EQ(actual.m_Int16, expected.m_Int16);
    EXPECT_EQ(actual.m_UInt16, expected.m_UInt16);
    EXPECT_EQ(actual.m_Int32, expected.m_Int32);
    EXPECT_EQ(actual.m_UInt32, expected.m_UInt32);
    EXPECT_EQ(actual.m_Int64, expected.m_Int64);
    EXPECT_EQ(actual.m_UInt64, expected.m_UInt64);
    EXPECT_EQ(actual.m_Float, expected.m_Float);
    EXPECT_EQ(actual.m_Double, expected.m_Double);
    EXPECT_EQ(actual.m_Name, expected.m_Name);
    // The sizes are compared first because this form of std::equal reads as many elements from the
    // second range as the first one holds.
    EXPECT_TRUE(actual.m_Numbers.size() == expected.m_Numbers.size() &&
                std::equal(actual.m_Numbers.begin(), actual.m_Numbers.end(), expected.m_Numbers.begin()));
    ASSERT_EQ(actual.m_Words.size(), expected.m_Words.size());
    for (size_t i = 0; i < expected.m_Words.size(); ++i)
        EXPECT_EQ(actual.m_Words[i], expected.m_Words[i]);
    ASSERT_EQ(actual.m_Inners.size(), expected.m_Inners.size());
    for (size_t i = 0; i < expected.m_Inners.size(); ++i)
        EXPECT_TRUE(actual.m_Inners[i] == expected.m_Inners[i]) << "inner " << i;
    EXPECT_TRUE(actual.m_Table == expected.m_Table);
    EXPECT_TRUE(actual.m_Inner == expected.m_Inner);
    EXPECT_EQ(actual.m_Target.GetInstanceID(), expected.m_Target.GetInstanceID());
    EXPECT_EQ(actual.m_Other.GetInstanceID(), expected.m_Other.GetInstanceID());
    EXPECT_TRUE(actual.m_Rotation == expected.m_Rotation);
    EXPECT_TRUE(actual.m_Tint == expected.m_Tint);
    EXPECT_EQ(0, std::memcmp(&actual.m_Matrix, &expected.m_Matrix, sizeof(Matrix4x4f)));
}

namespace SerializeTestSupportLocal
{
template <class T> void SwapAt(ByteBuffer& bytes, size_t position)
{
    // A scalar that would reach past the end is left as it is. The copies through memcpy allow
    // positions that are not aligned for T.
    if (position + sizeof(T) > bytes.size())
        return;
    T value;
    std::memcpy(&value, bytes.data() + position, sizeof(T));
    ByteSwapValue(value);
    std::memcpy(bytes.data() + position, &value, sizeof(T));
}

// Swaps the data of one node and returns the position just after it, which is where the next
// sibling starts.
size_t SwapField(const TypeTreeIterator& node, ByteBuffer& bytes, size_t position)
{
    const TypeTreeNode& stored = node.GetNode();
    if (stored.IsArray())
    {
        int32_t count = 0;
        // The count is taken before its bytes are reversed: a count of 3 would otherwise read as
        // 50331648 and drive the loop below.
        std::memcpy(&count, bytes.data() + position, 4);
        SwapAt<int32_t>(bytes, position);
        position += 4;
        // An array node's first child describes the count and its second the element, so one
        // element node serves all passes.
        const TypeTreeIterator element = node.Children().Next();
        for (int32_t i = 0; i < count; ++i)
            position = SwapField(element, bytes, position);
    }
    else if (node.Children().IsNull())
    {
        // Single bytes have no order, and leaves of other sizes are stepped over unchanged.
        switch (stored.m_ByteSize)
        {
        case 2: SwapAt<uint16_t>(bytes, position); break;
        case 4: SwapAt<uint32_t>(bytes, position); break;
        case 8: SwapAt<uint64_t>(bytes, position); break;
        default: break;
        }
        position += static_cast<size_t>(stored.m_ByteSize);
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            position = SwapField(child, bytes, position);
    }
    // Rounds up to a multiple of 4, as the writer padded: 5 becomes 8, while 8 stays 8.
    if ((stored.m_MetaFlag & kMetaAlignAfter) != 0)
        position = (position + 3) & ~size_t(3);
    return position;
}
} // namespace SerializeTestSupportLocal

void SwapStreamToBigEndian(const TypeTree& tree, ByteBuffer& bytes)
{
    SerializeTestSupportLocal::SwapField(tree.Root(), bytes, 0);
}

void DestroyGameObjectAndComponents(GameObject* gameObject)
{
    if (gameObject == nullptr)
        return;
    // Takes entries from the end, and each pass has to shorten the list or the loop would not
    // finish.
    while (gameObject->GetComponentCount() > 0)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(gameObject->GetComponentCount() - 1);
        if (component == nullptr || component->GetGameObjectPtr() != gameObject)
            gameObject->GetComponentContainerInternal().pop_back(); // an entry the component does not back
        else
            DestroySingleObject(component); // leaves the list as it goes
    }
    // Goes last, since the loop above still reads the component list that this object owns.
    DestroySingleObject(gameObject);
}
