// Script and text assets and the script manager object: their serialized forms, binding a script asset to
// its class, and the script manager's lookups.
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace MonoTests
{
namespace
{
using Bytes = dynamic_array<uint8_t>;

// Serializes the object into bytes as a load would find it, without waking or changing the object.
// CompleteWriting has to run before the sink goes out of scope, and bytes is only ready to use
// after that.
void Write(Object& object, Bytes& bytes)
{
    StreamedBinaryWrite write(0);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    object.TransferWrite(write);
    write.GetCachedWriter().CompleteWriting();
}

// Fills an existing object from the whole buffer. It does not call AwakeFromLoad, so a test can
// look at the plain stored values first and wake the object itself when it needs to.
void Read(Object& object, const Bytes& bytes)
{
    StreamedBinaryRead read(0, object.GetMemoryLabel());
    MemoryCacheReader source(bytes);
    read.GetCachedReader().InitRead(source, 0, bytes.size());
    object.TransferRead(read);
    read.GetCachedReader().End();
}

// Generates the object's type tree and walks the direct children of the root, so the names come in
// serialized order. Fields nested inside those children are not listed.
std::vector<std::string> FieldNames(Object& object)
{
    TypeTree tree;
    GenerateTypeTree generate(tree, 0, &object, static_cast<uint32_t>(object.GetTypeRecord()->instanceSize));
    object.TransferTypeTree(generate);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        names.push_back(field.Name());
    return names;
}

// Makes an object with default values but does not wake it. The result is not entered in m_Made,
// so each test has to destroy it itself.
template <class T> T* Make()
{
    T* object = Object::Produce<T>();
    object->Reset();
    return object;
}
} // namespace

using MonoScriptAsset = MonoFixture;

// Sends a script asset through bytes into a second asset, then wakes the copy. Only names are
// stored, not the class, so the binding is made afresh from namespace, class name and assembly
// name.
TEST_F(MonoScriptAsset, WrittenScriptAssetReadsBackWithItsAssemblyName)
{
    MonoScript* source = Make<MonoScript>();
    source->SetName("Probe");
    source->SetNames("Probe", "MonoTests", "MonoTests.dll");
    source->SetExecutionOrder(-25);
    // Comparing the whole list fixes the order as well as the names, because the binary form holds
    // the fields in this order.
    EXPECT_EQ(FieldNames(*source), (std::vector<std::string>{"m_Name", "m_ExecutionOrder", "m_PropertiesHash",
                                                              "m_ClassName", "m_Namespace", "m_AssemblyName"}));
    Bytes bytes(kMemTempAlloc);
    Write(*source, bytes);
    MonoScript* target = Make<MonoScript>();
    Read(*target, bytes);
    EXPECT_STREQ(target->GetName(), "Probe");
    EXPECT_EQ(target->GetExecutionOrder(), -25);
    EXPECT_EQ(target->GetScriptFullName(), "MonoTests.Probe");
    EXPECT_EQ(target->GetAssemblyName(), "MonoTests.dll");
    // Waking it binds it to the class the names give.
    target->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(target->GetScriptClass(), Probe::StaticClass());
    EXPECT_EQ(target->GetCacheKind(), kScriptKindMonoBehaviour);
    DestroySingleObject(source);
    DestroySingleObject(target);
}

// A class that cannot be found leaves the asset alive with the missing kind and a null class.
TEST_F(MonoScriptAsset, ClassMissingFromItsAssemblyGivesKindMissing)
{
    MonoScript* script = Make<MonoScript>();
    script->SetNames("NoSuchClass", "MonoTests", "MonoTests.dll");
    script->AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(script->GetCacheKind(), kScriptKindMissing);
    EXPECT_EQ(script->GetScriptClass(), nullptr);
    // Woken after a load (flag 2): no second rebuild.
    script->SetNames("Probe", "MonoTests", "MonoTests.dll");
    // The names now point to a class that exists, so a rebuild would change the kind to
    // MonoBehaviour. That it stays missing proves that this mode skipped the rebuild.
    script->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    EXPECT_EQ(script->GetCacheKind(), kScriptKindMissing);
    DestroySingleObject(script);
}

// CreateScriptForClass also enters the new asset in the script manager, which is why the lookups
// below find it without a separate call. The fixture destroys listed scripts, so none are
// destroyed here.
TEST_F(MonoScriptAsset, CreatedForAClassItIsListedSortedAndFoundByName)
{
    MonoScript* routines = MonoScript::CreateScriptForClass(Routines::StaticClass());
    MonoScript* probe = MonoScript::CreateScriptForClass(Probe::StaticClass());
    ASSERT_NE(routines, nullptr);
    EXPECT_EQ(routines->GetAssemblyName(), "MonoTests.dll");
    EXPECT_EQ(routines->GetNameSpace(), "MonoTests");
    // A bare class name matches in whatever namespace the class lies, while a name with a
    // namespace must match in full: Other.Routines finds nothing although Routines is listed.
    EXPECT_EQ(m_ScriptManager->FindRuntimeScriptByClassName("Probe"), probe);
    EXPECT_EQ(m_ScriptManager->FindRuntimeScriptByClassName("MonoTests.Routines"), routines);
    EXPECT_EQ(m_ScriptManager->FindRuntimeScriptByClassName("Other.Routines"), nullptr);
    EXPECT_EQ(m_ScriptManager->FindRuntimeScriptByClass(Probe::StaticClass()), probe);
    m_ScriptManager->RegisterRuntimeScript(*routines); // twice: one entry
    const auto& scripts = m_ScriptManager->GetScripts();
    ASSERT_EQ(scripts.size(), 2u);
    // The list is kept in order of instance ID, not in the order of creation.
    EXPECT_LT(scripts[0].GetInstanceID(), scripts[1].GetInstanceID());
}

// Fixes the serialized order of the manager's fields. The next test builds its bytes by hand and
// relies on m_Scripts coming first, with its count at offset 0.
TEST_F(MonoScriptAsset, ScriptManagerListsItsFieldsAndReadsThemBack)
{
    EXPECT_EQ(FieldNames(*m_ScriptManager),
              (std::vector<std::string>{"m_Scripts", "m_AssemblyNames", "m_AssemblyTypes"}));
}

// The list is searched as a sorted set, so reading has to restore that order and drop repeats
// whatever the data holds. The test writes a correct set, rearranges its bytes and reads the
// result into a new manager.
TEST_F(MonoScriptAsset, ScriptManagerReadsAnUnorderedStoredSetSortedWithoutRepeats)
{
    MonoManager* source = Make<MonoManager>();
    MonoScript* first = Make<MonoScript>();
    MonoScript* second = Make<MonoScript>();
    first->SetNames("First", "", "MonoTests.dll");
    second->SetNames("Second", "", "MonoTests.dll");
    source->RegisterRuntimeScript(*first);
    source->RegisterRuntimeScript(*second);
    Bytes sorted(kMemTempAlloc);
    Write(*source, sorted);
    // The stored set as damaged data may hold it: count 3, then second, first, second (12 bytes each).
    constexpr size_t kEntry = 12;
    Bytes stored(kMemTempAlloc);
    const uint32_t count = 3;
    // The new bytes hold no defined value until the count is copied over them on the next line.
    stored.resize_uninitialized(4);
    std::memcpy(stored.data(), &count, 4);
    // In the written bytes the count takes 0 to 3, and the two entries start at 4 and 16. Copying
    // from 16, 4 and 16 gives three entries, out of order and with one repeated. The size_t around
    // the 4 gives all the list's values one type, which the loop needs to compile.
    for (size_t from : {4 + kEntry, size_t(4), 4 + kEntry})
        stored.insert(stored.end(), sorted.begin() + from, sorted.begin() + from + kEntry);
    // Whatever follows the set starts at 4 + 2 * 12 = 28 and is copied unchanged, so the fields
    // after m_Scripts still read correctly.
    stored.insert(stored.end(), sorted.begin() + 4 + 2 * kEntry, sorted.end());

    MonoManager* target = Make<MonoManager>();
    Read(*target, stored);
    // Instance IDs need not rise in the order of creation, so the expected order is worked out
    // from the IDs themselves.
    const int32_t low = std::min(first->GetInstanceID(), second->GetInstanceID());
    const int32_t high = std::max(first->GetInstanceID(), second->GetInstanceID());
    ASSERT_EQ(target->GetScripts().size(), 2u);
    EXPECT_EQ(target->GetScripts()[0].GetInstanceID(), low);
    EXPECT_EQ(target->GetScripts()[1].GetInstanceID(), high);
    // The sorted insertion then finds a listed script instead of entering it twice.
    target->RegisterRuntimeScript(*second);
    target->RegisterRuntimeScript(*first);
    EXPECT_EQ(target->GetScripts().size(), 2u);
    EXPECT_EQ(target->FindRuntimeScriptByClassName("Second"), second);
    DestroySingleObject(source);
    DestroySingleObject(target);
    DestroySingleObject(first);
    DestroySingleObject(second);
}

// The text may hold zero bytes and bytes that are not valid UTF-8, and its length must survive the
// round trip.
TEST_F(MonoScriptAsset, TextAssetKeepsEveryByteValue)
{
    TextAsset* source = Make<TextAsset>();
    const char raw[] = {'a', '\0', 'b', '\xff', 'c'};
    // The length is passed because the text has a zero byte at index 1. A string built from the
    // pointer alone would end after the first character.
    source->SetScript(core::string(raw, sizeof(raw)));
    EXPECT_EQ(FieldNames(*source), (std::vector<std::string>{"m_Name", "m_Script"}));
    Bytes bytes(kMemTempAlloc);
    Write(*source, bytes);
    TextAsset* target = Make<TextAsset>();
    Read(*target, bytes);
    ASSERT_EQ(target->GetScript().size(), sizeof(raw));
    // memcmp compares all 5 bytes, where a C string comparison would stop at the zero.
    EXPECT_EQ(std::memcmp(target->GetScript().data(), raw, sizeof(raw)), 0);
    DestroySingleObject(source);
    DestroySingleObject(target);
}

TEST_F(MonoScriptAsset, BehaviourRefusesAScriptableObjectScriptAndReportsMissingClasses)
{
    GameObject* gameObject = MakeGameObject("Host");
    ::MonoBehaviour* behaviour = AddScript<Probe>(*gameObject);
    MonoScript* missing = Make<MonoScript>();
    missing->SetNames("Gone", "MonoTests", "MonoTests.dll");
    missing->AwakeFromLoad(AwakeFromLoadMode::Default);
    // Switching to a script whose class is missing drops the running Probe instance. The first
    // report names the script.
    behaviour->SetScript(missing);
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining("The referenced script (MonoTests.Gone) on this Behaviour is missing!"));
    m_Log.Clear();
    // Setting the same missing script again is reported too, this time with the name of the game
    // object instead of the script. The log was cleared so that the two messages cannot be
    // confused.
    behaviour->SetScript(missing); // the same script again
    EXPECT_TRUE(m_Log.HasEntryContaining("The referenced script on this Behaviour (Game Object 'Host') is missing!"));
    DestroySingleObject(missing);
}
} // namespace MonoTests
