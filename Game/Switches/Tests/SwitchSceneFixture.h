#pragma once
// Switches in the level scene of the first bridge run: a switch registry, plates (static boxes 4 wide,
// high above the ground) carrying a switch, and vehicles (motors at rest) dropped onto them, so presses
// come from the physics step's real contacts.
#include "Game/Bridge/Tests/BridgeRunFixture.h"
#include "Game/Switches/PressureSwitch.h"
#include "Game/Switches/SwitchRegistry.h"
#include "Game/Switches/SwitchableObject.h"

#include <cstdint>

namespace GameTests
{
class SwitchSceneFixture : public BridgeRunFixture
{
public:
    static constexpr float kPlateTop = 2.1f;

    // The scene without its own vehicles, with a registry; the level in kBuilding.
    void BuildSwitchScene();
    // A plate at x carrying a switch of type T, its fields set before it wakes.
    template <class T> Ref<T> MakePlate(float x, bool momentary = true)
    {
        Ref<QuarnEngine::GameObject> plate = PlateObject(x);
        Ref<T> added = plate->AddComponent<T>();
        added->momentary = momentary;
        plate->SetActive(true);
        return added;
    }
    // A vehicle of that kind whose wheels rest lift above y (the plate's top or the ground's), its motors
    // at speed (0: at rest).
    Ref<Brenvik::Vehicle> DropVehicle(float x, float y, int32_t kind, float lift = 0.05f, float speed = 0.0f);
    // An inactive static box centred at (x, y), a trigger when asked, among the scene's roots.
    Ref<QuarnEngine::GameObject> Slab(const char* name, float x, float y, QuarnEngine::Vector2 size,
                                      bool trigger = false);
    // A switch-driven object subscribed to the channel in the roles given.
    Ref<Brenvik::SwitchableObject> MakeSwitchable(int32_t channel, bool asOn, bool asOff);
    // Whole player-loop frames.
    void Steps(int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i)
            RunFrame();
    }
    // The vehicle's chassis height above the plate's top (negative: below it).
    float HeightAbovePlate(const Ref<Brenvik::Vehicle>& vehicle);
    // A fixture of the vehicle's body (0 chassis, 1 and 2 wheels).
    static Ref<GamePhysics::Fixture> FixtureOf(const Ref<Brenvik::Vehicle>& vehicle, int32_t body = 0);
    int32_t Played(const char* sound) const;

    Ref<Brenvik::SwitchRegistry> m_Registry;

private:
    Ref<QuarnEngine::GameObject> PlateObject(float x);
};
} // namespace GameTests
