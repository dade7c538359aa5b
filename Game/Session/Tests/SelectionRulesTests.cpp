// The session's selection: what each level state lets be selected and focused (portals of kind 4 only in
// the editor level's building state, no focus there, anything while editing), clearing always accepted,
// the pick kept apart from the selection and the focus, and one announcement per real change.
#include "Game/LevelEditor/PlacedObjectSet.h"
#include "Game/LevelState/LevelStates.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Session/SelectionController.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace
{
using Brenvik::Session::SelectionController;

// The fixture holds the state broadcaster, the controller under test, one placed object of kind 4
// and one of kind 3, and a count of the controller's notifications. The tests compare m_Changes
// with an earlier reading, not with a fixed total.
class SelectionRulesTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        // The base fixture comes first, because the objects below are made in its scene.
        SimulationSceneFixture::SetUp();
        m_States = MakeLevelState(0);
        m_Selection = Make("selection")->AddComponent<SelectionController>();
        m_Portal = Placed(4);
        m_Other = Placed(3);
        // Frames run before the listener is attached, so nothing the controller announces while
        // the scene settles is counted.
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        m_Selection->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Changes; }));
    }
    void TearDown() override
    {
        // The references are dropped before the base takes the scene down, so the fixture holds
        // none of its objects by then.
        m_States = nullptr;
        m_Selection = nullptr;
        m_Portal = m_Other = nullptr;
        SimulationSceneFixture::TearDown();
    }
    // The kind is written after AddComponent returns, so it must be set before the first frame
    // that is to see it; SetUp makes both objects before running frames.
    Ref<Brenvik::PlacedObject> Placed(int32_t kind)
    {
        Ref<Brenvik::PlacedObject> placed = Make("placed")->AddComponent<Brenvik::PlacedObject>();
        placed->kind = kind;
        return placed;
    }
    // Gives the expected side the same pointer type as the controller's getters, so the comparison
    // is one of identity.
    static System::Object* Of(const Ref<Brenvik::PlacedObject>& placed) { return placed.Get(); }

    Ref<Brenvik::StateBroadcaster> m_States;
    Ref<SelectionController> m_Selection;
    Ref<Brenvik::PlacedObject> m_Portal, m_Other;
    int m_Changes = 0;
};

// Tries both objects in each state of the table, first as selection, then as focus. Acceptance
// shows in the getter and in the number of notifications.
TEST_F(SelectionRulesTest, EachStateAcceptsWhatItAllowsAndRefusesTheRestSilently)
{
    using namespace Brenvik::LevelStates;
    struct Case
    {
        int32_t state;
        bool portalSelected, otherSelected, portalFocused, otherFocused;
    };
    const Case cases[] = {
        {kStopped, true, true, true, true},         // 8: the level being edited
        {kAltBuilding, true, false, false, false},  // 9: portals only, and no focus
        {kBuilding, false, false, false, false},
        {kSimulation, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_States->ChangeState(c.state, true);
        m_Selection->SetSelected(nullptr);
        m_Selection->SetFocused(nullptr);
        const Ref<Brenvik::PlacedObject> objects[] = {m_Portal, m_Other};
        const bool selects[] = {c.portalSelected, c.otherSelected};
        const bool focuses[] = {c.portalFocused, c.otherFocused};
        for (int i = 0; i < 2; ++i)
        {
            // Both slots start empty, so a refused object must read back as null. The clearing
            // happens before the count is read, because it may itself announce a change left by
            // the previous object.
            m_Selection->SetSelected(nullptr);
            m_Selection->SetFocused(nullptr);
            const int before = m_Changes;
            m_Selection->SetSelected(objects[i]);
            EXPECT_EQ(m_Selection->get_Selected().Get(), selects[i] ? Of(objects[i]) : nullptr) << "select " << i;
            m_Selection->SetFocused(objects[i]);
            EXPECT_EQ(m_Selection->get_Focused().Get(), focuses[i] ? Of(objects[i]) : nullptr) << "focus " << i;
            // One notification for each accepted call: in kStopped either object gives 1 + 1 = 2,
            // in kAltBuilding the portal gives 1 + 0 = 1 and the other object 0.
            EXPECT_EQ(m_Changes - before, int(selects[i]) + int(focuses[i])) << "refusals announce nothing";
            // CanSelect follows the selection column alone, and must still say yes for an object
            // that is already selected.
            EXPECT_EQ(m_Selection->CanSelect(objects[i]), selects[i]);
        }
    }
}

// The focus has to be set in kStopped, since kAltBuilding would refuse it; the state then changes
// with both slots filled.
TEST_F(SelectionRulesTest, ClearingIsAcceptedInEveryStateAndTheSameObjectTwiceAnnouncesOnce)
{
    m_States->ChangeState(Brenvik::LevelStates::kStopped, true);
    m_Selection->SetSelected(m_Portal);
    m_Selection->SetFocused(m_Other);
    m_States->ChangeState(Brenvik::LevelStates::kAltBuilding, true);
    const int before = m_Changes;
    m_Selection->SetSelected(m_Portal);
    EXPECT_EQ(m_Changes, before) << "the same object again";
    m_Selection->SetFocused(nullptr);
    m_Selection->SetSelected(nullptr);
    EXPECT_FALSE(m_Selection->get_Focused());
    EXPECT_FALSE(m_Selection->get_Selected());
    // One for the focus and one for the selection. This also requires that the state change itself
    // left both set, even the focus that kAltBuilding would not accept anew.
    EXPECT_EQ(m_Changes, before + 2);
}

TEST_F(SelectionRulesTest, ThePickIsKeptApartFromTheSelectionAndTheFocus)
{
    m_States->ChangeState(Brenvik::LevelStates::kStopped, true);
    m_Selection->SetSelected(m_Portal);
    m_Selection->SetFocused(m_Other);
    // A string serves as the pick, so the pick is not limited to placed objects.
    Ref<System::Object> part = System::String::FromUtf8("a bridge part");
    m_Selection->SetPicked(part);
    EXPECT_EQ(m_Selection->get_Picked().Get(), part.Get());
    // Picking an object empties both other slots, which were filled just above.
    EXPECT_FALSE(m_Selection->get_Selected());
    EXPECT_FALSE(m_Selection->get_Focused());

    m_Selection->SetSelected(m_Portal);
    EXPECT_FALSE(m_Selection->get_Picked()) << "selecting clears the pick";
    m_Selection->SetPicked(part);
    m_Selection->SetFocused(m_Other);
    EXPECT_FALSE(m_Selection->get_Picked()) << "focusing clears the pick";
    EXPECT_EQ(m_Selection->get_Focused().Get(), Of(m_Other));

    // Clearing the pick leaves the others; a destroyed object counts as a clearing.
    m_Selection->SetSelected(m_Portal);
    // Unlike the object picked above, null must not take the selection away.
    m_Selection->SetPicked(nullptr);
    EXPECT_EQ(m_Selection->get_Selected().Get(), Of(m_Portal));
    // The object is destroyed at once, without waiting for a frame, while m_Other still refers to
    // it. Taken as a real pick, it would empty the selection.
    QuarnEngine::Object::DestroyImmediate(m_Other);
    EXPECT_FALSE(QuarnEngine::Object::IsNativeObjectAlive(m_Other));
    m_Selection->SetPicked(m_Other);
    EXPECT_EQ(m_Selection->get_Selected().Get(), Of(m_Portal));
}
} // namespace
} // namespace GameTests
