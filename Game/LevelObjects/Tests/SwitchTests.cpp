// Switches in the level scene with real bodies: who may press a pressure plate (the others fall through
// it), momentary and toggle drives of the channel's listeners, the toggle's debounce, several bodies on
// one plate, a body destroyed on it, the impact switch consuming one entity, channel numbers handed out,
// and fixtures that are no game collider.
#include "Game/LevelObjects/ImpactSwitch.h"
#include "Game/LevelObjects/ImpactingObject.h"
#include "Game/LevelObjects/Projectile.h"
#include "Game/LevelObjects/Tests/SwitchSceneFixture.h"
#include "Game/LevelRuntime/Vehicle.h"
#include "Game/LevelRuntime/VehicleBodySet.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "StandIns/GamePhysics2D/Body.h"

namespace GameTests
{
using Brenvik::DestroyInfo;
using Brenvik::ImpactSwitch;
using Brenvik::PressureSwitch;
using Brenvik::Switch;
using Brenvik::SwitchableObject;
using Brenvik::Vehicle;

namespace
{
class SwitchTest : public SwitchSceneFixture
{
public:
    // Runs the simulation state for steps, from a fresh start.
    void Run(int32_t steps) { Simulate(steps); }
    void Steps(int32_t steps)
    {
        for (int32_t i = 0; i < steps; ++i)
            RunFrame();
    }
};
} // namespace

TEST_F(SwitchTest, OnlyAllowedVehiclesPressWhileSimulatingAndTheOthersFallThrough)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> allowed;
        int32_t kind;
        bool excluded;
        int32_t state;
        bool pressed;
    };
    const Case cases[] = {
        {"any kind", {}, 0, false, 1, true},        {"allowed kind", {2, 3}, 3, false, 1, true},
        {"secondary state", {}, 0, false, 3, true}, {"kind not allowed", {2, 3}, 0, false, 1, false},
        {"excluded", {}, 0, true, 1, false},        {"finished state", {}, 0, false, 7, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BuildSwitchScene();
        Ref<PressureSwitch> plate = MakePlate<PressureSwitch>(-20.0f);
        for (int32_t kind : c.allowed)
            plate->allowedKinds->Add(kind);
        Ref<SwitchableObject> door = MakeSwitchable(1, true, false);
        Ref<Vehicle> vehicle = DropVehicle(-20.0f, kPlateTop, c.kind);
        vehicle->excluded = c.excluded;
        Steps(3); // initialisations, while building
        Run(0);
        // The stepper keeps stepping the world while the state reads otherwise.
        m_Scene.broadcaster->state = c.state;
        Steps(60);
        ASSERT_EQ(plate->id, 1);
        ASSERT_TRUE(plate->registry.Get() == m_Registry.Get());
        EXPECT_EQ(plate->touching->Count(), c.pressed ? 2 : 0) << "both wheels";
        EXPECT_EQ(Played(Switch::kPressSound), c.pressed ? 1 : 0);
        EXPECT_EQ(m_Registry->IsOn(1), c.pressed);
        EXPECT_EQ(door->get_IsOn(), c.pressed);
        if (c.pressed)
            EXPECT_GT(HeightAbovePlate(vehicle), 0.0f) << "resting on the plate";
        else
            EXPECT_LT(HeightAbovePlate(vehicle), -0.5f) << "fell through the plate";
        TearDownScene();
        Switch::nextId = 1;
    }
}
} // namespace GameTests
