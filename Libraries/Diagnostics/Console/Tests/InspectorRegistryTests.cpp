// The inspector's discovery: which members of which components are found (markers, inheritance, statics,
// overrides, inactive objects, draw-method signatures), how the registry keeps, rebuilds and ignores
// objects found by tag, and how a draw method is called to draw and to measure.
#include "Libraries/Diagnostics/Console/InspectorRegistry.h"
#include "Libraries/Diagnostics/Console/Tests/DebugBlockTestScripts.h"
#include "Libraries/Diagnostics/Console/Tests/InspectorTestScripts.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace DiagnosticsTests
{
using OstrevanDiagnostics::InspectedComponent;
using OstrevanDiagnostics::InspectedObject;
using OstrevanDiagnostics::InspectorRegistry;
using QuarnEngine::GameObject;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

namespace
{
// The object's tag is set by number while the registry is given names, so this must be the number
// of "GameController" in the reset tag manager.
constexpr uint16_t kGameControllerTag = 7; // a built-in tag
constexpr uint16_t kPlayerTag = 6;

// Keeps the order of the input, since the tests compare whole vectors and so check the order of
// discovery as well as the names.
std::vector<std::string> Names(const std::vector<Ref<System::Reflection::MemberInfo>>& members)
{
    std::vector<std::string> names;
    for (const Ref<System::Reflection::MemberInfo>& member : members)
        names.push_back(member->get_Name()->ToUtf8());
    return names;
}

// The member names of each list of a component record, in list order.
struct Listed
{
    std::vector<std::string> fields, properties, methods, drawMethods;
};

// Flattens a record to names. Fields and properties keep their reflection object in member,
// methods and draw methods in method, hence the four loops.
Listed ListedOf(const Ref<InspectedComponent>& record)
{
    std::vector<Ref<System::Reflection::MemberInfo>> fields, properties, methods, drawMethods;
    for (int32_t i = 0; i < record->fields->Count(); ++i)
        fields.push_back((*record->fields)[i]->member);
    for (int32_t i = 0; i < record->properties->Count(); ++i)
        properties.push_back((*record->properties)[i]->member);
    for (int32_t i = 0; i < record->methods->Count(); ++i)
        methods.push_back((*record->methods)[i]->method);
    for (int32_t i = 0; i < record->drawMethods->Count(); ++i)
        drawMethods.push_back((*record->drawMethods)[i]->method);
    // The order must match the declaration in Listed: the four vectors have the same type, so a
    // swap would still compile.
    return Listed{Names(fields), Names(properties), Names(methods), Names(drawMethods)};
}

// Gives a test a tag manager with the built-in tags and a list of the game objects it made. Make
// adds to that list and TearDown empties it, so a test need not destroy its own objects.
class InspectorTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    InspectorTest()
        : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "Ostrevan.Diagnostics.dll", "DiagnosticsTests.dll"})
    {
    }

    // Runs once, before the first test's fixture is constructed, so the script classes are asked
    // for ahead of the constructor that names their assembly.
    static void SetUpTestSuite()
    {
        EnsureDiagnosticsTestScripts();
    }

    // The base class is set up first and torn down last, so the tag manager is made and destroyed
    // inside its lifetime.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Tags = Object::Produce<TagManager>(); // the built-in tags
        m_Tags->Reset();
        SetManagerInContext(kTagManagerSlot, m_Tags);
    }

    // Goes backwards through the set-up: the objects go while the tag manager is still in its
    // slot, and the slot is cleared before the manager is destroyed, so the context does not keep
    // a pointer to a dead manager.
    void TearDown() override
    {
        // A test may have destroyed an object itself, as the one for missing arguments does, so
        // the list can hold objects that are already gone.
        for (Ref<GameObject>& go : m_Objects)
            if (go)
                QuarnEngine::Object::DestroyImmediate(go);
        m_Objects.clear();
        SetManagerInContext(kTagManagerSlot, nullptr);
        DestroySingleObject(m_Tags);
        ScriptAPIFixture::TearDown();
    }

    // A game object made by script code with that tag (0: untagged), active unless asked.
    Ref<GameObject> Make(const char* name, uint16_t tag = 0, bool active = true)
    {
        Ref<GameObject> go = New<GameObject>(System::String::FromUtf8(name));
        // Recorded before anything else is done to it, so that TearDown reaches the object even if
        // a later step fails.
        m_Objects.push_back(go);
        go->SetActive(false); // the tag lists follow activation
        // The tag is set on the native object behind the script wrapper while the object is
        // inactive; the activation below then files it under the new tag.
        if (tag != 0)
            static_cast<::GameObject*>(go->GetCachedPtr())->SetTag(tag);
        go->SetActive(active);
        return go;
    }

    // Passes the names on in order, duplicates and undefined names included. An undefined name
    // does not raise here but at GetAll, which the last check of
    // MissingArgumentsAndUndefinedTagsRaise relies on.
    static Ref<InspectorRegistry> RegistryOf(std::vector<const char*> tagNames)
    {
        Ref<List<System::String>> tags = New<List<System::String>>();
        for (const char* tag : tagNames)
            tags->Add(System::String::FromUtf8(tag));
        return New<InspectorRegistry>(tags);
    }

    // Looks the object up without updating the registry. The result is null when there is no
    // entry, so callers test IsNull before reading it.
    static Ref<InspectorRegistry::Entry> EntryOf(const Ref<InspectorRegistry>& registry, const Ref<GameObject>& go)
    {
        Ref<InspectorRegistry::Entry> entry;
        registry->entries->TryGetValue(go, ScriptRuntime::Out(entry));
        return entry;
    }

    std::vector<Ref<GameObject>> m_Objects;
    TagManager* m_Tags = nullptr;
};
} // namespace

// Builds a record for one component per row and compares its four lists, order included. Probe's
// DrawCounted, DrawFlagged and DrawHeight carry the draw marker too, but they have a wrong second
// parameter, a wrong first parameter and a wrong return type, so no row expects them.
TEST_F(InspectorTest, MembersAreFoundByTheirMarkersOverTheRuntimesReflection)
{
    using Strings = std::vector<std::string>;
    struct Case
    {
        const char* name;
        // Chooses the component: Probe when true, ProbeBase when false.
        bool derived;
        bool active;
        Listed listed;
    };
    // Probe: its own marked fields (the static one too), the base's public field whose marker shows it
    // inherited, never the base's private one; the properties of its marked getters (the static one
    // too); the override carrying the base's marker, the static method and the doubly marked method as
    // callable; the two draw methods of the right signatures. Inactive: the field shown only while
    // active and the draw methods drop out. ProbeBase alone: its own fields, the private one included.
    const Case cases[] = {
        {"derived, active",
         true,
         true,
         {Strings{"whileActive", "instances", "baseShared"}, Strings{"Level", "Instances"},
          Strings{"Total", "Twice", "Both"}, Strings{"DrawRows", "DrawPlain"}}},
        {"derived, inactive",
         true,
         false,
         {Strings{"instances", "baseShared"}, Strings{"Level", "Instances"}, Strings{"Total", "Twice", "Both"},
          Strings{}}},
        {"base alone",
         false,
         true,
         {Strings{"baseShared", "baseOwn", "basePrivate"}, Strings{}, Strings{"Total"}, Strings{}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts inactive and untagged: the component is added first and the row's state set
        // afterwards. No registry is involved, so no tag is needed.
        Ref<GameObject> go = Make(c.name, 0, false);
        // The explicit conversion gives both branches a common type; a reference to Probe and one
        // to ProbeBase would not otherwise meet at Component.
        Ref<QuarnEngine::Component> component =
            c.derived ? Ref<QuarnEngine::Component>(go->AddComponent<Probe>()) : go->AddComponent<ProbeBase>();
        // Must come before Create, because the record's lists depend on whether the object is
        // active at that moment: whileActive is listed in the first row and missing in the second.
        go->SetActive(c.active);
        Ref<InspectedComponent> record = InspectedComponent::Create(component, go);
        ASSERT_FALSE(record.IsNull());
        const Listed listed = ListedOf(record);
        EXPECT_EQ(listed.fields, c.listed.fields);
        EXPECT_EQ(listed.properties, c.listed.properties);
        EXPECT_EQ(listed.methods, c.listed.methods);
        EXPECT_EQ(listed.drawMethods, c.listed.drawMethods);
        // Checks the type only for Probe; the second half makes the check pass for the ProbeBase
        // row.
        EXPECT_TRUE(record->componentType == ScriptRuntime::TypeOf<Probe>() || !c.derived);
        // A new record starts with its layout values at zero, before anything has been drawn or
        // measured.
        EXPECT_EQ(record->bottom, 0.0f);
        EXPECT_EQ(record->nameWidth, 0.0f);
    }
    Ref<GameObject> plain = Make("plain");
    // A component with no marked member gives a null record, not an empty one.
    EXPECT_TRUE(InspectedComponent::Create(plain->AddComponent<UnmarkedProbe>(), plain).IsNull());
}

// Runs independent cases on one fixture. The cases capture nothing and reach Make through the
// fixture they are passed.
TEST_F(InspectorTest, TheRegistryKeepsRebuildsAndIgnoresObjectsAsTheirStateSays)
{
    struct Case
    {
        const char* name;
        std::function<void(InspectorTest&)> run;
    };
    const Case cases[] = {
        {"an active object without markers is ignored for good",
         [](InspectorTest& test)
         {
             Ref<GameObject> go = test.Make("unmarked", kGameControllerTag);
             go->AddComponent<UnmarkedProbe>();
             Ref<InspectorRegistry> registry = RegistryOf({"GameController"});
             // GetAll finds the object by its tag, gets no record for it and puts it in ignored.
             EXPECT_EQ(registry->GetAll()->Count(), 0);
             EXPECT_TRUE(registry->ignored->Contains(go));
             // Probe has markers, so a second look would now find something; the count staying at
             // 0 shows that ignored objects are skipped.
             go->AddComponent<Probe>();
             EXPECT_EQ(registry->GetAll()->Count(), 0) << "not tried again";
             EXPECT_EQ(registry->ignored->Count(), 1);
         }},
        {"an inactive object without markers is tried again",
         [](InspectorTest& test)
         {
             Ref<GameObject> go = test.Make("unmarked, inactive", kGameControllerTag, false);
             go->AddComponent<UnmarkedProbe>();
             Ref<InspectorRegistry> registry = RegistryOf({"GameController"});
             // Update is called directly because an inactive object is not in the tag lists, so
             // GetAll would not come across it.
             registry->Update(go);
             EXPECT_EQ(registry->entries->Count(), 0);
             EXPECT_FALSE(registry->ignored->Contains(go));
             go->AddComponent<Probe>();
             // The first Update left neither an entry nor an ignored mark, so this one looks again
             // and finds Probe's markers.
             registry->Update(go);
             ASSERT_FALSE(EntryOf(registry, go).IsNull());
             EXPECT_FALSE(EntryOf(registry, go)->wasActive);
         }},
        {"an active-state flip rebuilds the entry",
         [](InspectorTest& test)
         {
             Ref<GameObject> go = test.Make("flipping", kGameControllerTag);
             go->AddComponent<Probe>();
             Ref<InspectorRegistry> registry = RegistryOf({"GameController"});
             Ref<List<InspectedObject>> all = registry->GetAll();
             ASSERT_EQ(all->Count(), 1);
             Ref<InspectedObject> first = (*all)[0];
             // The three are whileActive, instances and baseShared.
             EXPECT_EQ(ListedOf((*first->components)[0]).fields.size(), 3u);
             // Compares identity, not content: a second GetAll without a state change must return
             // the same record object.
             EXPECT_TRUE((*registry->GetAll())[0] == first) << "kept while the state holds";
             go->SetActive(false);
             // Once inactive the object has left the tag lists, so the flip is shown to the
             // registry by hand.
             registry->Update(go);
             Ref<InspectorRegistry::Entry> entry = EntryOf(registry, go);
             ASSERT_FALSE(entry.IsNull());
             // A flip makes a new record instead of editing the old one, so a record held from
             // before does not change under its holder.
             EXPECT_FALSE(entry->record == first);
             EXPECT_FALSE(entry->wasActive);
             EXPECT_EQ(ListedOf((*entry->record->components)[0]).fields.size(), 2u) << "the active-only field drops";
             go->SetActive(true);
             // Active again, the object is found by its tag, and GetAll itself notices the flip
             // and rebuilds: the count goes from 2 back to 3.
             EXPECT_EQ(ListedOf((*(*registry->GetAll())[0]->components)[0]).fields.size(), 3u);
         }},
        {"two tags of one object give one entry",
         [](InspectorTest& test)
         {
             Ref<GameObject> go = test.Make("twice", kGameControllerTag);
             go->AddComponent<Probe>();
             Ref<GameObject> other = test.Make("player", kPlayerTag);
             other->AddComponent<Probe>();
             // The first tag is named twice, so its object is met twice in one GetAll; the result
             // still holds two records, not three.
             Ref<InspectorRegistry> registry = RegistryOf({"GameController", "Player", "GameController"});
             Ref<List<InspectedObject>> all = registry->GetAll();
             ASSERT_EQ(all->Count(), 2);
             EXPECT_TRUE((*all)[0]->gameObject == go);
             EXPECT_TRUE((*all)[1]->gameObject == other);
         }},
        {"components without markers are left out of the object's record",
         [](InspectorTest& test)
         {
             Ref<GameObject> go = test.Make("mixed", kGameControllerTag);
             // Added before Probe, so that a record which kept unmarked components would show this
             // one at index 0.
             go->AddComponent<UnmarkedProbe>();
             Ref<Probe> probe = go->AddComponent<Probe>();
             Ref<InspectedObject> record = InspectedObject::Create(go);
             ASSERT_FALSE(record.IsNull());
             ASSERT_EQ(record->components->Count(), 1);
             EXPECT_TRUE((*record->components)[0]->component == probe);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Turns a script exception into a value, so one raising case is reported with its message
        // and the others still run. A failed ASSERT inside a case leaves only that case's lambda,
        // so the clean-up below is reached.
        const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { c.run(*this); });
        EXPECT_EQ(raised.className, "") << raised.message;
        // The cases share the GameController tag. An object left over from one would be found by
        // the next case's registry and spoil its counts.
        for (Ref<GameObject>& go : m_Objects)
            QuarnEngine::Object::DestroyImmediate(go);
        m_Objects.clear();
    }
}

TEST_F(InspectorTest, MissingArgumentsAndUndefinedTagsRaise)
{
    // A null list raises in the constructor, whereas a list with an undefined name raises only
    // when the tags are looked up.
    const ScriptAPIFixtures::Raised noList =
        ScriptAPIFixtures::RaisedBy([] { New<InspectorRegistry>(Ref<List<System::String>>()); });
    EXPECT_EQ(noList.className, "ArgumentNullException");
    const ScriptAPIFixtures::Raised noObject =
        ScriptAPIFixtures::RaisedBy([] { InspectedObject::Create(Ref<GameObject>()); });
    EXPECT_EQ(noObject.className, "ArgumentNullException");
    EXPECT_EQ(noObject.paramName, "InspectedObject needs a live game object");
    Ref<GameObject> gone = Make("gone");
    // The reference is still there but its object is destroyed; Create must treat that like a null
    // reference.
    QuarnEngine::Object::DestroyImmediate(gone);
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { InspectedObject::Create(gone); }).className, "ArgumentNullException");
    Ref<InspectorRegistry> registry = RegistryOf({"GameController", "No Such Tag"});
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { registry->GetAll(); }).className, "QuarnException");
}

// Probe's draw methods note the flag they got and move the layout down, so the test can see both
// what Draw passed on and what it returned. The record lists DrawRows at index 0 and DrawPlain at
// index 1.
TEST_F(InspectorTest, DrawMethodsDrawWithTheFlagAndMeasureWithoutIt)
{
    Ref<GameObject> go = Make("drawn");
    Ref<Probe> probe = go->AddComponent<Probe>();
    Ref<InspectedComponent> record = InspectedComponent::Create(probe, go);
    ASSERT_EQ(record->drawMethods->Count(), 2);
    const OstrevanDiagnostics::DebugGuiLayout drawn =
        record->Draw((*record->drawMethods)[0], OstrevanDiagnostics::DebugGuiLayout{5.0f, 100.0f, 300.0f}, true);
    EXPECT_EQ(probe->lastDrawFlag, 1);
    // DrawRows takes one row of 20 from a top of 100, which gives 120; the left edge stays at 5.
    EXPECT_FLOAT_EQ(drawn.y, 120.0f);
    EXPECT_FLOAT_EQ(drawn.x, 5.0f);
    // Measuring starts from a layout at zero, so the returned y is the height itself: one row, 20.
    const OstrevanDiagnostics::DebugGuiLayout measured =
        record->Draw((*record->drawMethods)[0], OstrevanDiagnostics::DebugGuiLayout{0.0f, 0.0f, 0.0f}, false);
    EXPECT_EQ(probe->lastDrawFlag, 0);
    EXPECT_FLOAT_EQ(measured.y, 20.0f);
    const OstrevanDiagnostics::DebugGuiLayout plain =
        record->Draw((*record->drawMethods)[1], OstrevanDiagnostics::DebugGuiLayout{0.0f, 10.0f, 0.0f}, false);
    EXPECT_EQ(probe->lastDrawFlag, -1) << "a one-parameter draw method gets only the layout";
    // DrawPlain takes two rows of 20 from a top of 10, which gives 50.
    EXPECT_FLOAT_EQ(plain.y, 50.0f);
    // Measuring runs the draw method as well, so the two measured calls count along with the drawn
    // one.
    EXPECT_EQ(probe->draws, 3);
}
} // namespace DiagnosticsTests

namespace DiagnosticsTests
{
// Follows one callable method from its parameter entry through the typed text to the call's
// result.
TEST_F(InspectorTest, CallableMethodsKeepTheirParametersAndReadTheirTextsAsArguments)
{
    Ref<GameObject> go = Make("called");
    Ref<Probe> probe = go->AddComponent<Probe>();
    Ref<InspectedComponent> record = InspectedComponent::Create(probe, go);
    ASSERT_EQ(record->methods->Count(), 3);
    // The methods come in the order Total, Twice, Both, so index 1 is Twice and index 0, used at
    // the end, is Total.
    Ref<OstrevanDiagnostics::DebugMethodEntry> twice = (*record->methods)[1];
    ASSERT_EQ(twice->parameters->Count(), 1);
    Ref<OstrevanDiagnostics::DebugParameterEntry> value = (*twice->parameters)[0];
    EXPECT_EQ(value->parameterName->ToUtf8(), "value");
    EXPECT_TRUE(value->parameterType == ScriptRuntime::TypeOf<int32_t>());
    // An untouched int parameter starts with a text that can already be read as a number.
    EXPECT_EQ(value->text->ToUtf8(), "0");
    EXPECT_TRUE(twice->returnType == ScriptRuntime::TypeOf<int32_t>());
    // The spaces around the number must be accepted: the text reads as 21, and Twice returns 2 x
    // 21 = 42.
    value->text = SCRIPT_STR(" 21 ");
    Ref<System::Object> result = twice->method->Invoke(probe, InspectedComponent::BuildArguments(twice));
    EXPECT_EQ(ScriptRuntime::Unbox<int32_t>(result.Get()), 42);
    // The parameter is an int, so a fraction is refused with an exception and not rounded.
    value->text = SCRIPT_STR("4.5");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { InspectedComponent::BuildArguments(twice); }).className,
              "FormatException");
    // A method without parameters gets an empty array, not null.
    EXPECT_EQ(InspectedComponent::BuildArguments((*record->methods)[0])->Length(), 0) << "Total takes none";
}
} // namespace DiagnosticsTests
