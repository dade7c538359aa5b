// Engine-object references and managed references inside script fields: stored, read back to the
// same wrappers, visited and remapped; a referenced class that no longer exists reads as null; fixed
// buffers and the depth limit of nested classes.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"

#include <cstring>
#include <string_view>

namespace DirectMemoryTests
{
namespace
{
// Answers one instance ID with another and passes the rest through, recording each old ID in the
// order of the calls. Set m_From together with m_To: with m_From left at 0, a null reference would
// be answered with m_To.
class MappingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
    {
        m_Seen.push_back(oldInstanceID);
        return oldInstanceID == m_From ? m_To : oldInstanceID;
    }
    dynamic_array<int32_t> m_Seen{kMemTest};
    int32_t m_From = 0;
    int32_t m_To = 0;
};

// The position of the last occurrence of text in bytes.
size_t FindLast(const ByteBuffer& bytes, std::string_view text)
{
    // A view over the existing bytes, without a copy. The length is given explicitly, so zero
    // bytes in the data do not end the search. If the text does not occur, the result is npos.
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return view.rfind(text);
}
} // namespace

using EngineReferences = DirectMemoryFixture;

TEST_F(EngineReferences, ReadsTheSameWrappersBackWhenReferencesAreStoredAsInstanceIDs)
{
    DirectMemoryTestObject* first = MakeNative();
    // Two different objects, so that references read back in the wrong place would be noticed.
    DirectMemoryTestObject* second = MakeNative();
    Holder* written = Make<Holder>();
    written->m_Target = WrapperOf(first);
    written->m_Targets = Array<QuarnEngine::Object>::New(3);
    (*written->m_Targets)[0] = WrapperOf(second);
    (*written->m_Targets)[2] = WrapperOf(first);
    ByteBuffer bytes(kMemTest);
    {
        LogCapture capture;
        WriteScriptObject(written, bytes);
    }
    Holder* read = Make<Holder>();
    ReadScriptObject(read, bytes);
    // The wrappers must be the very same objects: an instance ID leads back to the wrapper that
    // the native object already has, not to a copy of it.
    EXPECT_EQ(read->m_Target.GetObject(), written->m_Target.GetObject());
    ASSERT_FALSE(read->m_Targets.IsNull());
    ASSERT_EQ(read->m_Targets->Length(), 3);
    EXPECT_EQ((*read->m_Targets)[0].GetObject(), WrapperOf(second));
    EXPECT_TRUE((*read->m_Targets)[1].IsNull());
    EXPECT_EQ((*read->m_Targets)[2].GetObject(), WrapperOf(first));
}

TEST_F(EngineReferences, StoresNullWhenTheReferencedObjectWasDestroyedBeforeWriting)
{
    // Created directly and not through MakeNative, because the fixture destroys the objects of
    // MakeNative at the end of the test and this one is already destroyed below.
    DirectMemoryTestObject* gone = Object::Produce<DirectMemoryTestObject>();
    Holder* written = Make<Holder>();
    written->m_Target = WrapperOf(gone);
    // The script wrapper remains in m_Target although its native object is gone. The writer
    // therefore cannot go by the field being null; it has to store ID 0 for a wrapper without a
    // live object.
    DestroySingleObject(gone);
    ByteBuffer bytes(kMemTest);
    {
        LogCapture capture;
        WriteScriptObject(written, bytes);
    }
    Holder* read = Make<Holder>();
    // The field starts with a live target, so a read that merely skipped it would leave this
    // object behind and fail.
    read->m_Target = WrapperOf(MakeNative());
    ReadScriptObject(read, bytes);
    EXPECT_TRUE(read->m_Target.IsNull()) << "instance ID 0 leaves the field null whatever it held";
}

// Runs the same functor twice over one holder: first only asking, which must leave the fields
// alone, then storing the answers, which must change just the references to the mapped object.
TEST_F(EngineReferences, RemapsEveryReferenceInFieldOrderWhenAnswersAreStored)
{
    DirectMemoryTestObject* from = MakeNative();
    DirectMemoryTestObject* to = MakeNative();
    DirectMemoryTestObject* other = MakeNative();
    Holder* holder = Make<Holder>();
    holder->m_Target = WrapperOf(from);
    holder->m_Targets = Array<QuarnEngine::Object>::New(3);
    (*holder->m_Targets)[0] = WrapperOf(other);
    (*holder->m_Targets)[2] = WrapperOf(from);
    // A nested object that is present but must add nothing to the references seen, which stay at
    // four.
    holder->m_Inner = ScriptRuntime::New<Inner>();

    MappingFunctor functor;
    functor.m_From = from->GetInstanceID();
    functor.m_To = to->GetInstanceID();
    RemapPPtrTransfer visit(0, false);
    visit.SetGenerateIDFunctor(&functor);
    TransferScriptingObject(visit, holder, Holder::StaticClass());
    // m_Target comes first, then the array elements by index. The null element in the middle is
    // visited too and shows up as 0.
    const int32_t expected[] = {from->GetInstanceID(), other->GetInstanceID(), 0, from->GetInstanceID()};
    ASSERT_EQ(functor.m_Seen.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(functor.m_Seen[i], expected[i]) << "reference " << i;
    EXPECT_EQ(holder->m_Target.GetObject(), WrapperOf(from)) << "without stored answers the old object stays";

    // The functor is reused, so the second pass appends to m_Seen. That is why the size and order
    // are checked before this point.
    RemapPPtrTransfer store(0, true);
    store.SetGenerateIDFunctor(&functor);
    TransferScriptingObject(store, holder, Holder::StaticClass());
    EXPECT_EQ(holder->m_Target.GetObject(), WrapperOf(to));
    EXPECT_EQ((*holder->m_Targets)[0].GetObject(), WrapperOf(other));
    EXPECT_EQ((*holder->m_Targets)[2].GetObject(), WrapperOf(to));
}

TEST_F(EngineReferences, RemapsTheReferencesOfObjectsHeldByReferenceInTheRegistryPass)
{
    DirectMemoryTestObject* from = MakeNative();
    DirectMemoryTestObject* to = MakeNative();
    Referrer* referrer = Make<Referrer>();
    // The only engine reference of this graph lies one step away, inside an object that is itself
    // held by reference. Visiting the direct fields of the referrer is not enough to find it.
    referrer->m_Link = ScriptRuntime::New<Linked>();
    referrer->m_Link->m_Target = WrapperOf(from);
    MappingFunctor functor;
    functor.m_From = from->GetInstanceID();
    functor.m_To = to->GetInstanceID();
    RemapPPtrTransfer store(0, true);
    store.SetGenerateIDFunctor(&functor);
    TransferScriptingObject(store, referrer, Referrer::StaticClass());
    ASSERT_EQ(functor.m_Seen.size(), 1u);
    EXPECT_EQ(functor.m_Seen[0], from->GetInstanceID());
    EXPECT_EQ(referrer->m_Link->m_Target.GetObject(), WrapperOf(to));

    // The same object graph written and read: the referenced object is stored once, after the fields.
    ByteBuffer bytes(kMemTest);
    // Written after the remapping, so the bytes refer to the new target and not to the original
    // one.
    WriteScriptObject(referrer, bytes);
    Referrer* read = Make<Referrer>();
    EXPECT_EQ(ReadScriptObject(read, bytes), bytes.size());
    ASSERT_FALSE(read->m_Link.IsNull());
    // The two kinds of reference behave differently here: the linked object is rebuilt from the
    // bytes as a new instance, while the engine object inside it resolves to the existing wrapper.
    EXPECT_NE(read->m_Link.GetObject(), referrer->m_Link.GetObject());
    EXPECT_EQ(read->m_Link->m_Target.GetObject(), WrapperOf(to));
}

TEST_F(EngineReferences, ReadsAVanishedReferencedClassAsNullWithoutDisturbingTheRest)
{
    Holder* written = Make<Holder>();
    Ref<Inner> shared = ScriptRuntime::New<Inner>();
    shared->m_Value = 5;
    written->m_SharedA = shared;
    written->m_Int = 1234;
    written->SetPrivate(77);
    ByteBuffer bytes(kMemTest);
    {
        LogCapture capture;
        WriteScriptObject(written, bytes);
    }
    TypeTree stored;
    // Taken from the unchanged object; only the converting pass of the loop below needs it.
    DescribeScriptObject(written, Holder::StaticClass(), stored);
    // The registry's triple names "Inner": rename the class to one that does not exist.
    const size_t at = FindLast(bytes, "Inner");
    ASSERT_NE(at, std::string_view::npos);
    // The replacement has five letters like the original, so a stored length and the position of
    // all later data remain valid. The last occurrence is the right one because the registry is
    // written after the fields.
    std::memcpy(bytes.data() + at, "Ghost", 5);

    for (int converting = 0; converting < 2; ++converting)
    {
        SCOPED_TRACE(converting ? "converting reader" : "streamed reader");
        Holder* read = Make<Holder>();
        // Starts with an instance in the field, so the null expected below has to be stored by the
        // reader and cannot be left over from a fresh object.
        read->m_SharedA = ScriptRuntime::New<Inner>();
        LogCapture capture;
        if (converting)
            SafeReadScriptObject(read, stored, bytes);
        else
            ReadScriptObject(read, bytes);
        EXPECT_TRUE(read->m_SharedA.IsNull()) << "the fix-up of a vanished class stores null";
        EXPECT_TRUE(read->m_SharedB.IsNull());
        // These two values show that the reader stayed in step with the data around the missing
        // class.
        EXPECT_EQ(read->m_Int, 1234);
        EXPECT_EQ(read->GetPrivate(), 77);
    }
}

TEST_F(EngineReferences, CopiesOnlyTheBufferSizeWhenAFixedBufferIsStoredWithMoreElements)
{
    Buffered* written = Make<Buffered>();
    // FixedElementField names only the first element. The other three lie directly behind it in
    // memory, so its address serves as the start of an array of four ints.
    int32_t* values = &written->m_Buffered.m_Values.FixedElementField;
    for (int i = 0; i < 4; ++i)
        values[i] = 10 + i;
    written->m_Buffered.m_After = 99;
    ByteBuffer bytes(kMemTest);
    WriteScriptObject(written, bytes);
    // count 4, four ints, then m_After.
    ASSERT_EQ(bytes.size(), 4u + 16u + 4u);
    int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 4);

    Buffered* read = Make<Buffered>();
    ReadScriptObject(read, bytes);
    EXPECT_EQ(std::memcmp(&read->m_Buffered, &written->m_Buffered, sizeof(WithBuffer)), 0);

    // Two stored elements change only the first two.
    ByteBuffer shorter(kMemTest);
    // Laid out as count 2, the elements 7 and 8, then 55 for m_After: 16 bytes instead of 24.
    const int32_t two[] = {2, 7, 8, 55};
    shorter.assign(reinterpret_cast<const uint8_t*>(two), reinterpret_cast<const uint8_t*>(two) + sizeof(two));
    // Reads into the object filled by the previous read. Element 2 therefore keeps its 12 (10 +
    // 2), while m_After must be taken from right behind the second stored element.
    ReadScriptObject(read, shorter);
    EXPECT_EQ(read->m_Buffered.m_Values.FixedElementField, 7);
    EXPECT_EQ((&read->m_Buffered.m_Values.FixedElementField)[1], 8);
    EXPECT_EQ((&read->m_Buffered.m_Values.FixedElementField)[2], 12);
    EXPECT_EQ(read->m_Buffered.m_After, 55);
}

TEST_F(EngineReferences, StopsAtTheDepthLimitAndReportsTheChainOnce)
{
    // The report is made while the entry for the class is built. An entry left from earlier would
    // be returned as it is, and no message would appear.
    SerializationCache::Clear();
    LogCapture capture;
    SerializationCache::CacheEntry* entry = SerializationCache::GetOrCreateEntry(Deep::StaticClass());
    ASSERT_NE(entry, nullptr);
    size_t reports = 0;
    core::string message;
    for (const auto& logged : capture.GetEntries())
    {
        // Comparing with 0 demands that the message begins with this text; a match further inside
        // does not count.
        if (logged.message.find("Serialization depth limit 7 exceeded at 'DirectMemoryTests::Depth8.m_Next'") == 0)
        {
            ++reports;
            message = logged.message;
        }
    }
    EXPECT_EQ(reports, 1u) << "once for the class, not once per list";
    // The chain is listed from the deepest field up to the root, so level 8 comes first and level
    // 0 last.
    EXPECT_NE(message.find("8: DirectMemoryTests::Depth8.m_Next\n7: DirectMemoryTests::Depth7.m_Next\n"),
              core::string::npos);
    EXPECT_NE(message.find("0: DirectMemoryTests::Deep.m_Root\n"), core::string::npos);
    // Every level down to Depth8 keeps its value field; Depth8's class field is dropped.
    const SerializationCommandList* list = entry->FindCommands({kTransferKindStreamedBinaryRead, 0});
    ASSERT_NE(list, nullptr);
    // One command for m_Root, then a value field and a class field for each of the levels Depth1
    // to Depth8, less the dropped class field of Depth8: 1 + 16 - 1 = 16.
    EXPECT_EQ(list->commands.size(), 1u + 8u * 2u - 1u);
}
} // namespace DirectMemoryTests
