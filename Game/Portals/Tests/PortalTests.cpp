// Portals and their pairs: partners found by pair number (a lone portal has none, maps every argument to
// itself and says so once), points, directions and angles mapped through a pair, mirrored and rotated
// pairs mapping back through the partner, the pairs used kept for the statistics state only, the
// vehicles inside told to change listeners, the building interaction's pair list, and the sounds.
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalSounds.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/Quaternion.h"

#include <cmath>

namespace GameTests
{
using Brenvik::Portal;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Places portals in a live scene and checks their pairing and mappings against values worked by
// hand or taken from the two transforms. The started portals and the numbers of the pairs in use
// are static lists on Portal, shared between tests, so each test must begin with both empty. A
// portal can start before its partner exists and still find it later. The last tests follow a
// vehicle, the level state and the pair list as they react to those portals.
class PortalTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // The pair numbers are static and could carry over from an earlier test, so they are
        // cleared here; the portal list is only checked, since destroyed portals must take
        // themselves off it.
        Portal::get_activePairs()->Clear();
        EXPECT_EQ(Portal::get_portals()->Count(), 0) << "every portal of an earlier test went with it";
        m_Broadcaster = MakeLevelState(0);
    }

    // A started portal of that pair at (x, y), turned by the Euler angles.
    Ref<Portal> MakePortal(int32_t pair, float x, float y, Vector3 euler = {})
    {
        // Its fields are set before it wakes, as a scene brings them.
        Ref<QuarnEngine::GameObject> object = Make("portal");
        object->SetActive(false);
        object->get_transform()->set_position(Vector3{x, y, 0.0f});
        object->get_transform()->set_rotation(Quaternion::Euler(euler));
        Ref<Portal> portal = object->AddComponent<Portal>();
        portal->pairNumber = pair;
        object->SetActive(true);
        // Frames run before the return so that the portal has started, which the partner search
        // and the pair list tests count on.
        RunFrame();
        RunFrame();
        return portal;
    }

    static void ExpectNear(Vector2 actual, Vector2 expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    }

    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
};
} // namespace

TEST_F(PortalTest, PartnersShareThePairNumberAndALonePortalHasNone)
{
    Ref<Portal> a = MakePortal(1, 0.0f, 0.0f);
    Ref<Portal> lone = MakePortal(2, 5.0f, 0.0f);
    // Made after the lone portal, so the two partners are not neighbours in order of creation and
    // only the number can match them.
    Ref<Portal> b = MakePortal(1, 10.0f, 0.0f);
    ASSERT_TRUE(a->started && b->started && lone->started);
    EXPECT_EQ(a->FindPartner().Get(), b.Get());
    EXPECT_EQ(b->FindPartner().Get(), a.Get());
    EXPECT_FALSE(lone->FindPartner());
}

TEST_F(PortalTest, ALonePortalMapsEveryArgumentToItselfAndSaysSoOnce)
{
    // The portal stands off the origin and is turned by 40 degrees, so a mapping that applied its
    // own transform without a partner would change the arguments.
    Ref<Portal> lone = MakePortal(2, 5.0f, 1.0f, Vector3{0.0f, 0.0f, 40.0f});
    LogCapture log;
    ExpectNear(lone->MapPoint(Vector2{1.0f, 2.0f}), Vector2{1.0f, 2.0f});
    ExpectNear(lone->MapDirection(Vector2{1.0f, 0.0f}), Vector2{1.0f, 0.0f});
    ExpectNear(lone->MapPointFromPartner(Vector2{3.0f, 4.0f}), Vector2{3.0f, 4.0f});
    EXPECT_FLOAT_EQ(lone->MapAngle(30.0f), 30.0f);
    EXPECT_FLOAT_EQ(lone->MapScaleX(2.0f), 2.0f);
    // One capture spans all five calls, so the error belongs to the portal's first failed mapping
    // and not to each method.
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
}

TEST_F(PortalTest, MappingsMirrorThroughThePair)
{
    Ref<Portal> a = MakePortal(1, 0.0f, 0.0f);
    Ref<Portal> b = MakePortal(1, 10.0f, 0.0f);
    struct Case
    {
        Vector2 in;
        bool isPoint;
        Vector2 out;
    };
    // With both mouths unturned at x = 0 and x = 10, a point's x becomes 10 - x and y stays: 1
    // gives 9 and -2 gives 12. A direction has no position, so its x only changes sign.
    const Case cases[] = {
        {{1.0f, 2.0f}, true, {9.0f, 2.0f}},
        {{1.0f, 0.0f}, false, {-1.0f, 0.0f}},
        {{-2.0f, -1.0f}, true, {12.0f, -1.0f}},
        {{0.5f, 3.0f}, false, {-0.5f, 3.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in.x);
        ExpectNear(c.isPoint ? a->MapPoint(c.in) : a->MapDirection(c.in), c.out);
    }
    // A mirror reverses the sense of rotation, so the angle changes sign, as does the x scale
    // below.
    EXPECT_NEAR(a->MapAngle(30.0f), -30.0f, 1e-4f);
    EXPECT_TRUE(a->SameOrientation());
    EXPECT_FLOAT_EQ(a->MapScaleX(1.5f), -1.5f);
}

// Whatever the two mouths' turns and mirrors, mapping into the partner and back from it gives the
// argument again, and a point goes where the two transforms take it.
TEST_F(PortalTest, MirroredAndRotatedPairsMapBackThroughThePartner)
{
    struct Case
    {
        Vector3 first;
        Vector3 second;
        bool same;
    };
    // The half turn about y decides the orientation: on one mouth only it gives false, on both or
    // neither true. The turns about z do not matter.
    const Case cases[] = {
        {{0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, -70.0f}, true},
        {{0.0f, 180.0f, 0.0f}, {0.0f, 0.0f, 45.0f}, false},
        {{0.0f, 180.0f, 20.0f}, {0.0f, 180.0f, 110.0f}, true},
    };
    // Portals of earlier cases are still in the scene, so each case takes a new number; a repeated
    // one would put four portals in one pair.
    int32_t pair = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(pair);
        Ref<Portal> a = MakePortal(pair, 1.0f, 2.0f, c.first);
        Ref<Portal> b = MakePortal(pair, -4.0f, 7.0f, c.second);
        ++pair;
        EXPECT_EQ(a->SameOrientation(), c.same);
        const Vector2 point{3.0f, -1.5f};
        const Vector2 direction{0.6f, 0.8f};
        ExpectNear(a->MapPointFromPartner(a->MapPoint(point)), point);
        ExpectNear(a->MapDirectionFromPartner(a->MapDirection(direction)), direction);

        // The expected point is worked out without the portal's mapping: into the first mouth's
        // space, x negated, then out through the second. In the second case (3, -1.5) is (-2,
        // -3.5) locally, becomes (2, -3.5) and comes out near (-0.111, 5.939).
        Vector3 local = a->get_transform()->InverseTransformPoint(Vector3{point.x, point.y, 0.0f});
        local.x = -local.x;
        local.z = 0.0f;
        const Vector3 expected = b->get_transform()->TransformPoint(local);
        ExpectNear(a->MapPoint(point), Vector2{expected.x, expected.y});

        const float there = a->MapAngle(25.0f);
        // The way back goes through the partner's own MapAngle. Angles may differ by whole turns,
        // so 385 against 25 leaves a remainder of 0 and passes.
        EXPECT_NEAR(std::remainder(b->MapAngle(there) - 25.0f, 360.0f), 0.0f, 1e-3f);
    }
}

TEST_F(PortalTest, ActivePairsAreKeptForTheStatisticsStateAndEmptiedByOthers)
{
    Ref<Portal> a = MakePortal(3, 0.0f, 0.0f);
    MakePortal(3, 10.0f, 0.0f);
    int32_t changes = 0;
    a->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&changes](Ostrevan::IChangeSource*) { ++changes; }));
    Ref<Brenvik::Vehicle> vehicle = Make("vehicle")->AddComponent<Brenvik::Vehicle>();

    a->AddVehicle(vehicle);
    // Adding the same vehicle again leaves one entry but still calls the listeners, hence two
    // changes for one vehicle.
    a->AddVehicle(vehicle);
    EXPECT_EQ(a->vehicles->Count(), 1);
    EXPECT_TRUE(a->HasVehicles());
    EXPECT_TRUE(Portal::get_activePairs()->Contains(3));
    EXPECT_EQ(changes, 2);
    // The state that keeps the pairs has to come first, as the building state after it empties the
    // list.
    m_Broadcaster->ChangeState(Brenvik::LevelState::kOverlayOne, true);
    EXPECT_TRUE(Portal::get_activePairs()->Contains(3)) << "kept for the statistics";
    m_Broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    EXPECT_EQ(Portal::get_activePairs()->Count(), 0);
    // One removal is enough although the vehicle was added twice.
    a->RemoveVehicle(vehicle);
    EXPECT_FALSE(a->HasVehicles());
}
} // namespace GameTests

namespace GameTests
{
TEST_F(PortalTest, ThePairListFollowsThePortalsAsTheyStartAndGo)
{
    Ref<Portal> early = MakePortal(4, 0.0f, 0.0f);
    Ref<Brenvik::PortalPairRegistry> registry = Make("pairs")->AddComponent<Brenvik::PortalPairRegistry>();
    ASSERT_EQ(registry->pairs->Count(), 1) << "a portal started before the list is taken in";
    // The partner fills the second place of the record that the early portal opened, while the
    // portal of pair 6 opens its own, so three portals make two records.
    Ref<Portal> partner = MakePortal(4, 10.0f, 0.0f);
    Ref<Portal> other = MakePortal(6, 20.0f, 0.0f);
    ASSERT_EQ(registry->pairs->Count(), 2);
    EXPECT_EQ((*registry->pairs)[0]->first.Get(), early.Get());
    EXPECT_EQ((*registry->pairs)[0]->second.Get(), partner.Get());
    EXPECT_EQ((*registry->pairs)[1]->first.Get(), other.Get());

    // Losing one portal removes the whole record of pair 4, though the early portal still exists:
    // the record of pair 6 moves to index 0, and Portal's own list keeps two portals.
    QuarnEngine::Object::DestroyImmediate(partner->get_gameObject());
    ASSERT_EQ(registry->pairs->Count(), 1) << "the record of a destroyed portal goes";
    EXPECT_EQ((*registry->pairs)[0]->first.Get(), other.Get());
    EXPECT_EQ(Portal::get_portals()->Count(), 2);
}
} // namespace GameTests
