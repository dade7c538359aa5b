/*
 * Turns script objects into JSON and checks the text, what writing did to the source object, and
 * whether reading the text back gives an equal object. The reading and writing tables must be
 * registered before a class's command lists are built, since SerializationCache keeps those lists
 * per class. The JSONWriteScriptFields fixture registers both tables for each test, whereas the
 * JSONWriteModule tests start without them and let the module add and remove them. Tests that
 * change the tables midway clear the cache so that lists are built anew.
 */
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/JSONSerialize/Public/JSONReadCommands.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/JSONSerialize/Public/JSONWriteCommands.h"
#include "Modules/JSONSerialize/Tests/JSONTestScriptSetUp.h"
#include "Runtime/MonoSerialization/ManagedReferenceRegistry.h"
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>
#include <string>

namespace JSONWriteScriptFieldTestsDetail
{
using namespace DirectMemoryTests;
using JSONReadTests::JSONHolder;
using JSONReadTests::JSONWriteHolder;

// The direct-memory environment with both JSON tables registered, as the module does.
class JSONWriteScriptFields : public DirectMemoryFixture
{
protected:
    // Runs before each test, yet the script classes are registered just once, because
    // EnsureJSONTestScripts does its work in the initialiser of a static local.
    void SetUp() override
    {
        JSONReadTests::EnsureJSONTestScripts();
        DirectMemoryFixture::SetUp();
        RegisterJSONReadTraits();
        RegisterJSONWriteTraits();
    }
    // Undoes SetUp in reverse, so the tables go while the environment under them still stands.
    void TearDown() override
    {
        UnregisterJSONWriteTraits();
        UnregisterJSONReadTraits();
        DirectMemoryFixture::TearDown();
    }
    static std::string Write(System::Object* object, InstructionFlags flags = 0)
    {
        // The result is copied into a std::string within this expression, before the returned
        // temporary ends. The last argument selects the compact form that the expected texts are
        // written in.
        return WriteScriptObjectToJSON(object, flags, false).c_str();
    }
    static bool Has(const std::string& json, const char* part) { return json.find(part) != std::string::npos; }
};

// A macro so that a failure names the line of the test, with the whole text beside the missing
// part. It calls the fixture's Has and therefore works only inside its tests.
#define EXPECT_HAS(json, part) EXPECT_TRUE(Has(json, part)) << (part) << "\nin " << (json)

TEST_F(JSONWriteScriptFields, WritesScalarsValuesAndNullsAsTheirEngineValues)
{
    // Fields not set below keep their defaults, and the references among them stay null, which the
    // second half of the checks relies on.
    Holder* holder = Make<Holder>();
    holder->m_Char = u'A';
    holder->m_Bool = true;
    holder->m_Float = 0.1f;
    holder->m_Long = -1;
    holder->m_Mood = Mood::Angry;
    holder->m_Mask.m_Mask = 5;
    const std::string json = Write(holder);
    EXPECT_HAS(json, R"("m_Char":65)");
    EXPECT_HAS(json, R"("m_Bool":true)");
    // The float is widened to double before printing, which shows the digits that 0.1f really
    // holds.
    EXPECT_HAS(json, R"("m_Float":0.10000000149011612)");
    EXPECT_HAS(json, R"("m_Long":-1)");
    // The text uses the engine's member name, m_Bits, and adds a version. That version matters
    // when reading: unversioned bits may be changed, as the reading tests show for 32.
    EXPECT_HAS(json, R"("m_Mask":{"serializedVersion":"2","m_Bits":5})");
    EXPECT_HAS(json, R"("m_Area":{"serializedVersion":"2","x":0.0)");
    // From here on null references are written as empty values: text as "", lists as [], an object
    // reference as zero ids, a nested class with its default members.
    EXPECT_HAS(json, R"("m_Text":"")");
    EXPECT_HAS(json, R"("m_Numbers":[])");
    EXPECT_HAS(json, R"("m_Path":[])");
    EXPECT_HAS(json, R"("m_Target":{"m_FileID":0,"m_PathID":0})");
    EXPECT_HAS(json, R"("m_Curve":{"serializedVersion":"2","m_Curve":[])");
    EXPECT_HAS(json, R"("m_Padding":{"m_Left":0,"m_Right":0,"m_Top":0,"m_Bottom":0})");
    EXPECT_HAS(json, R"("m_Inner":{"m_Value":0,"m_Label":""})");
    // The defaults exist in the text alone; writing must not store them in the object's own
    // fields.
    EXPECT_TRUE(holder->m_Numbers.IsNull());
    EXPECT_TRUE(holder->m_Path.IsNull()) << "a null list stays null";
    EXPECT_TRUE(holder->m_Inner.IsNull()) << "a null nested class stays null";
    EXPECT_TRUE(holder->m_Curve.IsNull());
}

TEST_F(JSONWriteScriptFields, WritesListsByCountAndArraysOfTogglesBytesAndFixedBuffers)
{
    JSONHolder* lists = Make<JSONHolder>();
    lists->m_List = ScriptRuntime::New<List<int32_t>>();
    // Room for 8 with 3 items leaves unused slots behind the list. Writing by capacity would print
    // extra zeros after [1,2,3].
    lists->m_List->EnsureCapacity(8);
    for (int32_t i = 1; i <= 3; ++i)
        lists->m_List->Add(i);
    // Guards the set-up: if capacity equalled the count, the next check could not tell the two
    // apart.
    ASSERT_EQ(lists->m_List->Capacity(), 8);
    EXPECT_HAS(Write(lists), R"("m_List":[1,2,3])");

    JSONWriteHolder* holder = Make<JSONWriteHolder>();
    holder->m_Flags = Array<bool>::New(2);
    (*holder->m_Flags)[0] = true;
    holder->m_Bytes = Array<uint8_t>::New(2);
    (*holder->m_Bytes)[1] = 200;
    holder->m_Toggles.m_Values.FixedElementField = true;
    // FixedElementField is the first of the four values and m_More holds the other three, so index
    // 2 here is the last one printed.
    holder->m_Toggles.m_Values.m_More[2] = true;
    const std::string json = Write(holder);
    EXPECT_HAS(json, R"("m_Flags":[true,false])");
    EXPECT_HAS(json, R"("m_Bytes":[0,200])");
    EXPECT_HAS(json, R"("m_Toggles":{"m_Values":[true,false,false,true],"m_After":0})");

    // The same buffer layout with numbers in place of Booleans, to show that the element type
    // decides how each value is printed.
    Buffered* buffered = Make<Buffered>();
    buffered->m_Buffered.m_Values.FixedElementField = 1;
    buffered->m_Buffered.m_Values.m_More[2] = 4;
    EXPECT_HAS(Write(buffered), R"("m_Values":[1,0,0,4])");
}

TEST_F(JSONWriteScriptFields, FillsANullClassElementOfAnArrayWithTheInstanceItWrites)
{
    Holder* holder = Make<Holder>();
    // Only element 0 gets an instance; element 1 stays null up to the write.
    holder->m_Inners = Array<Inner>::New(2);
    (*holder->m_Inners)[0] = ScriptRuntime::New<Inner>();
    (*holder->m_Inners)[0]->m_Value = 3;
    const std::string json = Write(holder);
    EXPECT_HAS(json, R"("m_Inners":[{"m_Value":3,"m_Label":""},{"m_Value":0,"m_Label":""}])");
    // Differs from a null nested field, which stays null after writing. Code that writes an object
    // must expect its arrays of classes to be filled in.
    EXPECT_FALSE((*holder->m_Inners)[1].IsNull()) << "the null element now holds the written instance";
}

TEST_F(JSONWriteScriptFields, GivesOneObjectOneManagedReferenceIdAndANewObjectTheNext)
{
    Ref<Inner> shared = ScriptRuntime::New<Inner>();
    Ref<Inner> other = ScriptRuntime::New<Inner>();
    Holder* first = Make<Holder>();
    first->m_SharedA = shared;
    first->m_SharedB = shared;
    Holder* second = Make<Holder>();
    second->m_SharedA = other;
    second->m_SharedB = shared;

    // Driven by hand and not through Write, because one registry has to span both objects for the
    // ids to carry over.
    JSONWrite writer;
    ManagedReferenceRegistry registry;
    writer.SetManagedReferenceRegistry(&registry);
    writer.BeginNode("first");
    RunJSONWriteCommands(writer, first);
    writer.EndNode();
    writer.BeginNode("second");
    RunJSONWriteCommands(writer, second);
    writer.EndNode();
    // The registry is declared after the writer and so is destroyed first; this takes the pointer
    // back before that happens.
    writer.SetManagedReferenceRegistry(nullptr);
    core::string text;
    writer.OutputToString(text, false);
    const std::string json = text.c_str();
    // Ids follow the order of first meeting. The first holder meets shared twice and gives it 0;
    // the second meets other, which gets 1, and then finds shared again under 0.
    EXPECT_HAS(json, R"("m_SharedA":{"id":0},"m_SharedB":{"id":0})");
    EXPECT_HAS(json, R"("m_SharedA":{"id":1},"m_SharedB":{"id":0})");
    EXPECT_EQ(registry.GetObjectCount(), 2);
}

TEST_F(JSONWriteScriptFields, CallsBeforeSerializeOnceBeforeTheFirstFieldUnlessCallbacksAreOff)
{
    JSONWriteHolder* holder = Make<JSONWriteHolder>();
    // The hook sets m_Value to ten times its call count, so a 10 in the first field proves that it
    // ran once and before that field was written.
    EXPECT_HAS(Write(holder), R"({"m_Value":10,)");
    EXPECT_EQ(holder->m_BeforeCount, 1);
    // Still 10: had the hook run again, the text would show 20.
    EXPECT_HAS(Write(holder, kTransferNoScriptCallbacks), R"({"m_Value":10,)");
    EXPECT_EQ(holder->m_BeforeCount, 1);
    EXPECT_EQ(holder->m_AfterCount, 0) << "the writer never calls after-deserialize";
}

// A pseudo-random value of every slot the holders have, from one seed.
void Randomize(Holder& h, JSONHolder& j, JSONWriteHolder& w, uint32_t seed)
{
    // The standard fixes the sequence of this generator for a given seed, so a failing seed can be
    // run again.
    std::mt19937 random(seed);
    // Gives a value from -range to range: for 9, a remainder of 0 to 18 less 9. The arithmetic is
    // 64-bit because 2 * (1 << 30) + 1 does not fit in an int32_t.
    auto number = [&](int32_t range)
    { return static_cast<int32_t>(static_cast<int64_t>(random() % (2 * static_cast<uint64_t>(range) + 1)) - range); };
    // Eighths between -125 and 125 are exact in binary, so no rounding blurs the comparison of
    // texts.
    auto real = [&] { return static_cast<float>(number(1000)) / 8.0f; };
    h.m_Int = number(1 << 30);
    h.m_Bool = (random() & 1) != 0;
    h.m_Float = real();
    h.m_Short = static_cast<int16_t>(number(30000));
    h.m_Long = static_cast<int64_t>(random()) << 31 | random();
    // Stays below 0xD800, where the surrogates begin, so no half of a pair turns up alone.
    h.m_Char = static_cast<char16_t>(random() % 0xD000);
    h.m_Byte = static_cast<uint8_t>(random());
    h.m_SByte = static_cast<int8_t>(number(127));
    h.m_UShort = static_cast<uint16_t>(random());
    h.m_UInt = static_cast<uint32_t>(random());
    // Uses all 64 bits, more than a double can hold exactly, so a detour through floating point
    // would be noticed.
    h.m_ULong = static_cast<uint64_t>(random()) << 32 | random();
    h.m_Double = static_cast<double>(random()) / 3.0;
    // The two escaped bytes are one character in UTF-8, which takes the text beyond ASCII.
    h.m_Text = System::String::FromUtf8("t\xC3\xA9xt " + std::to_string(random()));
    h.m_Mood = (random() & 1) != 0 ? Mood::Angry : Mood::Calm;
    h.m_Vector2 = {real(), real()};
    h.m_Position = {real(), real(), real()};
    h.m_Cell = {number(100), number(100), number(100)};
    h.m_Rotation = {real(), real(), real(), real()};
    h.m_Color = {real(), real(), real(), real()};
    h.m_Tint = {static_cast<uint8_t>(random()), 2, 3, static_cast<uint8_t>(random())};
    h.m_Area = {real(), real(), real(), real()};
    h.m_Bounds.m_Center = {real(), real(), real()};
    h.m_Bounds.m_Extents = {real(), real(), real()};
    h.m_Matrix.m00 = real();
    h.m_Matrix.m01 = real();
    h.m_Matrix.m30 = real();
    h.m_Mask.m_Mask = static_cast<int32_t>(random());
    // Lengths run from 0 to 3, so an empty array can occur as well.
    h.m_Numbers = Array<int32_t>::New(static_cast<int32_t>(random() % 4));
    for (int32_t i = 0; i < h.m_Numbers->Length(); ++i)
        (*h.m_Numbers)[i] = number(1000);
    h.m_Path = ScriptRuntime::New<List<QuarnEngine::Vector3>>();
    h.m_Path->Add({real(), real(), real()});
    // Element 0 is left unset, which puts a missing string beside a real one.
    h.m_Names = Array<System::String>::New(2);
    (*h.m_Names)[1] = System::String::FromUtf8("second");
    h.m_Point.m_X = number(50);
    h.m_Point.m_Y = real();
    h.m_Inner = ScriptRuntime::New<Inner>();
    h.m_Inner->m_Value = number(50);
    h.m_Inners = Array<Inner>::New(1);
    (*h.m_Inners)[0] = ScriptRuntime::New<Inner>();
    (*h.m_Inners)[0]->m_Label = System::String::FromUtf8("nested");
    h.m_Padding = ScriptRuntime::New<QuarnEngine::RectOffset>();
    h.m_Curve = ScriptRuntime::New<QuarnEngine::AnimationCurve>();
    h.m_SharedA = ScriptRuntime::New<Inner>();
    // Both references share one object, so that the round trip can check identity and not just
    // equal contents.
    h.m_SharedB = h.m_SharedA;

    j.m_Small = (random() & 1) != 0 ? JSONReadTests::SmallMood::Angry : JSONReadTests::SmallMood::Calm;
    j.m_List = ScriptRuntime::New<List<int32_t>>();
    j.m_List->Add(number(9));
    j.m_Vector4 = {real(), real(), real(), real()};
    j.m_Cell2 = {number(9), number(9)};
    j.m_Box = {number(9), number(9), number(9), number(9)};
    j.m_Volume.m_Position = {number(9), number(9), number(9)};
    j.m_Property.id = number(1000);
    j.m_Gradient = ScriptRuntime::New<QuarnEngine::Gradient>();

    w.m_Flags = Array<bool>::New(3);
    (*w.m_Flags)[static_cast<int32_t>(random() % 3)] = true;
    w.m_Bytes = Array<uint8_t>::New(1);
    (*w.m_Bytes)[0] = static_cast<uint8_t>(random());
    w.m_Toggles.m_Values.m_More[random() % 3] = true;
    w.m_Toggles.m_After = number(9);
    w.m_Light.shg4 = real();
    // The inverted 32-bit draw has its upper 32 bits all set, so this value lies above the signed
    // 64-bit range.
    w.m_Wide = Array<uint64_t>::New(1);
    (*w.m_Wide)[0] = ~static_cast<uint64_t>(random());
    w.m_Words = ScriptRuntime::New<List<System::String>>();
    w.m_Words->Add(System::String::FromUtf8("word"));
}

TEST_F(JSONWriteScriptFields, ReadsBackWhatItWroteForRandomObjectsOfEverySlot)
{
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        Holder* holder = Make<Holder>();
        JSONHolder* json = Make<JSONHolder>();
        JSONWriteHolder* write = Make<JSONWriteHolder>();
        Randomize(*holder, *json, *write, seed);
        System::Object* const sources[] = {holder, json, write};
        // New objects of the same three classes in the same order, so index i pairs each source
        // with its copy.
        System::Object* const copies[] = {Make<Holder>(), Make<JSONHolder>(), Make<JSONWriteHolder>()};
        for (size_t i = 0; i < 3; ++i)
        {
            // Callbacks are off because the before-serialize hook of JSONWriteHolder would replace
            // the random m_Value, and its growing count would make the second write of the source
            // differ from the first.
            const std::string text = Write(sources[i], kTransferNoScriptCallbacks);
            ReadScriptObjectFromJSON(text.c_str(), copies[i], kTransferNoScriptCallbacks);
            // Comparing texts covers each written field at once, including those that have no
            // check of their own below.
            EXPECT_EQ(Write(copies[i], kTransferNoScriptCallbacks), text) << "seed " << seed << ", object " << i;
            EXPECT_EQ(Write(sources[i], kTransferNoScriptCallbacks), text) << "the same text on every run";
        }
        const Holder& copy = *static_cast<Holder*>(copies[0]);
        // Checked on the objects too: a value already damaged by the first write would give equal
        // texts on both sides.
        EXPECT_EQ(copy.m_ULong, holder->m_ULong);
        EXPECT_EQ(copy.m_Long, holder->m_Long);
        EXPECT_EQ(copy.m_Text->ToUtf8(), holder->m_Text->ToUtf8());
        EXPECT_EQ(copy.m_SharedA.Get(), copy.m_SharedB.Get()) << "one object behind both references again";
    }
}

TEST_F(JSONWriteScriptFields, PrintsTheSameTextWhateverTheNumberOfWritingThreads)
{
    Holder* holder = Make<Holder>();
    JSONHolder* json = Make<JSONHolder>();
    JSONWriteHolder* write = Make<JSONWriteHolder>();
    Randomize(*holder, *json, *write, 99);
    // Written on this thread before any other starts, as the reference for all the thread counts.
    const std::string expected = Write(holder);
    for (int threadCount : {1, 2, 4})
    {
        // Sized in advance, so each thread fills its own element without a lock and nothing is
        // moved under it.
        std::vector<std::string> texts(static_cast<size_t>(threadCount));
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
        {
            // The index is captured by value since the loop changes it; the rest can be captured
            // by reference because the threads are joined before any of it goes out of scope.
            threads.emplace_back(
                [&, t]
                {
                    // Attaches the thread to the scripting domain for as long as it handles script
                    // objects.
                    ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
                    texts[static_cast<size_t>(t)] = Write(holder);
                    // Runs while the thread is still attached, as the scope above ends only after
                    // it.
                    ScriptRuntime::DrainDeferredReleases();
                });
        }
        // The texts may be read only once their writers have finished.
        for (std::thread& thread : threads)
            thread.join();
        for (const std::string& text : texts)
            EXPECT_EQ(text, expected) << threadCount << " threads";
    }
}

// Supplies the style class; while it is set as the provider, GUIStyle fields get a shape of their
// own.
struct TestIMGUI : IIMGUIStyleProvider
{
    ScriptingClassPtr GetGUIStyleClass() override { return GUIStyle::StaticClass(); }
};

TEST_F(JSONWriteScriptFields, WritesAStyleInItsShapeWithAGUIAndAsANestedObjectWithout)
{
    Styled* styled = Make<Styled>();
    const std::string plain = Write(styled);
    // Without a GUI the style is a script class like any other: this one is not serializable.
    EXPECT_EQ(plain, R"({"m_After":0})");

    TestIMGUI gui;
    // The order counts: the provider must be in place when the built-in traits are rebuilt, the
    // JSON tables are registered again on top of them, and clearing the cache drops the lists of
    // Styled that the first write built without a style.
    SetIMGUIStyleProvider(&gui);
    BuildBuiltinTransferScriptingTraits();
    RegisterJSONReadTraits();
    RegisterJSONWriteTraits();
    SerializationCache::Clear();
    styled->m_Style = ScriptRuntime::New<GUIStyle>();
    styled->m_Style->GetNative()->m_Name = "title";
    styled->m_Style->GetNative()->m_FontSize = 14;
    const std::string text = Write(styled);
    EXPECT_HAS(text, R"("m_Style":{"m_Name":"title","m_Normal":{"m_Background":{"instanceID":0})");
    // Left out of the plain text above, the null style list now appears as an empty one.
    EXPECT_HAS(text, R"("m_Styles":[])");
    Styled* copy = Make<Styled>();
    ReadScriptObjectFromJSON(text.c_str(), copy, 0);
    ASSERT_FALSE(copy->m_Style.IsNull());
    EXPECT_EQ(copy->m_Style->GetNative()->m_FontSize, 14);
    // The copy's full text must match, which covers the style members not checked one by one.
    EXPECT_EQ(Write(copy), text);

    // The provider is a local object, so the global pointer to it is cleared before it goes.
    // Rebuilding the traits and clearing the cache keeps the style shape out of later tests.
    SetIMGUIStyleProvider(nullptr);
    BuildBuiltinTransferScriptingTraits();
    SerializationCache::Clear();
}
} // namespace JSONWriteScriptFieldTestsDetail

namespace JSONWriteScriptFieldTestsDetail
{
using JSONWriteModule = DirectMemoryFixture;

TEST_F(JSONWriteModule, RegistersTheWritingTableBesideTheReadingOneAndRemovesBoth)
{
    // The counts and indices used here hold only if no earlier test left a module registered.
    ASSERT_EQ(GetRegisteredModuleCount(), 0u);
    RegisterModule_JSONSerialize();
    InitializeModules();
    // Registering the module only lists it; its tables appear once InitializeModules has run.
    EXPECT_NE(GetTransferScriptingTraits(kTransferKindJSONWrite), nullptr);
    const SerializationCache::CacheEntry* entry = SerializationCache::GetOrCreateEntry(Holder::StaticClass());
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->FindCommands({kTransferKindJSONRead, 0}), nullptr);
    EXPECT_NE(entry->FindCommands({kTransferKindJSONWrite, 0}), nullptr);
    CleanupModules();
    EXPECT_EQ(GetTransferScriptingTraits(kTransferKindJSONWrite), nullptr);
    // Without a table the writer still returns a valid, empty object and does not fail.
    EXPECT_STREQ(WriteScriptObjectToJSON(Make<Holder>(), 0, false).c_str(), "{}") << "no table: nothing written";
}
} // namespace JSONWriteScriptFieldTestsDetail

namespace JSONWriteScriptFieldTestsDetail
{
// The kinds of a class's lists, in the order its cache entry holds them.
std::vector<int32_t> KindsOf(const SerializationCache::CacheEntry& entry)
{
    // Reads no further than usedSlots, the part of the key array that is filled.
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < entry.usedSlots; ++i)
        kinds.push_back(static_cast<int32_t>(entry.keys[i].kind));
    return kinds;
}

TEST_F(JSONWriteModule, AddsTheReadingThenTheWritingListAfterTheFixedKindsOnceAndNoneAfterItsCleanUp)
{
    ASSERT_EQ(GetRegisteredModuleCount(), 0u);
    RegisterModule_JSONSerialize();
    const ModuleDescription* module = GetRegisteredModule(0);
    ASSERT_NE(module, nullptr);
    module->cleanup(); // before any initialise: nothing to undo
    EXPECT_FALSE(IsModuleLoaded_JSONSerialize());
    // Builds an entry while the module is not initialised, to show that a class has no JSON lists
    // by default.
    SerializationCache::Clear();
    ASSERT_NE(SerializationCache::GetOrCreateEntry(Holder::StaticClass()), nullptr);
    EXPECT_EQ(SerializationCache::GetOrCreateEntry(Holder::StaticClass())->FindCommands({kTransferKindJSONRead, 0}), nullptr);
    InitializeModules();
    module->initialize(); // the module's own second start
    // The entry built above has no JSON lists and would be returned again if it stayed in the
    // cache.
    SerializationCache::Clear();
    const SerializationCache::CacheEntry* entry = SerializationCache::GetOrCreateEntry(Holder::StaticClass());
    ASSERT_NE(entry, nullptr);
    const std::vector<int32_t> kinds = KindsOf(*entry);
    // Stops the test here if there are fewer than two kinds, since end() - 2 below would then
    // point before the start.
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(std::vector<int32_t>(kinds.end() - 2, kinds.end()),
              (std::vector<int32_t>{kTransferKindJSONRead, kTransferKindJSONWrite}));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kTransferKindJSONRead), 1) << "a second initialise adds nothing";
    CleanupModules();
    // The entry from the initialised state still has both lists, so the check needs one built
    // after the clean-up.
    SerializationCache::Clear();
    const SerializationCache::CacheEntry* after = SerializationCache::GetOrCreateEntry(Holder::StaticClass());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->FindCommands({kTransferKindJSONRead, 0}), nullptr);
    EXPECT_EQ(after->FindCommands({kTransferKindJSONWrite, 0}), nullptr);
    // Leaves no entry behind for the next test to pick up.
    SerializationCache::Clear();
}
} // namespace JSONWriteScriptFieldTestsDetail
