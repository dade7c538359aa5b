// What script component classes declare through attributes, read by the engine's attribute scan and by
// the script side's AttributeHelperEngine, and what it does to adding components and to the order of
// their callbacks.
#include "Runtime/Scripting/ManagedAttributeManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "ScriptAPI/Core/AttributeHelperEngine.h"
#include "ScriptAPI/Core/Attributes.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace MonoTests
{
using ScriptRuntime::Ref;
using testing::ElementsAre;

namespace ComponentAttributeTestsCpp
{
// A null class is written as "null" instead of being skipped or dereferenced, so a gap in the
// engine's list shows up as a mismatch at its own position.
std::vector<std::string> Names(const dynamic_array<ScriptingClassPtr>& classes)
{
    std::vector<std::string> names;
    for (ScriptingClassPtr klass : classes)
        names.push_back(klass != nullptr ? ScriptingClassGetName(klass) : "null");
    return names;
}

// The script side's counterpart of the overload above. A null array and an empty one both give an
// empty list here, so a test that must tell them apart has to ask IsNull itself. Null slots inside
// the array are kept as "null", which preserves length and position.
std::vector<std::string> Names(const Ref<System::Array<System::Type>>& types)
{
    std::vector<std::string> names;
    if (types.IsNull())
        return names;
    for (const Ref<System::Type>& type : *types)
        names.push_back(type.IsNull() ? "null" : type->GetRuntimeClass()->GetName());
    return names;
}

// Lists the components in index order, which is what lets the tests check the order of adding. A
// script component is named after its script class, but only if it has an instance. Without one it
// falls back to the native class name, just as an engine component such as Transform does.
std::vector<std::string> ComponentNames(GameObject& gameObject)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        ::MonoBehaviour* behaviour = DynamicObjectCast<::MonoBehaviour>(component);
        names.push_back(behaviour != nullptr && behaviour->GetInstance() != nullptr
                            ? ScriptingClassGetName(ScriptingObjectGetClass(behaviour->GetInstance()))
                            : component->GetClassName());
    }
    return names;
}

template <class T> Ref<System::Type> TypeOf()
{
    return ScriptRuntime::TypeOf<T>();
}
} // namespace ComponentAttributeTestsCpp

using namespace ComponentAttributeTestsCpp;
using ComponentAttributes = MonoFixture;

// The expected list has Receiver twice, so requirements are reported as declared, without removing
// duplicates. Whoever adds the components must deal with the repeats.
TEST_F(ComponentAttributes, RequiredComponentsListMostDerivedClassFirstInSlotOrder)
{
    ManagedAttributeManager& attributes = *GetManagedAttributeManager();
    dynamic_array<ScriptingClassPtr> required;
    attributes.GetRequiredComponents(NeedsMany::StaticClass(), required);
    EXPECT_THAT(Names(required), ElementsAre("Routines", "Settings", "Receiver", "ModuleHooked", "Probe", "Receiver"));
    // The array still holds six classes from the call above. That it ends up empty shows that the
    // call replaces the contents instead of appending to them.
    attributes.GetRequiredComponents(Probe::StaticClass(), required);
    EXPECT_TRUE(required.empty());
    // Answered again after the caches were dropped.
    attributes.ClearCaches();
    // Only the two classes named are listed here. The script side's answer for the same class,
    // tested further down, also has a null third slot.
    attributes.GetRequiredComponents(NeedsProbe::StaticClass(), required);
    EXPECT_THAT(Names(required), ElementsAre("Probe", "Receiver"));
}

TEST_F(ComponentAttributes, DisallowingClassIsTheHighestCarrierAndOrderComesFromTheAttribute)
{
    ManagedAttributeManager& attributes = *GetManagedAttributeManager();
    // Single and SingleChild must both give Single. SingleChild carries the attribute too, as the
    // scan in the next test finds it there, so this query has to go on past the first carrier up
    // to the highest one.
    EXPECT_EQ(attributes.GetDisallowMultipleComponentClass(SingleChild::StaticClass()), Single::StaticClass());
    EXPECT_EQ(attributes.GetDisallowMultipleComponentClass(Single::StaticClass()), Single::StaticClass());
    EXPECT_EQ(attributes.GetDisallowMultipleComponentClass(Probe::StaticClass()), nullptr);
    EXPECT_EQ(attributes.GetDefaultExecutionOrder(OrderedFirst::StaticClass()), -50);
    EXPECT_EQ(attributes.GetDefaultExecutionOrder(OrderedLast::StaticClass()), 50);
    // Zero is the answer for a class without the attribute, which puts it between the -50 and 50
    // above.
    EXPECT_EQ(attributes.GetDefaultExecutionOrder(Probe::StaticClass()), 0);
    EXPECT_EQ(attributes.GetDefaultExecutionOrder(Probe::StaticClass()), 0); // the cached empty answer
}

TEST_F(ComponentAttributes, AttributeUsageDecidesWhereAnAttributeIsFound)
{
    const ScriptingAttributeUsage require = GetScriptingAttributeUsage(QuarnEngine::RequireComponent::StaticClass());
    EXPECT_TRUE(require.allowMultiple);
    EXPECT_TRUE(require.inherited);
    EXPECT_EQ(require.targets, 4);
    const ScriptingAttributeUsage method =
        GetScriptingAttributeUsage(QuarnEngine::RuntimeInitializeOnLoadMethodAttribute::StaticClass());
    EXPECT_EQ(method.targets, 64);
    // A method-only attribute put on a class is never found there.
    ScriptingAttributeHit hit;
    EXPECT_FALSE(ScanClassAttribute(MisplacedMethodAttribute::StaticClass(),
                                    QuarnEngine::RuntimeInitializeOnLoadMethodAttribute::StaticClass(), hit));
    // An inherited attribute is found at the nearest class that carries it.
    ASSERT_TRUE(
        ScanClassAttribute(SingleChild::StaticClass(), QuarnEngine::DisallowMultipleComponent::StaticClass(), hit));
    // The scan stops at SingleChild although Single carries the attribute as well. This is the
    // opposite choice to GetDisallowMultipleComponentClass, which answers Single for the same
    // class.
    EXPECT_EQ(hit.foundOn, SingleChild::StaticClass());
    // The same hit object is used again and still holds SingleChild from the scan before. A failed
    // scan must therefore reset foundOn to null, or a caller could read a stale class.
    EXPECT_FALSE(ScanClassAttribute(OrderedFirst::StaticClass(), QuarnEngine::RequireComponent::StaticClass(), hit));
    EXPECT_EQ(hit.foundOn, nullptr);
}

TEST_F(ComponentAttributes, ScriptSideHelperAnswersFromTheClassesOwnAttributes)
{
    using QuarnEngine::AttributeHelperEngine;
    // Directly below MonoBehaviour with one attribute: its three slots, nulls included.
    EXPECT_THAT(Names(AttributeHelperEngine::GetRequiredComponents(TypeOf<NeedsProbe>())),
                ElementsAre("Probe", "Receiver", "null"));
    // Unlike the answer for NeedsProbe, this one has no null entries, and it matches the engine
    // scan's list for the same class name by name.
    EXPECT_THAT(Names(AttributeHelperEngine::GetRequiredComponents(TypeOf<NeedsMany>())),
                ElementsAre("Routines", "Settings", "Receiver", "ModuleHooked", "Probe", "Receiver"));
    // IsNull is asked directly because Names would turn a null array and an empty one into the
    // same empty list.
    EXPECT_TRUE(AttributeHelperEngine::GetRequiredComponents(TypeOf<Probe>()).IsNull());
    // The comparison is by object identity, so it holds only while a class has a single Type
    // object that both calls hand out.
    EXPECT_EQ(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<SingleChild>()).Get(),
              TypeOf<Single>().Get());
    EXPECT_TRUE(AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf<Probe>()).IsNull());
    EXPECT_EQ(AttributeHelperEngine::CheckIsEditorScript(TypeOf<EditModeBoth>()), 2);
    EXPECT_EQ(AttributeHelperEngine::CheckIsEditorScript(TypeOf<EditModeChild>()), 2);
    EXPECT_EQ(AttributeHelperEngine::CheckIsEditorScript(TypeOf<Probe>()), 0);
    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf<OrderedLast>()), 50);
    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf<Probe>()), 0);
    ScriptRuntime::DrainDeferredReleases();
}

TEST_F(ComponentAttributes, AddingAComponentAddsTheComponentsItRequiresFirst)
{
    // MakeGameObject supplies the Transform, hence its first place in the lists. NeedsProbe comes
    // last because its requirements are added before it.
    GameObject* gameObject = MakeGameObject("R");
    AddScript<NeedsProbe>(*gameObject);
    EXPECT_THAT(ComponentNames(*gameObject), ElementsAre("Transform", "Probe", "Receiver", "NeedsProbe"));

    // A requirement already present (as a derived class) is not added again.
    GameObject* other = MakeGameObject("S");
    AddScript<OrderedFirst>(*other);
    // Matching by exact class would add a Probe beside OrderedFirst and give five components
    // instead of four.
    AddScript<NeedsProbe>(*other);
    EXPECT_THAT(ComponentNames(*other), ElementsAre("Transform", "OrderedFirst", "Receiver", "NeedsProbe"));
}

TEST_F(ComponentAttributes, RequiredEngineClassAddsItsNativeComponent)
{
    // The object is built by hand because one from MakeGameObject already has a Transform, which
    // would hide the effect under test.
    GameObject* gameObject = Object::Produce<GameObject>();
    // Registered right after creation, so the fixture can destroy the object even if the assertion
    // below ends the test early.
    m_Made.push_back(gameObject->GetInstanceID());
    gameObject->Reset();
    gameObject->SetName("bare");
    gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    gameObject->Activate();
    // With no components at the start, the Transform found afterwards can only have come from the
    // requirement.
    ASSERT_EQ(gameObject->GetComponentCount(), 0u);
    AddScript<NeedsEngineClass>(*gameObject);
    EXPECT_THAT(ComponentNames(*gameObject), ElementsAre("Transform", "NeedsEngineClass"));
}

TEST_F(ComponentAttributes, RefusedRequirementRefusesTheWholeAdd)
{
    GameObject* gameObject = MakeGameObject("N");
    core::string error;
    // Its requirements name a scriptable object, which is no component.
    EXPECT_EQ(AddComponent(*gameObject, ::MonoBehaviour::GetTypeStatic(), NeedsMany::StaticClass(), &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add script behaviour Settings because it is a ScriptableObject.");
    // Routines stands before Settings in the list of requirements. Adding them one by one until
    // the refusal would leave a Routines component behind here.
    EXPECT_THAT(ComponentNames(*gameObject), ElementsAre("Transform")); // nothing was created
}

TEST_F(ComponentAttributes, SecondDisallowedComponentIsRefusedWithTheExistingClassNamed)
{
    // The class already on the object, the class whose adding is refused, and the exact message.
    // The message names the existing component's class. In the last row that is SingleChild, which
    // is not the class the rule comes from, so a second line names Single.
    struct Case
    {
        ScriptingClassPtr first;
        ScriptingClassPtr second;
        const char* error;
    };
    const Case cases[] = {
        {Single::StaticClass(), Single::StaticClass(),
         "Can't add 'Single' to D because a 'Single' is already added to the game object!"},
        {Single::StaticClass(), SingleChild::StaticClass(),
         "Can't add 'SingleChild' to D because a 'Single' is already added to the game object!"},
        {SingleChild::StaticClass(), Single::StaticClass(),
         "Can't add 'Single' to D because a 'SingleChild' is already added to the game object!\nA GameObject can "
         "only contain one 'Single' component."},
    };
    for (const Case& c : cases)
    {
        // The message differs from row to row, so it also serves to identify the failing case.
        SCOPED_TRACE(c.error);
        GameObject* gameObject = MakeGameObject("D");
        AddScript(*gameObject, c.first);
        core::string error;
        EXPECT_EQ(AddComponent(*gameObject, ::MonoBehaviour::GetTypeStatic(), c.second, &error), nullptr);
        EXPECT_STREQ(error.c_str(), c.error);
        // The Transform and the first script; the refused one left nothing behind.
        EXPECT_EQ(gameObject->GetComponentCount(), 2u);
    }
    // Other classes are not limited.
    GameObject* gameObject = MakeGameObject("P");
    AddScript<Probe>(*gameObject);
    AddScript<Probe>(*gameObject);
    // The Transform and two Probes.
    EXPECT_EQ(gameObject->GetComponentCount(), 3u);
}

TEST_F(ComponentAttributes, DefaultExecutionOrderOrdersTheUpdates)
{
    // Added latest first, so the order seen comes from the attributes, not from the adding.
    AddScript<OrderedLast>(*MakeGameObject("late"));
    AddScript<Probe>(*MakeGameObject("plain"));
    AddScript<OrderedFirst>(*MakeGameObject("early"));
    RunFrame();
    const std::vector<std::string> frame = EventsOfFrame(Record::s_Frame);
    std::vector<std::string> updates;
    // The colon matters: "plain:LateUpdate" and "plain:FixedUpdate" contain "Update" but not
    // ":Update", so only the Update events pass.
    for (const std::string& event : frame)
        if (event.find(":Update") != std::string::npos)
            updates.push_back(event);
    EXPECT_THAT(updates, ElementsAre("early:Update", "plain:Update", "late:Update"));
}
} // namespace MonoTests
