// The converting reader: data of the same layout reads as the streamed reader reads it; data of the
// other byte order reads the same under the swap flag; older layouts read by field name with renames,
// conversions and skipped fields; damaged stored counts never resize containers.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

// Writes records to bytes, describes their stored layout in a TypeTree and reads them back through
// SafeBinaryRead, which finds fields by walking that tree. The small record types come in stored
// and requested variants, so that a test can change one thing at a time: a name, a type, the order
// or a missing field. Most reads go through the support helpers; two tests drive BeginTransfer and
// EndTransfer by hand to see the result codes and the version queries. Damage is made by
// overwriting the count at the start of the bytes, and a LogCapture shows what was reported.
TEST(SafeBinaryRead, ReadsLikeStreamedBinaryReadWhenStoredLayoutIsTheSame)
{
    TestRecord written = MakeFilledRecord();
    TypeTree tree;
    GenerateValueTree(written, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);

    LogCapture capture;
    TestRecord read;
    EXPECT_EQ(SafeReadValue(read, tree, bytes), bytes.size());
    ExpectRecordsEqual(written, read);
    EXPECT_TRUE(capture.GetEntries().empty());
}

TEST(SafeBinaryRead, ReadsTheSameValuesWhenDataIsBigEndianAndSwapFlagIsSet)
{
    TestRecord written = MakeFilledRecord();
    TypeTree tree;
    GenerateValueTree(written, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    // The swap needs the tree, since only the layout tells where each value starts and how wide it
    // is.
    SwapStreamToBigEndian(tree, bytes);
    ASSERT_EQ(bytes[4], 0xF8) << "m_Int8 needs no swap";
    // -16000 is 0xC180, so little-endian data would have 0x80 here. The check proves that the
    // bytes really were swapped before the read is judged.
    ASSERT_EQ(bytes[6], 0xC1) << "m_Int16 (-16000) starts with its high byte";

    TestRecord read;
    EXPECT_EQ(SafeReadValue(read, tree, bytes, kTransferSwapBytes), bytes.size());
    ExpectRecordsEqual(written, read);
}

namespace SafeBinaryReadTestsLocal
{
// Version 1 of a settings record as older data stored it.
struct OldSettings
{
    int32_t m_Speed = 12;                  // now a float
    int32_t m_OldCount = 34;               // renamed to m_Count
    core::string m_Removed{"no longer a field"};
    dynamic_array<core::string> m_RemovedWords;
    int64_t m_Big = 5000000000ll;          // now an int: SInt64 is never converted
    bool m_Toggle = true;                  // now an int
    float m_Last = 2.5f;                   // now the first field

    // Same name as NewSettings returns: the rename from m_OldCount to m_Count is registered under
    // this type name and applies only to it.
    static const char* GetTypeString() { return "RenameTestSettings"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_OldCount, "m_OldCount");
        transfer.Transfer(m_Removed, "m_Removed");
        transfer.Transfer(m_RemovedWords, "m_RemovedWords");
        transfer.Transfer(m_Big, "m_Big");
        transfer.Transfer(m_Toggle, "m_Toggle");
        // The one-byte flag is followed by padding, so m_Last starts on a four-byte boundary and
        // the reader has to step over the gap to find it.
        transfer.Align();
        transfer.Transfer(m_Last, "m_Last");
    }
};

// The current version of the same record. The defaults 99, 7 and 5 differ from anything a
// conversion could give here, so a field left alone can be told from one that was read.
struct NewSettings
{
    float m_Last = 0.0f;
    float m_Speed = 0.0f;
    int32_t m_Count = 0;
    int32_t m_Big = 99;
    int32_t m_Toggle = 7;
    int32_t m_Added = 5;

    static const char* GetTypeString() { return "RenameTestSettings"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Last, "m_Last");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Big, "m_Big");
        transfer.Transfer(m_Toggle, "m_Toggle");
        transfer.Transfer(m_Added, "m_Added");
    }
};

// Both sides of a conversion use the same type and field names, so the scalar type is the only
// difference the reader sees.
template <class T> struct ScalarHolder
{
    T m_Value;
    static const char* GetTypeString() { return "Scalar"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Value, "m_Value"); }
};

// One scalar stored as From and read as To.
template <class From, class To> To ConvertOne(From stored, To initial)
{
    ScalarHolder<From> from{stored};
    // The initial value comes back when no conversion exists. A test of a refused conversion must
    // therefore pass one that the stored value couldn't produce, such as 77 for a stored 5.
    ScalarHolder<To> into{initial};
    ConvertThroughStoredLayout(from, into);
    return into.m_Value;
}

// A record holding one field of type T under the given field and type name.
template <class T, const char* kFieldName, const char* kTypeName> struct OneField
{
    T m_Value{};
    static const char* GetTypeString() { return kTypeName; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Value, kFieldName); }
};
// Named arrays are needed because a string literal can't be a template argument, while the address
// of an object with static storage can.
inline constexpr char kOldCount[] = "m_OldCount";
inline constexpr char kCount[] = "m_Count";
inline constexpr char kUnrenamedType[] = "UnrenamedType";
inline constexpr char kType[] = "m_Type";
inline constexpr char kTypeHolder[] = "TypeHolder";

// An array to step over, then a field to read after it.
struct SkipStored
{
    dynamic_array<core::string> m_Skipped;
    int32_t m_After = 0;
    static const char* GetTypeString() { return "SkipHolder"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Skipped, "m_Skipped");
        transfer.Transfer(m_After, "m_After");
    }
};
// Doesn't ask for m_Skipped, so the reader must work out the array's length from the stored data
// to find m_After. The default 9 tells an untouched field from one read as 0.
struct SkipRequested
{
    int32_t m_After = 9;
    static const char* GetTypeString() { return "SkipHolder"; }
    template <class T> void Transfer(T& transfer) { transfer.Transfer(m_After, "m_After"); }
};

struct Words
{
    dynamic_array<core::string> m_Words;
    dynamic_array<InnerRecord> m_Inners;
    static const char* GetTypeString() { return "Words"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Words, "m_Words");
        transfer.Transfer(m_Inners, "m_Inners");
    }
};

struct Versioned
{
    int32_t m_A = 3;
    static const char* GetTypeString() { return "Versioned"; }
    template <class T> void Transfer(T& transfer)
    {
        // Writing and tree generation put version 4 into the stored layout, which a reader can
        // then compare with the version it declares itself.
        transfer.SetVersion(4);
        transfer.Transfer(m_A, "m_A");
    }
};

struct IntArray
{
    // Stored as a count of 2 in bytes 0 to 3, then 7 and 8 in four bytes each. As a new object
    // already holds these values, a test must clear or replace them before reading, or it would
    // pass without a read.
    dynamic_array<int32_t> m_Values{7, 8};
    static const char* GetTypeString() { return "IntArray"; }
    template <class T> void Transfer(T& transfer) { transfer.Transfer(m_Values, "m_Values"); }
};
} // namespace SafeBinaryReadTestsLocal

TEST(SafeBinaryRead, ReadsOlderLayoutWithRenamedConvertedRemovedAndMovedFields)
{
    using namespace SafeBinaryReadTestsLocal;
    // The rename must be registered before the read, as the lookup for m_Count consults it when
    // the stored layout has no field of that name.
    TransferNameConversions::Register("RenameTestSettings", "m_OldCount", "m_Count");
    OldSettings old;
    // Two strings of different length: the array's size can't be had by multiplying, so its
    // elements must be stepped over one by one.
    old.m_RemovedWords.push_back(core::string("a stored array of variable-size elements"));
    old.m_RemovedWords.push_back(core::string("to step over"));
    NewSettings read;
    // m_Last is asked for first but stored last, so the search passes the string, the array and
    // the padding. m_Speed, asked for next, lies at the very start, so the search must also be
    // able to go back.
    ConvertThroughStoredLayout(old, read);

    EXPECT_EQ(read.m_Last, 2.5f) << "found after the removed fields, in another order";
    EXPECT_EQ(read.m_Speed, 12.0f) << "int converted to float";
    EXPECT_EQ(read.m_Count, 34) << "found under its old name";
    EXPECT_EQ(read.m_Big, 99) << "SInt64 has no conversion: the default stays";
    EXPECT_EQ(read.m_Toggle, 1) << "bool converted to int";
    EXPECT_EQ(read.m_Added, 5) << "a field the data lacks keeps its value";
}

TEST(SafeBinaryRead, IgnoresRenamesRegisteredUnderAnotherType)
{
    using namespace SafeBinaryReadTestsLocal;
    // The field names match the two records below, but the type doesn't. The stored 34 must not be
    // found, and the requested field keeps its 1.
    TransferNameConversions::Register("SomeOtherType", "m_OldCount", "m_Count");
    OneField<int32_t, kOldCount, kUnrenamedType> stored{34};
    OneField<int32_t, kCount, kUnrenamedType> requested{1};
    ConvertThroughStoredLayout(stored, requested);
    EXPECT_EQ(requested.m_Value, 1);
}

TEST(SafeBinaryRead, ConvertsScalarsByTheRegisteredTable)
{
    using namespace SafeBinaryReadTestsLocal;
    EXPECT_EQ((ConvertOne<int32_t, float>(-3, 0.0f)), -3.0f);
    EXPECT_EQ((ConvertOne<float, double>(0.5f, 0.0)), 0.5);
    EXPECT_EQ((ConvertOne<double, float>(0.25, 0.0f)), 0.25f);
    // The value is far above the largest float, about 3.4e38, and becomes infinity, not a failed
    // conversion that would leave the initial 0.
    EXPECT_EQ((ConvertOne<double, float>(1e300, 0.0f)), std::numeric_limits<float>::infinity());
    // -1 has all its bits set, so the low byte that is kept reads as 255.
    EXPECT_EQ((ConvertOne<int32_t, uint8_t>(-1, 0)), 255) << "high bits cut";
    EXPECT_EQ((ConvertOne<int16_t, int64_t>(-2, 0)), -2) << "sign extended";
    EXPECT_EQ((ConvertOne<uint16_t, int32_t>(65535, 0)), 65535);
    // The low 32 bits of this value are zero. Narrowing before the comparison with zero would make
    // it false.
    EXPECT_EQ((ConvertOne<uint64_t, bool>(0x100000000ull, false)), true) << "non-zero is true";
    // Starts from true, so false can only come from the conversion.
    EXPECT_EQ((ConvertOne<uint8_t, bool>(0, true)), false);
    // 5 would fit in an int32_t: the conversion is refused for the stored type, not for the value.
    EXPECT_EQ((ConvertOne<int64_t, int32_t>(5, 77)), 77) << "SInt64 is not a stored type of the table";
    EXPECT_EQ((ConvertOne<float, int32_t>(1.5f, 77)), 77) << "no float to int conversion";
}

TEST(SafeBinaryRead, ConvertsStoredClassIDsToTypeRecordsWhenTypeIsRequested)
{
    using namespace SafeBinaryReadTestsLocal;
    // The stored class ID 1 is the one that must resolve to GameObject's type record at the end.
    OneField<int32_t, kType, kTypeHolder> stored{1};
    TypeTree tree;
    GenerateValueTree(stored, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);

    const TypeRecord* type = nullptr;
    SafeBinaryRead read;
    // InitSafeRead binds the reader to the layout and returns the byte reader that belongs to it.
    // That one still needs its source through InitRead before the first transfer.
    CachedReader& reader = read.InitSafeRead(tree.Root(), 0, bytes.size(), 0, kMemTest);
    MemoryCacheReader source(bytes);
    reader.InitRead(source, 0, bytes.size());
    // Enters the root, whose stored type agrees with the requested one; the result tells the
    // caller to go on field by field.
    ASSERT_EQ(read.BeginTransfer("Base", "TypeHolder", nullptr, true), SafeBinaryRead::kReadByFields);
    ConversionFunction conversion = nullptr;
    // The stored int and the requested Type* differ, so the call hands out a function instead of
    // reading. The caller has to run it before EndTransfer, while the reader still stands on the
    // field.
    ASSERT_EQ(read.BeginTransfer("m_Type", "Type*", &conversion, false), SafeBinaryRead::kConvert);
    ASSERT_NE(conversion, nullptr);
    // The target is the address of the pointer: the conversion sets type itself and copies no type
    // record.
    conversion(&type, read);
    // One EndTransfer for each BeginTransfer, first the field and then the root. The byte reader
    // is ended only after both.
    read.EndTransfer();
    read.EndTransfer();
    reader.End();
    EXPECT_EQ(type, GameObject::GetTypeStatic());
}

TEST(SafeBinaryRead, LogsAndReadsAnywayWhenRootNameDiffers)
{
    using namespace SafeBinaryReadTestsLocal;
    IntArray stored;
    TypeTree tree;
    GenerateTypeTree generate(tree, 0, &stored, sizeof(stored));
    // Generates the tree directly in order to choose the root's name; the reader expects "Base".
    generate.Transfer(stored, "NotBase");
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);

    LogCapture capture;
    IntArray read;
    // Without this the two default elements would already satisfy the size check below.
    read.m_Values.clear();
    SafeReadValue(read, tree, bytes);
    EXPECT_TRUE(capture.HasEntryContaining("name != m_OldBaseType.Name()"));
    EXPECT_EQ(read.m_Values.size(), 2u);
}

TEST(SafeBinaryRead, LeavesContainerAndReportsOnceWhenStoredCountIsImpossible)
{
    using namespace SafeBinaryReadTestsLocal;
    IntArray stored;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    // Eight bytes follow the count. -1 is negative, 3 would need 12 bytes, and 0x7fffffff elements
    // of 4 bytes need 8589934588, which in 32-bit arithmetic would wrap to -4 and could slip past
    // a plain size comparison.
    const int32_t counts[] = {-1, 3, 0x7fffffff};
    for (int32_t count : counts)
    {
        SCOPED_TRACE(testing::Message() << "count=" << count);
        ByteBuffer bytes(kMemTest);
        WriteValue(stored, bytes); // count 2, elements 7 and 8
        std::memcpy(bytes.data(), &count, 4);
        // A new capture for each count, so that exactly one report can be required of each.
        LogCapture capture;
        IntArray read;
        // Five elements match neither the stored 2 nor any of the false counts, so a resize of any
        // kind would show.
        read.m_Values = {1, 2, 3, 4, 5};
        SafeReadValue(read, tree, bytes);
        EXPECT_EQ(read.m_Values.size(), 5u) << "not resized";
        EXPECT_EQ(capture.GetEntries().size(), 1u);
        EXPECT_TRUE(capture.HasEntryContaining("is corrupted"));
    }
}

TEST(SafeBinaryRead, StepsOverNothingWhenSkippedArrayCountIsNegative)
{
    using namespace SafeBinaryReadTestsLocal;
    SkipStored stored;
    SkipRequested requested;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);
    // Count -1 in place of 0: the skipped array holds nothing, m_After follows its count.
    const int32_t negative = -1;
    std::memcpy(bytes.data(), &negative, 4);
    // 31 differs from both the stored 0 and the requested default 9, so it can only come from
    // bytes 4 to 7, right behind the count.
    const int32_t after = 31;
    std::memcpy(bytes.data() + 4, &after, 4);

    LogCapture capture;
    SafeReadValue(requested, tree, bytes);
    EXPECT_EQ(requested.m_After, 31);
    EXPECT_TRUE(capture.GetEntries().empty());
}

TEST(SafeBinaryRead, ReportsDamageWithoutSteppingElementByElementWhenSkippedCountExceedsData)
{
    using namespace SafeBinaryReadTestsLocal;
    SkipStored stored;
    stored.m_After = 5;
    SkipRequested requested;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);
    const int32_t huge = 0x7fffffff;
    // Claims about two billion strings in a few bytes. The reader must notice this from the count,
    // since stepping through them would keep the test running for a very long time.
    std::memcpy(bytes.data(), &huge, 4);

    LogCapture capture;
    SafeReadValue(requested, tree, bytes);
    // The result is neither the stored 5 nor the default 9: the field is still transferred, but
    // its position now lies outside the data.
    EXPECT_EQ(requested.m_After, 0) << "positions past the damage read zeros";
    EXPECT_EQ(capture.GetEntries().size(), 1u);
}

TEST(SafeBinaryRead, KeepsContainerWhenStoredArrayHasNoSizeChild)
{
    using namespace SafeBinaryReadTestsLocal;
    IntArray stored;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    // Rename the stored "size" node so the lookup misses it.
    TypeTreeData& data = tree.GetData();
    for (TypeTreeNode& node : data.m_Nodes)
    {
        if (std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), "size") == 0)
            TypeTree_SetNodeName(data, node, "count");
    }
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);
    IntArray read;
    // Without a stored size the container keeps its own length. It is 2, the same as the stored
    // count, so both elements have data to read, and 4 must turn into 7.
    read.m_Values = {4, 5};
    SafeReadValue(read, tree, bytes);
    ASSERT_EQ(read.m_Values.size(), 2u);
    EXPECT_EQ(read.m_Values[0], 7) << "the elements are read at the stored positions";
}

TEST(SafeBinaryRead, ReadsEachElementWhenArrayElementsHaveVariableSize)
{
    using namespace SafeBinaryReadTestsLocal;
    Words stored, read;
    for (int i = 0; i < 9; ++i)
    {
        // Gives lengths 0, 3, 6 up to 24, each with its own letter: "", "bbb", "cccccc" and so on.
        // An element's position depends on all those before it, and one wrong step would spoil the
        // rest.
        stored.m_Words.push_back(core::string(static_cast<size_t>(i * 3), static_cast<char>('a' + i)));
        stored.m_Inners.push_back(InnerRecord{i, i * 0.5f, Vector3f(i, -i, 2 * i)});
    }
    ConvertThroughStoredLayout(stored, read);
    ASSERT_EQ(read.m_Words.size(), 9u);
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(read.m_Words[i], stored.m_Words[i]) << i;
        EXPECT_TRUE(read.m_Inners[i] == stored.m_Inners[i]) << i;
    }
}

TEST(SafeBinaryRead, ReportsWhetherLastFieldWasReadAndComparesStoredVersions)
{
    using namespace SafeBinaryReadTestsLocal;
    Versioned stored;
    TypeTree tree;
    GenerateValueTree(stored, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);

    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(tree.Root(), 0, bytes.size(), 0, kMemTest);
    MemoryCacheReader source(bytes);
    reader.InitRead(source, 0, bytes.size());
    ASSERT_EQ(read.BeginTransfer("Base", "Versioned", nullptr, true), SafeBinaryRead::kReadByFields);
    // Declares the reader's version as 5 while the data says 4. It is called inside the root's
    // transfer because the version belongs to the type being read.
    read.SetVersion(5);
    EXPECT_FALSE(read.IsCurrentVersion());
    // The version questions are answered from the stored 4: at most 4 holds, at most 3 doesn't.
    EXPECT_TRUE(read.IsVersion(4));
    EXPECT_TRUE(read.IsVersionAtMost(4));
    EXPECT_FALSE(read.IsVersionAtMost(3));
    int32_t missing = 0;
    // A field the data lacks clears the flag, and it must not spoil the search for m_A that
    // follows.
    read.Transfer(missing, "m_Missing");
    EXPECT_FALSE(read.DidReadLastField());
    int32_t a = 0;
    read.Transfer(a, "m_A");
    EXPECT_TRUE(read.DidReadLastField());
    EXPECT_EQ(a, 3);
    // Reset so that the second read has to write the 3 again. A search that began only behind the
    // last match would miss m_A, the only field.
    a = 0;
    read.Transfer(a, "m_A");
    EXPECT_EQ(a, 3) << "a field asked for twice in a row is found again";
    read.EndTransfer();
    reader.End();
}

namespace SafeBinaryReadTestsLocal
{
// Adds no bytes to the data but still has a node in the tree, which the reader must pass without
// moving its position.
struct EmptyRecord
{
    static const char* GetTypeString() { return "EmptyTestRecord"; }
    template <class T> void Transfer(T&) {}
};
// A settings record whose last field is a flag padded to four bytes.
struct FlagRecord
{
    bool m_Enabled = false;
    static const char* GetTypeString() { return "FlagTestRecord"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }
};
// Stored as m_Before in bytes 0 to 3, nothing for m_Empty, the flag in byte 4 with padding up to
// 7, and m_After in bytes 8 to 11.
struct RecordsInTheMiddle
{
    int32_t m_Before = 0;
    EmptyRecord m_Empty;
    FlagRecord m_Flag;
    int32_t m_After = 0;
    static const char* GetTypeString() { return "RecordsInTheMiddle"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Before, "m_Before");
        transfer.Transfer(m_Empty, "m_Empty");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Transfer(m_After, "m_After");
    }
};
} // namespace SafeBinaryReadTestsLocal

// The reader counts up to the last byte it read: a padding that ends the object is not read, but
// padding inside it is stepped over, so the fields after an empty or padded record keep their places.
TEST(SafeBinaryRead, FieldsAfterEmptyAndPaddedRecordsKeepTheirPlaces)
{
    using namespace SafeBinaryReadTestsLocal;
    RecordsInTheMiddle written;
    written.m_Before = 11;
    written.m_Flag.m_Enabled = true;
    written.m_After = 22;
    TypeTree tree;
    GenerateValueTree(written, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    // Pins the layout down before reading: 4 + 0 + 1 + 3 + 4. If the padding were missed, m_After
    // would be read from byte 5.
    ASSERT_EQ(bytes.size(), 12u);

    RecordsInTheMiddle read;
    EXPECT_EQ(SafeReadValue(read, tree, bytes), bytes.size());
    EXPECT_EQ(read.m_Before, 11);
    EXPECT_TRUE(read.m_Flag.m_Enabled);
    EXPECT_EQ(read.m_After, 22);

    FlagRecord last;
    TypeTree flagTree;
    // The tree may be made before the flag is set, since it describes the layout and not the
    // values.
    GenerateValueTree(last, flagTree);
    ByteBuffer flagBytes(kMemTest);
    last.m_Enabled = true;
    WriteValue(last, flagBytes);
    FlagRecord flagRead;
    // Here the same padding ends the object. The count stops behind the flag at 1, whereas in the
    // record above the read of m_After carries it over the gap to 12.
    EXPECT_EQ(SafeReadValue(flagRead, flagTree, flagBytes), 1u) << "the closing padding is not counted";
    EXPECT_TRUE(flagRead.m_Enabled);
}
