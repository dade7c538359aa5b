// The transform snapshot: the level-state transition table (what saves, what restores, what does
// nothing), a destroyed object skipped, an inactive one neither recorded nor moved, the first Update's
// snapshot, and the bridge controller's change event (false marks the snapshot stale, true does not).
#include "Game/Bridge/BridgeController.h"
#include "Game/Simulation/ResettableObject.h"
#include "Game/Simulation/TransformSnapshot.h"
#include "Game/Tests/LevelStatePrinting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <string>

using Brenvik::LevelState;

namespace GameTests
{
namespace TransformSnapshotTests
{
using Brenvik::TransformSnapshot;
using QuarnEngine::Vector3;

// Three places that differ in both x and y, so a position read back shows which of them it came
// from.
const Vector3 kA{1.0f, 2.0f, 0.0f};
const Vector3 kB{5.0f, -1.0f, 0.0f};
const Vector3 kC{-3.0f, 4.0f, 0.0f};

class TransformSnapshotTest : public SimulationSceneFixture
{
protected:
    // The resettable component is what makes the snapshot pick the object up; an object without it
    // would not be recorded.
    Ref<QuarnEngine::Transform> MakeResettable(const char* name, Vector3 at)
    {
        Ref<QuarnEngine::GameObject> go = Make(name);
        go->AddComponent<Brenvik::ResettableObject>();
        go->get_transform()->set_localPosition(at);
        return go->get_transform();
    }

    Ref<TransformSnapshot> MakeSnapshot() { return Make("snapshot")->AddComponent<TransformSnapshot>(); }
};

// Gives only x and y, with six decimals each, so kA becomes "1.000000,2.000000". A change in z
// would not be seen by these comparisons.
std::string Text(Vector3 p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

std::string Where(const Ref<QuarnEngine::Transform>& transform)
{
    return Text(transform->get_localPosition());
}

// What a transition does to the placement and to the recorded baseline. A save followed by a
// restore leaves the object where it stands, so it looks like doing nothing until the baseline is
// tested as well.
enum class Outcome
{
    Nothing,
    Restores,
    SavesThenRestores,
};

TEST_F(TransformSnapshotTest, EachTransitionSavesRestoresOrLeavesThePlacementAsTheTableSays)
{
    struct Case
    {
        Brenvik::LevelState previous;
        Brenvik::LevelState state;
        Outcome outcome;
    };
    const Case cases[] = {
        // The same state again: a restart of a run restores, any other repeat does nothing.
        {LevelState::kSimulation, LevelState::kSimulation, Outcome::Restores},
        {LevelState::kSecondary, LevelState::kSecondary, Outcome::Restores},
        {LevelState::kBuilding, LevelState::kBuilding, Outcome::Nothing},
        {LevelState::kStopped, LevelState::kStopped, Outcome::Nothing},
        {LevelState::kNone, LevelState::kNone, Outcome::Nothing},
        // Into a run: from building or stopped a fresh snapshot, else a restore.
        {LevelState::kBuilding, LevelState::kSimulation, Outcome::SavesThenRestores},
        {LevelState::kStopped, LevelState::kSimulation, Outcome::SavesThenRestores},
        {LevelState::kAltBuilding, LevelState::kSimulation, Outcome::SavesThenRestores},
        {LevelState::kBuilding, LevelState::kSecondary, Outcome::SavesThenRestores},
        {LevelState::kNone, LevelState::kSimulation, Outcome::Restores},
        {LevelState::kSecondary, LevelState::kSimulation, Outcome::Restores},
        {LevelState::kFinished, LevelState::kSecondary, Outcome::Restores},
        // Into building: from stopped the placement is the new baseline, else a restore.
        {LevelState::kStopped, LevelState::kBuilding, Outcome::SavesThenRestores},
        {LevelState::kStopped, LevelState::kAltBuilding, Outcome::SavesThenRestores},
        {LevelState::kSimulation, LevelState::kBuilding, Outcome::Restores},
        {LevelState::kSecondary, LevelState::kAltBuilding, Outcome::Restores},
        // Stopping restores; the other states do nothing.
        {LevelState::kSimulation, LevelState::kStopped, Outcome::Restores},
        {LevelState::kSimulation, LevelState::kNone, Outcome::Nothing},
        {LevelState::kSimulation, LevelState::kPaused, Outcome::Nothing},
        {LevelState::kSimulation, LevelState::kOverlayOne, Outcome::Nothing},
        {LevelState::kSimulation, LevelState::kOverlayTwo, Outcome::Nothing},
        {LevelState::kSimulation, LevelState::kFinished, Outcome::Nothing},
        {LevelState::kSimulation, static_cast<LevelState>(10), Outcome::Nothing},
    };
    Ref<QuarnEngine::Transform> moved = MakeResettable("moved", kA);
    Ref<TransformSnapshot> snapshot = MakeSnapshot();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.previous << " to " << c.state);
        // Each row records A again and then moves the object to B, so no row depends on the
        // baseline left by the one before.
        moved->set_localPosition(kA);
        snapshot->Save();
        moved->set_localPosition(kB);
        snapshot->OnStateChanged(c.previous, c.state);
        // A restore puts A back; a save first makes B the baseline; nothing leaves B and the baseline A.
        EXPECT_EQ(Where(moved), Text(c.outcome == Outcome::Restores ? kA : kB));
        // The second half tests the baseline: the object goes to C and a plain restore shows what
        // was recorded. Over the two checks a restore reads A then A, a save with a restore B then
        // B, and no action B then A. The first check alone could not tell the last two apart.
        moved->set_localPosition(kC);
        snapshot->Restore();
        EXPECT_EQ(Where(moved), Text(c.outcome == Outcome::SavesThenRestores ? kB : kA));
    }
}

TEST_F(TransformSnapshotTest, RestorePutsBackRotationAndScaleAndSkipsADestroyedObject)
{
    Ref<QuarnEngine::Transform> kept = MakeResettable("kept", kA);
    // A quarter turn about z: the sine and the cosine of half of 90 degrees are both 0.7071.
    kept->set_localRotation(QuarnEngine::Quaternion{0.0f, 0.0f, 0.70710677f, 0.70710677f});
    kept->set_localScale(Vector3{2.0f, 2.0f, 1.0f});
    Ref<QuarnEngine::Transform> gone = MakeResettable("gone", kB);
    Ref<TransformSnapshot> snapshot = MakeSnapshot();
    snapshot->Save();
    ASSERT_EQ(snapshot->snapshots->Count(), 2);
    kept->set_localPosition(kC);
    kept->set_localRotation(QuarnEngine::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    kept->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
    // Destroyed after it was recorded, so the snapshot still holds an entry for it and the restore
    // has to step over that entry and go on with the others.
    QuarnEngine::Object::DestroyImmediate(gone->get_gameObject());
    snapshot->Restore();
    EXPECT_EQ(Where(kept), Text(kA));
    EXPECT_FLOAT_EQ(kept->get_localRotation().z, 0.70710677f);
    EXPECT_FLOAT_EQ(kept->get_localScale().x, 2.0f);
    // Saving builds the list from the objects that exist now, so the count falls from 2 to 1; the
    // restore alone need not remove the entry.
    snapshot->Save();
    EXPECT_EQ(snapshot->snapshots->Count(), 1) << "the destroyed object is dropped at the next save";
}

TEST_F(TransformSnapshotTest, AnInactiveObjectIsNeitherRecordedNorMovedBack)
{
    Ref<QuarnEngine::Transform> asleep = MakeResettable("asleep", kA);
    asleep->get_gameObject()->SetActive(false);
    Ref<TransformSnapshot> snapshot = MakeSnapshot();
    snapshot->Save();
    EXPECT_EQ(snapshot->snapshots->Count(), 0);
    // Made active again before the restore, so if it stays at B, that is because it was never
    // recorded and not because it is inactive now.
    asleep->get_gameObject()->SetActive(true);
    asleep->set_localPosition(kB);
    snapshot->Restore();
    EXPECT_EQ(Where(asleep), Text(kB));
}

TEST_F(TransformSnapshotTest, TheFirstUpdateAndAReplacedBridgeTakeASnapshotAChangedOneDoesNot)
{
    Ref<Brenvik::StateBroadcaster> broadcaster = MakeLevelState(0);
    Ref<Brenvik::BridgeController> bridge = Make("bridge")->AddComponent<Brenvik::BridgeController>();
    Ref<QuarnEngine::Transform> moved = MakeResettable("moved", kA);
    Ref<TransformSnapshot> snapshot = MakeSnapshot();
    // The bridge has to be in the scene before this frame, since the snapshot finds its level
    // controller during it. The first Update also takes the snapshot of A and clears the stale
    // mark.
    RunFrame(); // the initialisations and the first Update
    ASSERT_EQ(snapshot->levelController.Get(), static_cast<QuarnEngine::Component*>(bridge.Get()));
    EXPECT_FALSE(snapshot->snapshotStale);
    ASSERT_EQ(snapshot->snapshots->Count(), 1);

    moved->set_localPosition(kB);
    bridge->RaiseBridgeChanged(true);
    EXPECT_FALSE(snapshot->snapshotStale) << "a changed bridge keeps the snapshot";
    // The event only sets the mark and saves nothing at this point; the new snapshot is taken by
    // the next Update.
    bridge->RaiseBridgeChanged(false);
    EXPECT_TRUE(snapshot->snapshotStale) << "a replaced bridge asks for a new one";
    // Called directly in place of running a frame, so nothing else moves in between. It must
    // record B, which the move to C and the restore below then prove.
    snapshot->Update();
    moved->set_localPosition(kC);
    snapshot->Restore();
    EXPECT_EQ(Where(moved), Text(kB));

    // The broadcaster's announcements reach the table: stopping restores.
    moved->set_localPosition(kC);
    // Goes through the broadcaster and not through OnStateChanged, so it also shows that the
    // snapshot is listening. The object returns to B, the latest baseline, and not to A.
    broadcaster->ChangeState(LevelState::kStopped, true);
    EXPECT_EQ(Where(moved), Text(kB));
}
} // namespace TransformSnapshotTests
} // namespace GameTests
