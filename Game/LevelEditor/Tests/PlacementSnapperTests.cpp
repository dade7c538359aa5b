// Placement snapping over the physics world: the nearest chain edge within 1.5 units (none at 1.6,
// the last edge kept on a tie), and the holders' top edges (a short one found but failing, an occupied
// one never).
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/Placement/PlacementSnapper.h"
#include "Game/LevelEditor/Tests/SnapTargets.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Transform.h"

namespace GameTests
{
using Brenvik::ElementHolder;
using Brenvik::LevelEditorObject;
using Brenvik::SnapCandidate;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Calls the snapper directly, without the move tool, so the results are raw: nothing here is
// rounded to a grid or clamped to the level area.
class PlacementSnapperTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        MakeSimulation();
        m_Stepper->StartStepping();
        m_Snapper = Make("Snapper")->AddComponent<Brenvik::PlacementSnapper>();
        Ref<QuarnEngine::GameObject> go = Make("Dragged");
        // Inactive until the kind is set, so the object wakes with it.
        go->SetActive(false);
        m_Object = go->AddComponent<LevelEditorObject>();
        m_Object->kind = Brenvik::EditorObjectKindId::Portal;
        go->SetActive(true);
    }
    void Chain(std::initializer_list<Vector2> points) { MakeSnapChain(*this, points); }
    Ref<ElementHolder> Holder(float x, float y, float width) { return MakeSnapHolder(*this, x, y, width); }
    // Targets must be made before this call: the frames let the physics world take in the new
    // colliders, and a search made earlier could miss them.
    void Settle()
    {
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
    }
    bool Surface(float x, float y, SnapCandidate& candidate, float& angle)
    {
        return m_Snapper->FindSurfaceSnap(m_Object, ScriptRuntime::Out(angle), ScriptRuntime::Out(candidate), x, y);
    }

    Ref<Brenvik::PlacementSnapper> m_Snapper;
    Ref<LevelEditorObject> m_Object;
};
} // namespace

TEST_F(PlacementSnapperTest, TheSurfaceSnapTakesTheNearestEdgeWithinItsRadiusAndKeepsItsLastOnATie)
{
    // Two level edges 2 units apart for the nearest and tie cases, and an upright one at x = 20,
    // far enough away to be tested alone.
    Chain({Vector2{-5, 0}, Vector2{5, 0}});
    Chain({Vector2{-5, 2}, Vector2{5, 2}});
    Chain({Vector2{20, 0}, Vector2{20, 10}});
    Settle();
    SnapCandidate candidate{};
    float angle = -1.0f;
    EXPECT_FALSE(Surface(21.6f, 5.0f, candidate, angle)) << "1.6 units from the only edge near";
    // 20 - 18.8 = 1.2, inside the radius of 1.5. The edge runs straight up, hence the angle of 90
    // degrees.
    ASSERT_TRUE(Surface(18.8f, 5.0f, candidate, angle));
    EXPECT_NEAR(candidate.distance, 1.2f, 1e-4f);
    EXPECT_NEAR(angle, 90.0f, 1e-3f);
    EXPECT_EQ(candidate.closestPoint, (Vector2{20.0f, 5.0f}));
    // 0.5 from the lower edge and 1.5 from the upper one.
    ASSERT_TRUE(Surface(0.0f, 0.5f, candidate, angle));
    EXPECT_EQ(candidate.start.y, 0.0f) << "the lower edge is nearer";
    // The point is 1 unit from both edges. The lower one is kept although its chain was made
    // before the upper one's.
    ASSERT_TRUE(Surface(0.0f, 1.0f, candidate, angle));
    EXPECT_EQ(candidate.start.y, 0.0f) << "a tie keeps the edge taken last";
    EXPECT_EQ(candidate.distance, 0.0f);
}

TEST_F(PlacementSnapperTest, AShortHolderIsFoundButFailsAndAnOccupiedOneIsNeverFound)
{
    Ref<ElementHolder> narrow = Holder(0.0f, 0.0f, 1.0f);
    Ref<ElementHolder> wide = Holder(10.0f, 0.0f, 3.0f);
    Settle();
    float angle = -1.0f;
    Vector2 midpoint{};
    SnapCandidate candidate{};
    Ref<ElementHolder> found;
    // The width test is strict, so 1 against a minimum of 1 fails. The holder and midpoint are
    // filled in all the same, so a caller must go by the returned value and not by whether a
    // holder came back.
    EXPECT_FALSE(m_Snapper->FindHolderSnap(ScriptRuntime::Out(angle), ScriptRuntime::Out(midpoint), ScriptRuntime::Out(candidate),
                                           ScriptRuntime::Out(found), m_Object, 0.0f, 1.0f, 1.0f))
        << "a top edge of 1 is not wider than 1";
    EXPECT_EQ(found.Get(), narrow.Get());
    EXPECT_EQ(midpoint, (Vector2{0.0f, 0.5f}));
    // The same minimum of 1, now met by a top edge of 3.
    EXPECT_TRUE(m_Snapper->FindHolderSnap(ScriptRuntime::Out(angle), ScriptRuntime::Out(midpoint), ScriptRuntime::Out(candidate),
                                          ScriptRuntime::Out(found), m_Object, 10.0f, 1.0f, 1.0f));
    EXPECT_EQ(found.Get(), wide.Get());
    // A bare child under the hold transform is enough to make the holder occupied; it needs no
    // editor object component and no call to Attach.
    Make("Occupant", wide->holdTransform->get_gameObject());
    EXPECT_EQ(m_Snapper->FindHolder(m_Object, 10.0f, 1.0f).Get(), nullptr) << "occupied";
}
} // namespace GameTests
