// Script objects through the command lists: every serializable kind of field round-trips through
// writing and streamed reading; refused fields stay out; an older layout reads through the
// converting reader; references are visited and remapped; reading keeps reference counts exact;
// damaged counts never allocate.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeCache.h"

#include <cstring>

namespace DirectMemoryTests
{
namespace
{
Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

// A null reference becomes the marker "<null>" instead of being dereferenced, so a failed
// comparison prints something readable rather than crashing.
std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : std::string(text->ToUtf8().c_str());
}

// Several values are picked so that a wrong width or sign would show. Read as signed, 200 in
// m_Byte would become -56 and 60000 in m_UShort would become -5536; m_Long and m_ULong do not fit
// into 32 bits at all.
void Fill(Holder& holder)
{
    holder.m_BaseValue = 11;
    holder.m_Int = -123456;
    holder.m_Bool = true;
    holder.m_Float = 2.5f;
    holder.m_Short = -300;
    holder.m_Long = -5000000000ll;
    holder.m_Char = u'Q';
    holder.m_Byte = 200;
    holder.m_SByte = -5;
    holder.m_UShort = 60000;
    holder.m_UInt = 4000000000u;
    holder.m_ULong = 9000000000000ull;
    holder.m_Double = 1.0 / 3.0;
    holder.m_Text = Text("hello");
    holder.m_Mood = Mood::Angry;
    holder.m_Vector2 = {1, 2};
    holder.m_Position = {3, 4, 5};
    holder.m_Cell = {6, 7, 8};
    holder.m_Rotation = {0.1f, 0.2f, 0.3f, 0.4f};
    holder.m_Color = {0.5f, 0.6f, 0.7f, 0.8f};
    holder.m_Tint = {1, 2, 3, 4};
    holder.m_Area = {9, 10, 11, 12};
    holder.m_Bounds = {{1, 1, 1}, {2, 2, 2}};
    // Treats the matrix as sixteen consecutive floats starting at m00, giving the values 1 to 16
    // in memory order. This holds only while the matrix has no other data or padding between its
    // elements.
    float* matrix = &holder.m_Matrix.m00;
    for (int i = 0; i < 16; ++i)
        matrix[i] = static_cast<float>(i + 1);
    holder.m_Mask.m_Mask = 0x55;
    holder.m_Numbers = Array<int32_t>::New(3);
    (*holder.m_Numbers)[0] = 10;
    (*holder.m_Numbers)[1] = 20;
    (*holder.m_Numbers)[2] = 30;
    // Three 2-byte elements take 6 bytes, which is not a multiple of four, so the fields that
    // follow also depend on writer and reader treating the end of the array alike. The marker -7
    // sits in the last element.
    holder.m_Shorts = Array<int16_t>::New(3);
    (*holder.m_Shorts)[2] = -7;
    holder.m_Path = ScriptRuntime::New<List<QuarnEngine::Vector3>>();
    holder.m_Path->Add({1, 2, 3});
    holder.m_Path->Add({4, 5, 6});
    holder.m_Names = Array<System::String>::New(2);
    (*holder.m_Names)[0] = Text("alpha");
    holder.m_Point = {42, 4.5f};
    holder.m_Points = Array<Point>::New(2);
    (*holder.m_Points)[1] = {-1, -1.5f};
    holder.m_Inner = ScriptRuntime::New<Inner>();
    holder.m_Inner->m_Value = 77;
    holder.m_Inner->m_Label = Text("inner");
    holder.m_Inners = Array<Inner>::New(2);
    (*holder.m_Inners)[0] = ScriptRuntime::New<Inner>();
    (*holder.m_Inners)[0]->m_Value = 5;
    // Both fields get the same object, so the round trip can check identity as well as contents.
    // The local reference ends with this function and leaves the two fields as owners.
    Ref<Inner> shared = ScriptRuntime::New<Inner>();
    shared->m_Value = 99;
    shared->m_Label = Text("shared");
    holder.m_SharedA = shared;
    holder.m_SharedB = shared;
    holder.m_Curve = ScriptRuntime::New<QuarnEngine::AnimationCurve>();
    // The keys go into the native curve behind the script object; the read side is checked through
    // GetNative() as well.
    holder.m_Curve->GetNative()->AddKey(KeyframeTpl<float>(0.0f, 1.0f));
    holder.m_Curve->GetNative()->AddKey(KeyframeTpl<float>(1.0f, 3.0f));
    holder.m_Padding = ScriptRuntime::New<QuarnEngine::RectOffset>();
    holder.m_Padding->GetNative()->m_Left = 4;
    holder.m_Padding->GetNative()->m_Bottom = 9;
    holder.SetPrivate(31);
    // Unlike the value from SetPrivate, this one must not survive the round trip, nor must m_Loose
    // and m_WideMood below. Each is set to something other than what the test expects after
    // reading, so a field stored by mistake is noticed.
    holder.SetHidden(32);
    holder.m_Loose = ScriptRuntime::New<Loose>();
    holder.m_WideMood = WideMood::Huge;
}
} // namespace

using DirectMemoryTransfer = DirectMemoryFixture;

// Reads into a second, fresh Holder, so a value that matches can only have travelled through the
// bytes. A new field kind needs a value in Fill and a check here.
TEST_F(DirectMemoryTransfer, RoundTripsFieldsOfEverySerializableKindWhenWrittenAndRead)
{
    Holder* written = Make<Holder>();
    Fill(*written);
    ByteBuffer bytes(kMemTest);
    {
        LogCapture capture; // the 64-bit enum field is refused with an error
        WriteScriptObject(written, bytes);
    }
    Holder* read = Make<Holder>();
    // A separate capture for the read: the error for the refused enum belongs to the write above,
    // and reading the same class is expected to log nothing.
    LogCapture capture;
    // The reader must consume exactly what the writer produced. A disagreement about a width or
    // about padding near the end could leave the values plausible, but it would change this count.
    EXPECT_EQ(ReadScriptObject(read, bytes), bytes.size());
    EXPECT_TRUE(capture.GetEntries().empty());

    EXPECT_EQ(read->m_BaseValue, 11);
    EXPECT_EQ(read->m_Int, -123456);
    EXPECT_TRUE(read->m_Bool);
    EXPECT_EQ(read->m_Float, 2.5f);
    EXPECT_EQ(read->m_Short, -300);
    EXPECT_EQ(read->m_Long, -5000000000ll);
    EXPECT_EQ(read->m_Char, u'Q');
    EXPECT_EQ(read->m_Byte, 200);
    EXPECT_EQ(read->m_SByte, -5);
    EXPECT_EQ(read->m_UShort, 60000);
    EXPECT_EQ(read->m_UInt, 4000000000u);
    EXPECT_EQ(read->m_ULong, 9000000000000ull);
    // Exact comparison is right here because the bits are copied, not computed. 1.0 / 3.0 is
    // rounded differently as a float, so a detour through 32 bits would fail.
    EXPECT_EQ(read->m_Double, 1.0 / 3.0);
    EXPECT_EQ(Utf8(read->m_Text), "hello");
    EXPECT_EQ(read->m_Mood, Mood::Angry);
    // The plain structs are compared byte by byte with the written object, which covers all their
    // members at once and asks for identical bit patterns, not merely close floats.
    EXPECT_EQ(std::memcmp(&read->m_Vector2, &written->m_Vector2, sizeof(read->m_Vector2)), 0);
    EXPECT_EQ(std::memcmp(&read->m_Position, &written->m_Position, sizeof(read->m_Position)), 0);
    EXPECT_EQ(std::memcmp(&read->m_Cell, &written->m_Cell, sizeof(read->m_Cell)), 0);
    EXPECT_EQ(std::memcmp(&read->m_Rotation, &written->m_Rotation, sizeof(read->m_Rotation)), 0);
    EXPECT_EQ(std::memcmp(&read->m_Color, &written->m_Color, sizeof(read->m_Color)), 0);
    EXPECT_EQ(std::memcmp(&read->m_Tint, &written->m_Tint, sizeof(read->m_Tint)), 0);
    EXPECT_EQ(std::memcmp(&read->m_Area, &written->m_Area, sizeof(read->m_Area)), 0);
    EXPECT_EQ(std::memcmp(&read->m_Bounds, &written->m_Bounds, sizeof(read->m_Bounds)), 0);
    EXPECT_EQ(std::memcmp(&read->m_Matrix, &written->m_Matrix, sizeof(read->m_Matrix)), 0);
    EXPECT_EQ(read->m_Mask.m_Mask, 0x55);
    // ASSERT rather than EXPECT: a null array has to end the test here, since the next lines
    // dereference it.
    ASSERT_FALSE(read->m_Numbers.IsNull());
    ASSERT_EQ(read->m_Numbers->Length(), 3);
    EXPECT_EQ((*read->m_Numbers)[2], 30);
    ASSERT_FALSE(read->m_Shorts.IsNull());
    EXPECT_EQ((*read->m_Shorts)[2], -7);
    ASSERT_FALSE(read->m_Path.IsNull());
    ASSERT_EQ(read->m_Path->Count(), 2);
    EXPECT_EQ((*read->m_Path)[1].z, 6.0f);
    ASSERT_FALSE(read->m_Names.IsNull());
    EXPECT_EQ(Utf8((*read->m_Names)[0]), "alpha");
    EXPECT_EQ(Utf8((*read->m_Names)[1]), "");
    EXPECT_EQ(read->m_Point.m_X, 42);
    EXPECT_EQ(read->m_Point.m_Y, 4.5f);
    ASSERT_FALSE(read->m_Points.IsNull());
    EXPECT_EQ((*read->m_Points)[1].m_X, -1);
    ASSERT_FALSE(read->m_Inner.IsNull());
    EXPECT_EQ(read->m_Inner->m_Value, 77);
    EXPECT_EQ(Utf8(read->m_Inner->m_Label), "inner");
    ASSERT_FALSE(read->m_Inners.IsNull());
    ASSERT_EQ(read->m_Inners->Length(), 2);
    EXPECT_EQ((*read->m_Inners)[0]->m_Value, 5);
    EXPECT_FALSE((*read->m_Inners)[1].IsNull()) << "a null element was written as a new default instance";
    ASSERT_FALSE(read->m_SharedA.IsNull());
    // Compares addresses. Two separate objects with equal contents would pass the value checks
    // below but fail this one.
    EXPECT_EQ(read->m_SharedA.GetObject(), read->m_SharedB.GetObject()) << "one object behind both references";
    EXPECT_EQ(read->m_SharedA->m_Value, 99);
    EXPECT_EQ(Utf8(read->m_SharedA->m_Label), "shared");
    ASSERT_FALSE(read->m_Curve.IsNull());
    EXPECT_EQ(read->m_Curve->GetNative()->GetKeyCount(), 2);
    ASSERT_FALSE(read->m_Padding.IsNull());
    EXPECT_EQ(read->m_Padding->GetNative()->m_Left, 4);
    EXPECT_EQ(read->m_Padding->GetNative()->m_Bottom, 9);
    EXPECT_EQ(read->GetPrivate(), 31) << "a private field with SerializeField is stored";
    EXPECT_EQ(read->GetHidden(), 0) << "a private field without it is not";
    EXPECT_TRUE(read->m_Loose.IsNull()) << "a class without the serializable attribute is not walked";
    EXPECT_EQ(read->m_WideMood, WideMood::Calm) << "64-bit enums are refused";
}

// The Holder is left unfilled, because the refusal depends on the declared type of the field and
// not on its value.
TEST_F(DirectMemoryTransfer, LogsUnsupportedEnumWhenAFieldHasA64BitEnum)
{
    Holder* holder = Make<Holder>();
    ByteBuffer bytes(kMemTest);
    LogCapture capture;
    WriteScriptObject(holder, bytes);
    // Looks through all entries for a substring, so neither other messages nor text around this
    // one affect the result.
    bool found = false;
    for (const auto& entry : capture.GetEntries())
        found = found || entry.message.find("Unsupported enum type 'WideMood' used for field 'm_WideMood' in class "
                                            "'Holder'") != core::string::npos;
    EXPECT_TRUE(found);
}

// Checks both directions of error: a count that is too high means the reader leaks an object, one
// that is too low means an object could be freed while a field still points to it. Reading twice
// also covers the release of the values that are replaced.
TEST_F(DirectMemoryTransfer, KeepsEveryReferenceCountExactWhenReadTwice)
{
    Holder* written = Make<Holder>();
    Fill(*written);
    ByteBuffer bytes(kMemTest);
    {
        LogCapture capture;
        WriteScriptObject(written, bytes);
    }
    Holder* read = Make<Holder>();
    ReadScriptObject(read, bytes);
    ReadScriptObject(read, bytes); // the second read replaces what the first stored
    // Releases can be deferred, so the counts are only meaningful after a safe point. The last
    // check of the test, a deferred count of 0, confirms that nothing is still waiting.
    ScriptingReachSafePoint();
    // 1 means that the field is the sole owner. The raw object is passed on, so the query itself
    // adds no reference through a temporary Ref.
    EXPECT_EQ(ScriptRuntime::GetReferenceCount(read->m_Text.GetObject()), 1);
    EXPECT_EQ(ScriptRuntime::GetReferenceCount(read->m_Inner.GetObject()), 1);
    EXPECT_EQ(ScriptRuntime::GetReferenceCount(read->m_Numbers.GetObject()), 1);
    EXPECT_EQ(ScriptRuntime::GetReferenceCount(read->m_Path.GetObject()), 1);
    EXPECT_EQ(ScriptRuntime::GetReferenceCount(read->m_SharedA.GetObject()), 2) << "held by the two fields";
    EXPECT_EQ(ScriptRuntime::GetReferenceCount((*read->m_Names)[0].GetObject()), 1);
    EXPECT_EQ(ScriptRuntime::GetDeferredReleaseCount(), 0u);
}

// Writes a valid object, overwrites just the array count in its bytes, and then checks that
// reading neither creates the array nor takes the memory for it.
TEST_F(DirectMemoryTransfer, NeverAllocatesTheArrayWhenTheStoredCountExceedsTheData)
{
    HolderV1* written = Make<HolderV1>();
    written->m_Numbers = Array<int32_t>::New(2);
    ByteBuffer bytes(kMemTest);
    WriteScriptObject(written, bytes);
    // m_Int (2 bytes + 2 padding), m_Float, m_Text (length 0), then the array count.
    const size_t countOffset = 4 + 4 + 4;
    // The count is positive, so a check for negative values alone would let it through. 268435456
    // elements of 4 bytes would need 1 GiB, while the data holds two elements.
    const int32_t huge = 0x10000000;
    // The offset of 12 follows from the order of fields in HolderV1. A field added before
    // m_Numbers would move the count, and this copy would then damage something else.
    std::memcpy(bytes.data() + countOffset, &huge, sizeof(huge));

    HolderV1* read = Make<HolderV1>();
    // Taken after the target object was made, so that its own memory is not part of the
    // difference.
    const auto before = ScriptRuntime::GetHeapStatistics();
    LogCapture capture;
    ReadScriptObject(read, bytes);
    EXPECT_TRUE(read->m_Numbers.IsNull());
    // The bound leaves room for small allocations during the read, such as strings, but is far
    // below the 1 GiB that the damaged count asks for.
    EXPECT_LT(ScriptRuntime::GetHeapStatistics().liveBytes - before.liveBytes, 4096);
    EXPECT_FALSE(capture.GetEntries().empty()) << "the damaged data is reported";
}

// Writes a HolderV1 and reads the bytes into a Holder, with the stored type tree telling the
// reader what the bytes contain.
TEST_F(DirectMemoryTransfer, ReadsAnOlderLayoutThroughTheConvertingCommands)
{
    HolderV1* old = Make<HolderV1>();
    old->m_Int = -12;
    old->m_Float = 7.5f;
    old->m_Text = Text("older");
    old->m_Numbers = Array<int32_t>::New(1);
    (*old->m_Numbers)[0] = 64;
    old->m_Removed = 5;
    TypeTree stored;
    // Tree and bytes come from the same object and the same class, which keeps them in step. The
    // converting reader takes the stored layout from this tree, so a tree of another class would
    // make it misread the bytes.
    DescribeScriptObject(old, HolderV1::StaticClass(), stored);
    ByteBuffer bytes(kMemTest);
    WriteScriptObject(old, bytes);

    Holder* current = Make<Holder>();
    current->m_Double = 8.0; // not stored: keeps its value
    LogCapture capture;
    SafeReadScriptObject(current, stored, bytes);
    // The negative value also checks the sign while widening: the same 16 bits taken as unsigned
    // would give 65524.
    EXPECT_EQ(current->m_Int, -12) << "SInt16 converted to int";
    EXPECT_EQ(current->m_Float, 7.5f);
    EXPECT_EQ(Utf8(current->m_Text), "older");
    ASSERT_FALSE(current->m_Numbers.IsNull());
    EXPECT_EQ((*current->m_Numbers)[0], 64);
    EXPECT_EQ(current->m_Double, 8.0);
    EXPECT_FALSE(current->m_Inner.IsNull()) << "a null nested class gets its instance even when not stored";
}

// One object is used for all calls, so its two counters show the whole sequence: a write raises
// the first, a read raises the second, and the calls after that must leave both at 1.
TEST_F(DirectMemoryTransfer, CallsOnlyTheCallbacksEachBackendAllows)
{
    Receiver* receiver = Make<Receiver>();
    ByteBuffer bytes(kMemTest);
    WriteScriptObject(receiver, bytes);
    EXPECT_EQ(receiver->m_BeforeCount, 1);
    EXPECT_EQ(receiver->m_AfterCount, 0);
    ReadScriptObject(receiver, bytes);
    EXPECT_EQ(receiver->m_BeforeCount, 1);
    EXPECT_EQ(receiver->m_AfterCount, 1);
    // Both directions run with the flag before the counters are checked. Without the flag each of
    // the two calls would have raised one counter to 2.
    ReadScriptObject(receiver, bytes, kTransferNoScriptCallbacks);
    WriteScriptObject(receiver, bytes, kTransferNoScriptCallbacks);
    EXPECT_EQ(receiver->m_BeforeCount, 1);
    EXPECT_EQ(receiver->m_AfterCount, 1);
    TypeTree tree;
    // Describing gets the live object too, yet it must run neither callback.
    DescribeScriptObject(receiver, Receiver::StaticClass(), tree);
    EXPECT_EQ(receiver->m_BeforeCount, 1);
    EXPECT_EQ(receiver->m_AfterCount, 1);
}

namespace
{
// Records the references it meets and maps every non-zero one to a fixed answer.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
    {
        // Null references are recorded as well, as 0, so the size of m_Seen counts visited
        // references and not just the set ones.
        m_Seen.push_back(oldInstanceID);
        // Zero is answered with zero, so a null reference is never turned into an object. The
        // tests leave m_Answer at 0, which makes every answer null.
        return oldInstanceID == 0 ? 0 : m_Answer;
    }
    dynamic_array<int32_t> m_Seen{kMemTest};
    int32_t m_Answer = 0;
};
} // namespace

TEST_F(DirectMemoryTransfer, VisitsOnlyReferenceFieldsWhenTheReferencesOnlyListRuns)
{
    // Wrappers of script-only objects have no native object: their instance ID is 0.
    Holder* holder = Make<Holder>();
    holder->m_Targets = Array<QuarnEngine::Object>::New(3);
    RecordingFunctor functor;
    // With false as the second argument the answers are requested but not stored in the fields, so
    // this pass only collects.
    RemapPPtrTransfer collect(0, false);
    collect.SetGenerateIDFunctor(&functor);
    TransferScriptingObject(collect, holder, Holder::StaticClass());
    // m_Target, then the three elements of m_Targets; the value rows are not in the list at all.
    ASSERT_EQ(functor.m_Seen.size(), 4u);
    // The full list would have created the curve. That it is still null shows that the row for it
    // did not run.
    EXPECT_TRUE(holder->m_Curve.IsNull());
    EXPECT_TRUE(holder->m_Path.IsNull());
}

TEST_F(DirectMemoryTransfer, FillsNullValueObjectsAndListsWhenTheFullListStoresAnswers)
{
    Holder* holder = Make<Holder>();
    RecordingFunctor functor;
    // This flag is what makes the transfer use the full list; the test above passes 0 and gets the
    // references-only list.
    RemapPPtrTransfer visit(kTransferFileRelativeReferences, false);
    visit.SetGenerateIDFunctor(&functor);
    TransferScriptingObject(visit, holder, Holder::StaticClass());
    EXPECT_FALSE(holder->m_Curve.IsNull()) << "a null curve holds a default object whatever is stored";
    EXPECT_TRUE(holder->m_Path.IsNull()) << "null lists stay null unless answers are stored";

    // The same holder goes through again, now with answers stored. The order matters: the storing
    // pass fills m_Path, after which the check that lists stay null could no longer be made.
    RemapPPtrTransfer store(kTransferFileRelativeReferences, true);
    store.SetGenerateIDFunctor(&functor);
    TransferScriptingObject(store, holder, Holder::StaticClass());
    ASSERT_FALSE(holder->m_Path.IsNull()) << "with stored answers a null list ends empty";
    EXPECT_EQ(holder->m_Path->Count(), 0);
}
TEST_F(DirectMemoryTransfer, DescribesTheRegistryAndCachesReferencedClassTreesWhenAnInstanceHasReferences)
{
    Holder* holder = Make<Holder>();
    // Gives the holder one managed reference, so that there is a referenced class, Inner, whose
    // own tree has to be cached.
    holder->m_SharedA = ScriptRuntime::New<Inner>();
    TypeTree tree;
    {
        LogCapture capture;
        DescribeScriptObject(holder, Holder::StaticClass(), tree);
    }
    const TypeTreeData& data = tree.GetData();
    const TypeTreeNode* references = nullptr;
    for (const TypeTreeNode& node : data.m_Nodes)
    {
        // Level 1 means directly below the root, so a nested field with the same name is not
        // mistaken for the registry. The pointer found refers into the nodes of the tree, which
        // therefore must not change while it is used.
        if (node.m_Level == 1 && std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), "references") == 0)
            references = &node;
    }
    ASSERT_NE(references, nullptr);
    EXPECT_STREQ(TypeTree_GetString(data, references->m_TypeStrOffset), "ManagedReferencesRegistry");
    EXPECT_EQ(references->m_TypeFlags & 4, 4);
    // The cache identifies a script class by the address of its class object, widened to 64 bits,
    // so the key has a meaning only within the running process. A hash of 0 stands for no entry.
    const uint64_t identity = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Inner::StaticClass()));
    EXPECT_NE(TypeTreeCache::FindScriptClassHash(identity), 0u) << "the referenced class's tree is cached";
}
} // namespace DirectMemoryTests
