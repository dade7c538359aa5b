// Animator parameters from outside the animation: random integers evenly and by weight, the fixed and
// table integers, the UI state driver's rules (the last match wins, no match changes nothing) and the
// float copied into a shared material.
#include "Game/Screens/StateParameters/AnimatorUiStateBinding.h"
#include "Game/Screens/StateParameters/IntParameterBehaviour.h"
#include "Game/Screens/StateParameters/MaterialFloatSetter.h"
#include "Game/Screens/StateParameters/NamedIntParameterBehaviour.h"
#include "Game/Screens/StateParameters/NamedIntTable.h"
#include "Game/Screens/StateParameters/RandomIntParameterBehaviour.h"
#include "Game/Screens/StateParameters/UiStateAnimatorDriver.h"
#include "Game/Screens/StateParameters/UiStateCondition.h"
#include "Game/Screens/StateParameters/UiStateParameterRule.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/JSONSerialize/Public/JSONReadCommands.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace GameTests
{
namespace StateParameterBehaviourTests
{
using namespace Brenvik;

constexpr const char* kChoice = "Choice";

// A state behaviour is a scriptable object and needs no scene object. It is created by its type
// and then cast, because the creating call returns the base type.
template <class T> Ref<T> Behaviour()
{
    return ScriptRuntime::Cast<T>(QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<T>()).Get());
}

class StateParameterTest : public MenuSceneFixture
{
public:
    // Sets up an animator with one integer parameter and one empty state. The object stays
    // inactive until the controller is assigned, so it wakes with the parameter present. m_Native
    // points into the animator of m_Object and is valid only while that object lives.
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        m_Object = Make("animated");
        m_Object->SetActive(false);
        m_Animator = m_Object->AddComponent<QuarnEngine::Animator>();
        m_Native = &GetNativeOfScriptObject<::Animator>(m_Animator.Get());
        AnimatorController* controller = Object::Produce<AnimatorController>();
        Keep(controller);
        controller->AddParameter(kChoice, AnimatorParameterType::Int);
        controller->AddState(controller->AddLayer("Base"), "Idle", {});
        m_Native->SetRuntimeAnimatorController(controller);
        m_Object->SetActive(true);
    }
    // Reads the parameter from the native animator. The value starts at -1, which no test here
    // writes, so a read that stores nothing is not mistaken for a real 0.
    int32_t Choice()
    {
        int32_t value = -1;
        m_Native->GetInteger(::Animator::StringToHash(kChoice), value);
        return value;
    }
    // Calls the entry callback directly, with an empty state info and layer 0, so a test controls
    // each entry without having to drive a transition.
    template <class T> void Enter(const Ref<T>& behaviour) { behaviour->OnStateEnter(m_Animator, QuarnEngine::AnimatorStateInfo{}, 0); }

    Ref<QuarnEngine::GameObject> m_Object;
    Ref<QuarnEngine::Animator> m_Animator;
    ::Animator* m_Native = nullptr;
};

TEST_F(StateParameterTest, RandomIntegersStayInRangeAndFollowTheirWeights)
{
    Ref<RandomIntParameterBehaviour> even = Behaviour<RandomIntParameterBehaviour>();
    even->parameterName = Text(kChoice);
    even->maxExclusive = 3;
    std::set<int32_t> seen;
    // With even draws from three values, the chance that one is still missing after 200 entries is
    // about 3 * (2/3)^200, which is small enough to ignore.
    for (int32_t i = 0; i < 200; ++i)
    {
        Enter(even);
        seen.insert(Choice());
        // The behaviour's record of its last draw must agree with what reached the animator.
        EXPECT_EQ(even->lastValue, Choice());
    }
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2})) << "0 to 2, each drawn in 200 entries";

    Ref<RandomIntParameterBehaviour> weighted = Behaviour<RandomIntParameterBehaviour>();
    weighted->parameterName = Text(kChoice);
    weighted->maxExclusive = 3;
    weighted->useWeights = true;
    // All the weight lies on index 1, so each of the 50 entries must give 1. An even draw would
    // soon give 0 or 2.
    for (float w : {0.0f, 1.0f, 0.0f})
        weighted->weights->Add(w);
    for (int32_t i = 0; i < 50; ++i)
    {
        Enter(weighted);
        ASSERT_EQ(Choice(), 1) << "entry " << i;
    }
    // If the weights were read again they would be 5, 1, 0, and this entry would give 0 in five
    // cases out of six.
    weighted->weights->Set(0, 5.0f);
    Enter(weighted);
    EXPECT_EQ(Choice(), 1) << "the weights are read once";
}

TEST_F(StateParameterTest, FixedAndTableIntegersAreSetOnEveryEntry)
{
    Ref<IntParameterBehaviour> fixed = Behaviour<IntParameterBehaviour>();
    fixed->parameterName = Text(kChoice);
    fixed->value = 4;
    for (int32_t i = 0; i < 2; ++i)
    {
        // The parameter is put back to 0 before each entry, so the second round passes only if the
        // entry writes the value again.
        m_Animator->SetIntegerString(Text(kChoice), 0);
        Enter(fixed);
        EXPECT_EQ(Choice(), 4);
    }

    Ref<NamedIntTable> table = Make("table")->AddComponent<NamedIntTable>();
    // The behaviour has no reference to the table. It finds it above the animator, so the animated
    // object is moved under it.
    m_Object->get_transform()->SetParent(table->get_transform());
    table->Set(Text("level"), 7);
    Ref<NamedIntParameterBehaviour> named = Behaviour<NamedIntParameterBehaviour>();
    named->parameterName = Text(kChoice);
    named->key = Text("level");
    Enter(named);
    EXPECT_EQ(Choice(), 7);
    // The parameter still holds 7 here. A missing key writes 0 over it and logs one message,
    // instead of leaving the old value.
    named->key = Text("missing");
    Enter(named);
    EXPECT_EQ(Choice(), 0) << "a missing key reads 0";
    EXPECT_EQ(CountLogged("No value named missing"), 1);
}

TEST_F(StateParameterTest, TheUiStateDriverAppliesMatchingRulesInOrder)
{
    Ref<UiStateModel> states = MakeUiStates({"screen"});
    states->get_gameObject()->SetActive(true);
    Ref<QuarnEngine::GameObject> holder = Make("driver");
    holder->SetActive(false);
    Ref<UiStateAnimatorDriver> driver = holder->AddComponent<UiStateAnimatorDriver>();
    Ref<AnimatorUiStateBinding> binding = ScriptRuntime::New<AnimatorUiStateBinding>();
    binding->animator = m_Animator;
    // Appends a rule to the binding, so the order of the calls below is the order in which the
    // driver tests the rules.
    auto rule = [&](const char* value, int32_t set) {
        Ref<UiStateParameterRule> r = ScriptRuntime::New<UiStateParameterRule>();
        r->condition = ScriptRuntime::New<UiStateCondition>();
        r->condition->key = Text("screen");
        r->condition->value = Text(value);
        r->parameterName = Text(kChoice);
        r->value = set;
        binding->rules->Add(r);
    };
    rule("menu", 1);
    // Two rules match "options" on purpose: the first sets 2, the second sets 3, and the later one
    // must win.
    rule("options", 2);
    rule("options", 3);
    driver->bindings->Add(binding);
    holder->SetActive(true);
    // The driver needs some frames to initialise and find the state model, which is checked next.
    RunFrames(3);
    ASSERT_TRUE(driver->uiStates);
    struct Case
    {
        const char* screen;
        int32_t choice;
    };
    // No rule sets 9, so the first case can only pass if the driver writes the parameter itself.
    m_Animator->SetIntegerString(Text(kChoice), 9);
    // The parameter carries over between cases. "menu" gives 1, "options" gives 3, the unmatched
    // value leaves that 3 in place, and "menu" brings 1 back, which shows that the driver still
    // works after a miss.
    for (const Case c : {Case{"menu", 1}, Case{"options", 3}, Case{"nothing matches", 3}, Case{"menu", 1}})
    {
        states->SetValue(Text("screen"), Text(c.screen));
        RunFrames(1);
        EXPECT_EQ(Choice(), c.choice) << c.screen;
    }
}

TEST_F(StateParameterTest, TheFloatSetterWritesTheSharedMaterialOfEveryRenderer)
{
    ::Material* shared = ::Material::CreateMaterial("Shared");
    Keep(shared);
    Ref<QuarnEngine::MeshRenderer> first = Make("first")->AddComponent<QuarnEngine::MeshRenderer>();
    Ref<QuarnEngine::MeshRenderer> second = Make("second")->AddComponent<QuarnEngine::MeshRenderer>();
    // Both renderers use the same material in slot 0, so a write made through one of them can be
    // read through the other.
    GetNativeOfScriptObject<::Renderer>(first.Get()).SetMaterial(shared, 0);
    GetNativeOfScriptObject<::Renderer>(second.Get()).SetMaterial(shared, 0);
    Ref<QuarnEngine::GameObject> holder = Make("setter");
    holder->SetActive(false);
    Ref<MaterialFloatSetter> setter = holder->AddComponent<MaterialFloatSetter>();
    setter->propertyName = Text("_Glow");
    setter->value = 0.25f;
    // Only the first renderer is the target; the checks read the second one.
    setter->targetRenderer = first;
    holder->SetActive(true);
    EXPECT_FLOAT_EQ(second->get_sharedMaterial()->GetFloat(Text("_Glow")), 0.25f) << "applied on enable";
    // The object is already active, so this change can only arrive through the component's update.
    setter->value = 0.75f;
    RunFrames(1);
    EXPECT_FLOAT_EQ(second->get_sharedMaterial()->GetFloat(Text("_Glow")), 0.75f) << "and after each update";
    // Writing through a renderer's own copy of the material would split the two. They must still
    // hold the same object.
    EXPECT_EQ(first->get_sharedMaterial().Get(), second->get_sharedMaterial().Get());
}
// Stored before its fields were renamed, under "name" and "renderer": both former names are in the
// rename table the converting reads search, and a stored setter read back finds its property under
// "name" and applies it.
TEST_F(StateParameterTest, AStoredFloatSetterReadsBackThroughItsFormerFieldNames)
{
    // The rename table is searched by the class name of the owner together with the current field
    // name.
    const char* owner = ScriptingClassGetName(MaterialFloatSetter::StaticClass());
    using Renames = TransferNameConversions;
    EXPECT_TRUE(Renames::Contains(Renames::Find(Renames::Get(), owner, "propertyName"), "name"));
    EXPECT_TRUE(Renames::Contains(Renames::Find(Renames::Get(), owner, "targetRenderer"), "renderer"));

    ::Material* shared = ::Material::CreateMaterial("Stored");
    Keep(shared);
    Ref<QuarnEngine::MeshRenderer> target = Make("target")->AddComponent<QuarnEngine::MeshRenderer>();
    GetNativeOfScriptObject<::Renderer>(target.Get()).SetMaterial(shared, 0);
    Ref<QuarnEngine::GameObject> holder = Make("setter");
    holder->SetActive(false);
    Ref<MaterialFloatSetter> setter = holder->AddComponent<MaterialFloatSetter>();
    // The traits must be registered before the read and are removed right after it, so that they
    // do not stay in place for other tests.
    RegisterJSONReadTraits(); // the JSON module's read table, which the player makes on demand
    // The text uses the former key "name" beside "value", which kept its name, so one read covers
    // a renamed field and an unchanged one.
    ReadScriptObjectFromJSON("{\"name\":\"_Glow\",\"value\":0.5}", setter.GetObject(), 0);
    UnregisterJSONReadTraits();
    // A read that missed the former name would leave the property null, and the next line
    // dereferences it.
    ASSERT_TRUE(setter->propertyName);
    EXPECT_EQ(setter->propertyName->ToUtf8(), "_Glow");
    EXPECT_FLOAT_EQ(setter->value, 0.5f);
    // The JSON holds no renderer, so the target is assigned here, before activation, because the
    // setter applies its value on enable.
    setter->targetRenderer = target;
    holder->SetActive(true);
    EXPECT_FLOAT_EQ(target->get_sharedMaterial()->GetFloat(Text("_Glow")), 0.5f) << "the read setter applies";
}
} // namespace StateParameterBehaviourTests
} // namespace GameTests
