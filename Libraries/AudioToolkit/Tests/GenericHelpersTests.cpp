// The plug-in module's generic helpers that the toolkit and the diagnostics take: the value exchange,
// the deferred calls, the records' dictionary conversions and the one persistent component holder.
#include "Libraries/AudioToolkit/Tests/HelperTestScripts.h"
#include "Packages/Veldtype/util/DeferredCall.h"
#include "Packages/Veldtype/util/PersistentComponentHolder.h"
#include "Packages/Veldtype/util/VLD_GenericHelpers.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Light.h"
#include "ScriptAPI/Core/MeshFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AudioToolkitTests
{
using ScriptRuntime::Ref;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::List;

namespace
{
// Runs the call and accepts a managed exception that Is<E>() recognises; one of another type fails
// with the text in what, and so does a call that returns normally. The failures here don't stop
// the test, so several checks can follow one another on the same objects.
template <class E, class F> void ExpectRaises(F call, const char* what)
{
    try
    {
        call();
        ADD_FAILURE() << what << ": nothing raised";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        EXPECT_TRUE(e.Is<E>()) << what;
    }
}

// Leaves onConvert null, so converting such a record runs no hook and has no side effect.
Ref<HelperRecord> Record(const char* name)
{
    Ref<HelperRecord> record = ScriptRuntime::New<HelperRecord>();
    record->name = System::String::FromUtf8(name);
    return record;
}

// Takes the value as the conversions store it, a plain Object, and casts twice: first to the
// dictionary, then its "name" entry to a string. The key must stay the one that
// HelperRecord::ToDictionary writes.
std::string NameIn(const Ref<System::Object>& converted)
{
    auto content = ScriptRuntime::Cast<Dictionary<System::String, System::Object>>(converted);
    return ScriptRuntime::Cast<System::String>(content->get_Item(System::String::FromUtf8("name")))->ToUtf8();
}
} // namespace

class GenericHelpersTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    GenericHelpersTest() : ScriptAPIFixture({"Veldtype.TextMesh.dll", "AudioToolkitTests.dll"}) {}
};

TEST(GenericHelpers, SwapExchangesTwoFloats)
{
    // Both values are exact in binary floating point, so plain equality is enough after the
    // exchange.
    float a = 1.5f;
    float b = -2.0f;
    Veldtype::Swap(a, b);
    EXPECT_EQ(a, -2.0f);
    EXPECT_EQ(b, 1.5f);
}

TEST_F(GenericHelpersTest, ADeferredCallWithoutCallbackDoesNothingAndOneWithPassesItsArgumentsInOrder)
{
    Ref<System::String> first = System::String::FromUtf8("first");
    Ref<System::String> second = System::String::FromUtf8("second");
    using Pair = Veldtype::DeferredCall<System::Object, System::Object>;
    using Flagged = Veldtype::DeferredCall3<System::Object, System::Object, bool>;
    // Nothing is asserted about these two calls: an exception out of Invoke would fail the test by
    // itself.
    ScriptRuntime::New<Pair>(Ref<Pair::Callback>(), first, second)->Invoke();
    ScriptRuntime::New<Flagged>(Ref<Flagged::Callback>(), first, second, true)->Invoke();

    // The callbacks below capture this vector by reference, so it is declared before them and
    // outlives the calls.
    std::vector<std::string> seen;
    auto text = [](const Ref<System::Object>& o) { return ScriptRuntime::Cast<System::String>(o)->ToUtf8(); };
    Ref<Pair> pair = ScriptRuntime::New<Pair>(Pair::Callback::FromLambda([&](Ref<System::Object> x, Ref<System::Object> y) {
                                                  seen.push_back(text(x) + "," + text(y));
                                              }),
                                              first, second);
    // Invoked twice on purpose: the call keeps its callback and arguments after running, so
    // "first,second" has to show up twice in the result.
    pair->Invoke();
    pair->Invoke();
    // Here the arguments go in the other way round, second before first. The expected
    // "second,first,false" therefore follows their position in the constructor call, and the flag
    // comes last.
    Ref<Flagged> flagged = ScriptRuntime::New<Flagged>(
        Flagged::Callback::FromLambda([&](Ref<System::Object> x, Ref<System::Object> y, bool flag) {
            seen.push_back(text(x) + "," + text(y) + (flag ? ",true" : ",false"));
        }),
        second, first, false);
    flagged->Invoke();
    EXPECT_EQ(seen, (std::vector<std::string>{"first,second", "first,second", "second,first,false"}));
}

TEST_F(GenericHelpersTest, DictionaryConversionsMakeNewCollectionsInOrderAndRefuseAChangeMeanwhile)
{
    // An empty source still gives a collection of its own: not null, no entries, and a different
    // object from the one passed in.
    auto emptyMap = ScriptRuntime::New<Dictionary<System::String, HelperRecord>>();
    auto converted = Veldtype::ToDictionaryMap(emptyMap);
    ASSERT_FALSE(converted.IsNull());
    EXPECT_EQ(converted->Count(), 0);
    // Compares object identity, since two empty dictionaries could not be told apart by their
    // contents.
    EXPECT_NE(converted.GetObject(), static_cast<System::Object*>(emptyMap.Get()));

    auto map = ScriptRuntime::New<Dictionary<System::String, HelperRecord>>();
    map->Add(System::String::FromUtf8("k1"), Record("one"));
    map->Add(System::String::FromUtf8("k2"), Record("two"));
    auto mapped = Veldtype::ToDictionaryMap(map);
    ASSERT_EQ(mapped->Count(), 2);
    EXPECT_EQ(NameIn(mapped->get_Item(System::String::FromUtf8("k2"))), "two");

    auto list = ScriptRuntime::New<List<HelperRecord>>();
    // The names are deliberately not in alphabetical order: "cab" can come out only if the list's
    // own order is kept, while a sorted result would read "abc".
    for (const char* name : {"c", "a", "b"})
        list->Add(Record(name));
    auto listed = Veldtype::ToDictionaryList(list);
    ASSERT_EQ(listed->Count(), 3);
    EXPECT_EQ(NameIn((*listed)[0]) + NameIn((*listed)[1]) + NameIn((*listed)[2]), "cab");

    // This record's hook adds to the list while the list is being converted. It sits at index 0,
    // so other elements are still to come when the change happens, and the conversion has to raise
    // instead of going on over the altered list.
    const Ref<HelperRecord> grower = Record("grows");
    grower->onConvert = System::Action<>::FromLambda([&] { list->Add(Record("late")); });
    list->Set(0, grower);
    ExpectRaises<System::InvalidOperationException>([&] { Veldtype::ToDictionaryList(list); }, "list changed");
    // The same record gets a new hook before it goes into the map; with the old one it would grow
    // the list again and leave the map unchanged. The key k9 is not in the map yet, so set_Item
    // adds an entry, whereas the set_Item for k1 below replaces a value before the conversion
    // starts.
    grower->onConvert = System::Action<>::FromLambda([&] { map->set_Item(System::String::FromUtf8("k9"), Record("late")); });
    map->set_Item(System::String::FromUtf8("k1"), grower);
    ExpectRaises<System::InvalidOperationException>([&] { Veldtype::ToDictionaryMap(map); }, "map changed");

    // A null list and a null element both end in a null reference error: the first is not treated
    // as an empty list, and the second is neither skipped nor carried over as null.
    ExpectRaises<System::NullReferenceException>([] { Veldtype::ToDictionaryList(Ref<List<HelperRecord>>()); }, "no list");
    auto holed = ScriptRuntime::New<List<HelperRecord>>();
    holed->Add(Ref<HelperRecord>());
    ExpectRaises<System::NullReferenceException>([&] { Veldtype::ToDictionaryList(holed); }, "no element");
}

TEST_F(GenericHelpersTest, AFailedCheckRaisesTheUtilitiesErrorOverAnInvalidOperationWithItsMessage)
{
    // Stands outside the try block, so an exception for a true condition would escape and fail the
    // test.
    Veldtype::UtilitiesException::Require(true, "never raised");
    try
    {
        Veldtype::UtilitiesException::Require(false, Veldtype::PersistentComponentHolder::kOtherTypeHeld);
        ADD_FAILURE() << "a false condition raises";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        // The error comes in two layers: the outer exception is the utilities' own type, and the
        // message is looked for on its inner exception, an InvalidOperationException. These two
        // assertions stop the test before a missing cause is used.
        ASSERT_TRUE(e.Is<Veldtype::UtilitiesException>());
        const Ref<System::Exception> cause = e.Get()->GetInnerException();
        ASSERT_FALSE(cause.IsNull());
        EXPECT_TRUE(ScriptRuntime::IsInstanceOfClass(cause.Get(), ScriptRuntime::ClassOf<System::InvalidOperationException>()));
        EXPECT_EQ(cause->GetMessage()->ToUtf8(), Veldtype::PersistentComponentHolder::kOtherTypeHeld);
    }
}

// One test, as the holder is process-wide and quitting never ends: its steps run in order.
TEST_F(GenericHelpersTest, TheHolderKeepsOneComponentRemakesItAfterDestructionAndHandsOutNoneWhenQuitting)
{
    using Holder = Veldtype::PersistentComponentHolder;
    // The first request makes the component along with a game object to carry it; the second must
    // return that very component, so the checks compare pointers.
    const Ref<QuarnEngine::MeshFilter> first = Holder::GetOrCreate<QuarnEngine::MeshFilter>();
    ASSERT_FALSE(first.IsNull());
    const Ref<QuarnEngine::MeshFilter> again = Holder::GetOrCreate<QuarnEngine::MeshFilter>();
    EXPECT_EQ(again.Get(), first.Get());
    const Ref<QuarnEngine::GameObject> host = first->get_gameObject();
    EXPECT_EQ(again->get_gameObject().Get(), host.Get());
    // The object is named after the component's full type name, namespace included, followed by
    // the holder's suffix.
    EXPECT_EQ(host->get_name()->ToUtf8(), std::string("QuarnEngine.MeshFilter") + Holder::kNameSuffix);

    // The holder has one slot for all component types. While the mesh filter lives, asking for a
    // light raises instead of replacing it or making a second object.
    ExpectRaises<System::InvalidCastException>([] { Holder::GetOrCreate<QuarnEngine::Light>(); },
                                               "another type while one lives");

    // Destroys the host at once, taking the component with it, so the next request already finds
    // the held one dead. The old references are kept, which lets the checks below show that both
    // the component and its object are new.
    QuarnEngine::Object::DestroyImmediate(host);
    const Ref<QuarnEngine::MeshFilter> second = Holder::GetOrCreate<QuarnEngine::MeshFilter>();
    ASSERT_FALSE(second.IsNull());
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_NE(second->get_gameObject().Get(), host.Get());

    QuarnEngine::Object::DestroyImmediate(second->get_gameObject());
    // The slot is tied to a type only as long as its component lives: the request refused above
    // succeeds now that the mesh filter is gone.
    const Ref<QuarnEngine::Light> light = Holder::GetOrCreate<QuarnEngine::Light>();
    ASSERT_FALSE(light.IsNull()) << "the other type, once the held one died";

    QuarnEngine::Application::quitting->Invoke(); // the player's quit: its handlers run MarkQuitting
    EXPECT_TRUE(Holder::GetOrCreate<QuarnEngine::Light>().IsNull()) << "none while quitting, though one lives";
    // Before quitting, a request after a destruction made a new component, as with second above.
    // Now the same sequence has to give null, which shows that creation is stopped too and not
    // just the handing out.
    QuarnEngine::Object::DestroyImmediate(light->get_gameObject());
    EXPECT_TRUE(Holder::GetOrCreate<QuarnEngine::MeshFilter>().IsNull()) << "and nothing made again";
}
} // namespace AudioToolkitTests
