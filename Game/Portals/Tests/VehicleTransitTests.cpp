// Vehicles passing through portal pairs in the level scene with a portal pair added on the ground: the
// clone follows at the partner and swaps in once the centre of mass has crossed, the passage ends when
// both sets have left the portals and is counted only after a swap; the least upward exit speed; the
// inactive clone reused; the wrong portal; vehicles of kind 3 staying out; a lone portal leading nowhere;
// the sounds and the portals' particle emission following the passage.
#include "Game/Bridge/Tests/BridgeRunFixture.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalParticles.h"
#include "Game/Portals/PortalSounds.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Vehicles/LevelStatisticsRecorder.h"
#include "Game/Vehicles/Statistics/PairStreakEntry.h"
#include "Game/Vehicles/Statistics/PairStreakStatistic.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include <cmath>
#include <vector>

namespace GameTests
{
using Brenvik::Portal;
using Brenvik::Vehicle;
using Brenvik::VehicleBodySet;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
constexpr int32_t kPortalLayer = 20;
constexpr float kEntryX = -7.0f;
constexpr float kExitX = 20.0f;

class VehicleTransitTest : public BridgeRunFixture
{
public:
    void SetUp() override
    {
        BridgeRunFixture::SetUp();
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        m_Tags->RegisterLayer(kPortalLayer, core::string(Brenvik::LevelNames::kPortalLayer));
        SetManagerInContext(kTagManagerSlot, m_Tags);
        Portal::get_activePairs()->Clear();
    }

    void TearDown() override
    {
        BridgeRunFixture::TearDown();
        OstrevanAudio::AudioController::ClearPlayed();
        SetManagerInContext(kTagManagerSlot, nullptr);
        DestroySingleObject(m_Tags);
    }

    // A portal of that pair: a static body with a tall, thin trigger on the portal layer, turned by the
    // Euler angles; its fields set before it wakes.
    Ref<Portal> MakePortal(int32_t pair, float x, Vector3 euler = {})
    {
        Ref<QuarnEngine::GameObject> object = Make("portal");
        object->SetActive(false);
        object->set_layer(kPortalLayer);
        object->get_transform()->set_position(Vector3{x, 1.5f, 0.0f});
        object->get_transform()->set_rotation(Quaternion::Euler(euler));
        object->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 0;
        Ref<Brenvik::FarseerBoxCollider> trigger = object->AddComponent<Brenvik::FarseerBoxCollider>();
        trigger->size = Vector2{0.4f, 3.0f};
        trigger->isTrigger = true;
        Ref<Portal> portal = object->AddComponent<Portal>();
        portal->pairNumber = pair;
        if (m_WithParticles)
        {
            // The effect below the portal, as a level scene carries it.
            Ref<QuarnEngine::GameObject> effect = Make("portal particles", object);
            Ref<QuarnEngine::ParticleSystem> particles = effect->AddComponent<QuarnEngine::ParticleSystem>();
            effect->AddComponent<Brenvik::PortalParticles>()->particles = particles;
            m_Particles.push_back(particles);
        }
        object->SetActive(true);
        return portal;
    }

    // The level scene with one vehicle left of a portal pair: the entry facing the vehicle, the exit on
    // the far ground turned over so that the vehicle goes on in the same direction (a plain shift).
    Ref<Vehicle> StartScene(float vehicleX = -10.0f, float speed = 1.5f)
    {
        Brenvik::LevelSceneLayout layout = Layout();
        layout.firstVehicleX = vehicleX;
        layout.vehicleSpeed = speed;
        BuildScene(layout);
        m_Entry = MakePortal(1, kEntryX);
        m_Exit = MakePortal(1, kExitX, Vector3{0.0f, 180.0f, 0.0f});
        m_Statistics = Make("passages")->AddComponent<Brenvik::PairStreakStatistic>();
        Simulate(1);
        Ref<Vehicle> vehicle = m_Scene.vehicles[0];
        vehicle->add_ActiveBodiesChanged(System::Action<>::FromLambda([this] { ++m_Swaps; }));
        return vehicle;
    }

    // Frames until done says so or the limit is reached; false at the limit.
    template <class Done> bool RunUntil(Done done, int32_t limit = 1500)
    {
        for (int32_t i = 0; i < limit; ++i)
        {
            if (done())
                return true;
            RunFrame();
        }
        return done();
    }

    static bool Played(const char* sound)
    {
        return OstrevanAudio::AudioController::get_PlayedItems()->Contains(System::String::FromUtf8(sound));
    }

    static Ref<Brenvik::FarseerRigidbody> Body(const Ref<VehicleBodySet>& set, int32_t index)
    {
        return (*set->rigidbodies)[index];
    }

    TagManager* m_Tags = nullptr;
    bool m_WithParticles = false;
    std::vector<Ref<QuarnEngine::ParticleSystem>> m_Particles; // in the order the portals were made
    Ref<Portal> m_Entry;
    Ref<Portal> m_Exit;
    Ref<Brenvik::PairStreakStatistic> m_Statistics;
    int32_t m_Swaps = 0;
};
} // namespace

TEST_F(VehicleTransitTest, AVehicleDrivesThroughAPairAndEmergesAtThePartner)
{
    Ref<Vehicle> vehicle = StartScene();
    Make("sounds", vehicle->get_gameObject())->AddComponent<Brenvik::PortalSounds>();
    Ref<VehicleBodySet> home = vehicle->get_bodies();
    ASSERT_TRUE(RunUntil([&] { return vehicle->HasClone(); })) << "the entry's trigger starts a passage";
    EXPECT_TRUE(Played("portal_enter"));
    EXPECT_EQ(vehicle->portal.Get(), m_Entry.Get());
    EXPECT_TRUE(m_Entry->HasVehicles());
    EXPECT_TRUE(m_Exit->HasVehicles());
    Ref<VehicleBodySet> clone = vehicle->clone;
    EXPECT_TRUE(clone->get_gameObject()->get_activeSelf());
    RunFrame();
    if (vehicle->clone.Get() == clone.Get())
    {
        // The clone stands where the pair takes the active set, with its velocity.
        const Vector2 mapped = m_Entry->MapPoint(Body(home, 0)->get_position());
        EXPECT_NEAR(Body(clone, 0)->get_position().x, mapped.x, 1e-3f);
        EXPECT_NEAR(Body(clone, 0)->get_position().y, mapped.y, 1e-3f);
        EXPECT_NEAR(mapped.x - Body(home, 0)->get_position().x, kExitX - kEntryX, 1e-3f);
    }

    ASSERT_TRUE(RunUntil([&] { return m_Swaps > 0; })) << "the centre of mass crosses";
    EXPECT_EQ(m_Swaps, 1);
    EXPECT_EQ(vehicle->get_bodies().Get(), clone.Get());
    EXPECT_EQ(vehicle->clone.Get(), home.Get()) << "the old set follows";
    EXPECT_EQ(vehicle->portal.Get(), m_Exit.Get());
    EXPECT_TRUE(vehicle->mirrored);
    EXPECT_GT(vehicle->GetCenterOfMass().x, kExitX);
    EXPECT_GT(vehicle->GetVelocity().x, 0.0f) << "it goes on the same way";

    ASSERT_TRUE(RunUntil([&] { return !vehicle->HasClone(); })) << "both sets leave the portals";
    EXPECT_EQ(m_Swaps, 1) << "swapped once";
    EXPECT_FALSE(home->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(m_Entry->HasVehicles());
    Ref<Brenvik::PairStreakEntry> passage = m_Statistics->EntryOf(vehicle->get_gameObject());
    ASSERT_TRUE(passage) << "one passage counted";
    EXPECT_EQ(passage->lastFirst.Get(), m_Exit.Get()) << "the exit portal first";
    EXPECT_EQ(passage->lastSecond.Get(), m_Entry.Get());
    EXPECT_EQ(m_Statistics->entries->Count(), 1);
    EXPECT_TRUE(Played("portal_leave"));
    EXPECT_TRUE(Portal::get_activePairs()->Contains(1));
    for (int32_t i = 0; i < 100; ++i)
        RunFrame();
    EXPECT_GT(vehicle->GetCenterOfMass().x, kExitX + 1.0f);
    EXPECT_NEAR(vehicle->GetCenterOfMass().y, Body(vehicle->get_bodies(), 0)->get_position().y, 0.5f);
}

// Each portal's effect emits exactly while a vehicle is inside that portal: off before the vehicle
// arrives, on at both mouths during the passage, off at each once the vehicle has left it.
TEST_F(VehicleTransitTest, APortalsParticlesEmitExactlyWhileAVehicleIsInside)
{
    m_WithParticles = true;
    Ref<Vehicle> vehicle = StartScene();
    ASSERT_EQ(m_Particles.size(), 2u);
    const Ref<Portal> portals[] = {m_Entry, m_Exit};
    bool everOn[] = {false, false};
    int32_t mismatches = 0;
    auto check = [&] {
        for (int32_t i = 0; i < 2; ++i)
        {
            const bool emitting = m_Particles[i]->get_emission().get_enabled();
            mismatches += emitting != portals[i]->HasVehicles() ? 1 : 0;
            everOn[i] = everOn[i] || emitting;
        }
    };
    check();
    EXPECT_FALSE(m_Particles[0]->get_emission().get_enabled()) << "no vehicle inside before the passage";
    bool passed = false;
    ASSERT_TRUE(RunUntil([&] {
        check();
        passed = passed || m_Swaps > 0;
        return passed && !vehicle->HasClone();
    })) << "the vehicle passes through and leaves both portals";
    check();
    EXPECT_EQ(mismatches, 0) << "the flag follows the vehicles inside at every frame";
    EXPECT_TRUE(everOn[0]);
    EXPECT_TRUE(everOn[1]);
    EXPECT_FALSE(m_Particles[0]->get_emission().get_enabled());
    EXPECT_FALSE(m_Particles[1]->get_emission().get_enabled());
}

// Half way into the entry, then backwards out of it: the centre of mass never crosses.
TEST_F(VehicleTransitTest, AVehicleThatBacksOutNeverSwapsAndCountsNoPassage)
{
    Ref<Vehicle> vehicle = StartScene(kEntryX - 0.9f, -1.5f);
    Ref<VehicleBodySet> home = vehicle->get_bodies();
    ASSERT_TRUE(RunUntil([&] { return vehicle->HasClone(); }, 20));
    ASSERT_TRUE(RunUntil([&] { return !vehicle->HasClone(); }));
    EXPECT_EQ(m_Swaps, 0);
    EXPECT_FALSE(vehicle->mirrored);
    EXPECT_EQ(vehicle->get_bodies().Get(), home.Get());
    EXPECT_EQ(m_Statistics->entries->Count(), 0) << "no passage counted";
    EXPECT_FALSE(m_Entry->HasVehicles());
    EXPECT_FALSE(m_Exit->HasVehicles());
    EXPECT_LT(vehicle->GetCenterOfMass().x, kEntryX - 1.0f);
}

TEST_F(VehicleTransitTest, ASecondPassageReusesTheInactiveClone)
{
    Ref<Vehicle> vehicle = StartScene(kEntryX - 0.9f, -1.5f);
    ASSERT_TRUE(RunUntil([&] { return vehicle->HasClone(); }, 20));
    Ref<VehicleBodySet> first = vehicle->clone;
    ASSERT_TRUE(RunUntil([&] { return !vehicle->HasClone(); }));
    const int32_t children = vehicle->get_transform()->get_childCount();
    ASSERT_EQ(vehicle->bodySets->Count(), 2);

    vehicle->OnPortalTouched(vehicle->get_bodies(), m_Entry);
    RunFrame();
    ASSERT_TRUE(vehicle->HasClone());
    EXPECT_EQ(vehicle->clone.Get(), first.Get()) << "the same set again";
    EXPECT_EQ(vehicle->bodySets->Count(), 2);
    EXPECT_EQ(vehicle->get_transform()->get_childCount(), children) << "no new object";
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
}

TEST_F(VehicleTransitTest, TouchingAPortalOfAnotherPairMidPassageDestroysTheVehicle)
{
    Ref<Vehicle> vehicle = StartScene();
    Ref<Portal> stranger = MakePortal(2, -30.0f);
    RunFrame();
    int32_t reason = -1;
    vehicle->add_Destroyed(System::Action<Brenvik::DestroyInfo>::FromLambda(
        [&reason](Brenvik::DestroyInfo info) { reason = info.kind; }));
    ASSERT_TRUE(RunUntil([&] { return vehicle->HasClone(); }));
    Ref<VehicleBodySet> set = vehicle->get_bodies();
    Ref<GamePhysics::Fixture> tyre = Body(set, 1)->GetComponent<Brenvik::FarseerCollider>()->get_fixture();
    Ref<GamePhysics::Fixture> mouth = stranger->GetComponent<Brenvik::FarseerCollider>()->get_fixture();
    bool accept = true;
    set->OnTriggerEntered(tyre, mouth, Ref<GamePhysics::Contact>(), accept);
    EXPECT_EQ(reason, Brenvik::DestroyInfo::kWrongPortal);
    EXPECT_FALSE(accept);
    EXPECT_TRUE(vehicle->get_isDestroyed());
}

// Touches while a clone exists, by vehicles of kind 3 and of lone portals start nothing.
TEST_F(VehicleTransitTest, TouchesThatStartNoPassage)
{
    Ref<Vehicle> vehicle = StartScene();
    Ref<Portal> lone = MakePortal(7, -30.0f);
    RunFrame();
    LogCapture log;
    vehicle->OnPortalTouched(vehicle->get_bodies(), lone);
    EXPECT_FALSE(vehicle->entering) << "a lone portal leads nowhere";
    vehicle->OnPortalTouched(vehicle->get_bodies(), lone);
    EXPECT_EQ(CountOf(log, LogType::Error), 1) << "said once";

    vehicle->kind = 3;
    ASSERT_FALSE(RunUntil([&] { return vehicle->IsInPortal(); }, 400)) << "kind 3 never enters";
    EXPECT_GT(vehicle->GetCenterOfMass().x, kEntryX + 1.0f) << "it drove through the entry";

    vehicle->kind = 0;
    vehicle->OnPortalTouched(vehicle->get_bodies(), m_Entry);
    RunFrame();
    ASSERT_TRUE(vehicle->HasClone());
    Ref<VehicleBodySet> clone = vehicle->clone;
    vehicle->OnPortalTouched(vehicle->get_bodies(), m_Exit);
    EXPECT_FALSE(vehicle->entering) << "no second passage";
    RunFrame();
    EXPECT_EQ(vehicle->clone.Get(), clone.Get());
}

// The portal's right axis points up at the exit, or down: the pair turns a rightward velocity of 0.5.
TEST_F(VehicleTransitTest, AnUpwardExitHasTheLeastExitSpeedAndADownwardOneKeepsItsSpeed)
{
    struct Case
    {
        int32_t pair;
        float exitTurn;
        Vector2 velocity;
    };
    const Case cases[] = {{5, -90.0f, {0.0f, 2.0f}}, {6, 90.0f, {0.0f, -0.5f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.exitTurn);
        Ref<Vehicle> vehicle = StartScene();
        Ref<Portal> entry = MakePortal(c.pair, -30.0f);
        MakePortal(c.pair, -40.0f, Vector3{0.0f, 0.0f, c.exitTurn});
        RunFrame();
        vehicle->OnPortalTouched(vehicle->get_bodies(), entry);
        RunFrame();
        ASSERT_TRUE(vehicle->HasClone());
        Ref<VehicleBodySet> clone = vehicle->clone;
        for (int32_t i = 0; i < vehicle->get_bodies()->rigidbodies->Count(); ++i)
        {
            Body(vehicle->get_bodies(), i)->set_velocity(Vector2{0.5f, 0.0f});
            Body(vehicle->get_bodies(), i)->set_angularVelocity(0.0f);
        }
        vehicle->SwapToClone();
        ASSERT_EQ(vehicle->get_bodies().Get(), clone.Get());
        for (int32_t i = 0; i < clone->rigidbodies->Count(); ++i)
        {
            EXPECT_NEAR(Body(clone, i)->get_velocity().x, c.velocity.x, 1e-4f);
            EXPECT_NEAR(Body(clone, i)->get_velocity().y, c.velocity.y, 1e-4f);
        }
        TearDownScene();
        m_Swaps = 0;
    }
}
} // namespace GameTests
