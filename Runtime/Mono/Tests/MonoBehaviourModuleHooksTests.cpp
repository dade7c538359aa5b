// The script behaviour as the host of the render, GUI and audio modules' hooks: the modules (stand-ins
// here) reach the behaviour's script methods, Start runs first, and a behaviour leaving its managers
// or destroyed leaves no filter or state behind in any module.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/Tests/BehaviourModuleFakes.h"

#include <gmock/gmock.h>

#include <string>

namespace MonoTests
{
using testing::ElementsAre;

// Runs behaviours against fake modules that log calls and count live filters and GUI states, so a
// test can see both what reached a module and what was left in it.
class MonoBehaviourModuleHooks : public MonoFixture
{
protected:
    void TearDown() override
    {
        // The base teardown goes first, while m_Modules still exists, because destroying the
        // behaviours calls back into the modules.
        MonoFixture::TearDown();
        // The lookup is global, and clearing it here also covers a test that stopped early after
        // installing one.
        SetCameraImageFilterLookup(nullptr);
    }
    // Declared after the fixture's state, so it outlives the objects the fixture destroys.
    BehaviourModuleFakes::FakeModules m_Modules;
};

TEST_F(MonoBehaviourModuleHooks, GUIPassRunsStartOnceThenTheGUIModuleWithTheBehavioursOnGUI)
{
    GameObject* gameObject = MakeGameObject("A");
    ::MonoBehaviour* behaviour = AddScript<ModuleHooked>(*gameObject);
    Record::s_Events.clear();
    // No frame has run, so Start is still due: the first pass runs it and the second doesn't
    // repeat it.
    EXPECT_TRUE(behaviour->DoGUI(0, 0, 1));
    EXPECT_TRUE(behaviour->DoGUI(0, 0, 2));
    EXPECT_THAT(EventsOfFrame(Record::s_Frame), ElementsAre("A:Start"));
    // The third argument of DoGUI shows up as the pass number in the module's log, next to the
    // behaviour's instance ID.
    const std::string of = " of " + std::to_string(behaviour->GetInstanceID());
    EXPECT_THAT(m_Modules.calls, testing::Contains("gui pass 1" + of));
    EXPECT_THAT(m_Modules.calls, testing::Contains("gui pass 2" + of));
    EXPECT_EQ(m_Modules.guiStates, 1); // made once, kept across passes
    EXPECT_EQ(behaviour->GetModuleCallback(BehaviourModuleCallback::OnGUI) != nullptr, true);
    // A class without OnGUI takes no pass.
    ::MonoBehaviour* plain = AddScript<Probe>(*MakeGameObject("B"));
    EXPECT_FALSE(plain->DoGUI(0, 0, 1));
    // The refused pass made no state for the plain behaviour either.
    EXPECT_EQ(m_Modules.guiStates, 1);
}

TEST_F(MonoBehaviourModuleHooks, RenderObjectCallsTheScriptOnlyWhileItsGameObjectIsActive)
{
    GameObject* gameObject = MakeGameObject("A");
    ::MonoBehaviour* behaviour = AddScript<ModuleHooked>(*gameObject);
    Record::s_Events.clear();
    behaviour->CallOnRenderObject();
    behaviour->CallOnRenderObject();
    // Start comes before the first render call and only once, though no frame was run to trigger
    // it.
    EXPECT_THAT(EventsOfFrame(Record::s_Frame), ElementsAre("A:Start", "A:OnRenderObject", "A:OnRenderObject"));
    Record::s_Events.clear();
    gameObject->Deactivate(DeactivateOperation::Normal);
    // The call is still made directly here; it is the behaviour that drops it once its game object
    // is inactive.
    behaviour->CallOnRenderObject();
    EXPECT_TRUE(EventsOfFrame(Record::s_Frame).empty());
}

TEST_F(MonoBehaviourModuleHooks, AudioFilterRunsWhileEnabledIsBypassedWhileDisabledAndFreedWithTheBehaviour)
{
    GameObject* gameObject = MakeGameObject("A");
    ::MonoBehaviour* behaviour = AddScript<ModuleHooked>(*gameObject);
    // The filter is made as the component is added, with no frame run.
    EXPECT_EQ(m_Modules.filters, 1);
    void* filter = behaviour->GetAudioFilter(false);
    ASSERT_NE(filter, nullptr);
    // Drops what adding the component logged, so that only the two switches below are compared.
    m_Modules.calls.clear();
    // Disabling only bypasses the filter. Freeing it here would break the check below that the
    // same pointer comes back.
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_THAT(m_Modules.calls, ElementsAre("bypass", "run"));
    EXPECT_EQ(behaviour->GetAudioFilter(true), filter); // one filter for the behaviour's life
    // Makes a GUI state, so that the destruction below has both a filter and a state to release.
    EXPECT_TRUE(behaviour->DoGUI(0, 0, 0));
    // A class without OnAudioFilterRead gets no filter.
    ::MonoBehaviour* plain = AddScript<Probe>(*gameObject);
    EXPECT_EQ(plain->GetAudioFilter(true), nullptr);
    EXPECT_EQ(m_Modules.filters, 1);
    DestroyObjectHighLevel(behaviour);
    EXPECT_EQ(m_Modules.filters, 0);
    EXPECT_EQ(m_Modules.guiStates, 0);
}

TEST_F(MonoBehaviourModuleHooks, BehaviourWithoutOnRenderImageJoinsNoCameraFilterChain)
{
    // Static, so the lambda can name it without a capture and it stays valid while the lookup is
    // installed. It also keeps its contents between runs, hence the clear.
    static BehaviourModuleFakes::FakeCamera s_Camera;
    s_Camera.filters.clear();
    SetCameraImageFilterLookup([](GameObject&) -> IImageFilterList* { return &s_Camera; });
    GameObject* gameObject = MakeGameObject("A");
    ::MonoBehaviour* behaviour = AddScript<ModuleHooked>(*gameObject);
    // The camera's list is found, yet stays empty: finding the list and joining it are separate
    // steps, and only a class with OnRenderImage joins.
    EXPECT_EQ(behaviour->GetCameraImageFilters(), &s_Camera);
    EXPECT_TRUE(s_Camera.filters.empty());
    EXPECT_FALSE(behaviour->ImageEffectHasAttribute(ImageEffectAttribute::Opaque));
}

TEST_F(MonoBehaviourModuleHooks, ABehaviourWithOnGUIIsInTheGUIListWhileEnabled)
{
    GameObject* gameObject = MakeGameObject("A");
    ::MonoBehaviour* behaviour = AddScript<ModuleHooked>(*gameObject);
    AddScript<Probe>(*gameObject);
    EXPECT_EQ(m_Modules.guiList.Count(), 1u) << "only the class with OnGUI";
    behaviour->SetEnabled(false);
    EXPECT_TRUE(m_Modules.guiList.IsEmpty());
    behaviour->SetEnabled(true);
    EXPECT_EQ(m_Modules.guiList.Count(), 1u);
    // The behaviour is enabled again by now, so it is the inactive game object alone that takes it
    // off the list.
    gameObject->Deactivate(DeactivateOperation::Normal);
    EXPECT_TRUE(m_Modules.guiList.IsEmpty());
}
} // namespace MonoTests
