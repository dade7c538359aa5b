/*
 * Builds the scenes that the switch tests share and reads results back from them. BuildSwitchScene
 * has to run first, because the other builders add to its m_Scene and MakeSwitchable hands out its
 * m_Registry. What they make is listed among the scene's roots, either here or, for a slab, before
 * its components are added.
 */
#include "Game/Switches/Tests/SwitchSceneFixture.h"

#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Libraries/AudioToolkit/AudioController.h"

namespace GameTests
{
using QuarnEngine::GameObject;

void SwitchSceneFixture::BuildSwitchScene()
{
    // The counter outlives a scene, so it is restarted here; tests rely on their first plate
    // having id 1.
    Brenvik::Switch::nextId = 1;
    Brenvik::LevelSceneLayout layout = Layout();
    layout.vehicleCount = 0;
    BuildScene(layout);
    Ref<GameObject> holder = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Switch Registry"));
    m_Scene.roots.push_back(holder);
    m_Registry = holder->AddComponent<Brenvik::SwitchRegistry>();
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    // Lets the new registry and the announced level state settle before a test adds its switches.
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
}

Ref<GameObject> SwitchSceneFixture::Slab(const char* name, float x, float y, QuarnEngine::Vector2 size, bool trigger)
{
    Ref<GameObject> made = ScriptRuntime::New<GameObject>(System::String::FromUtf8(name));
    m_Scene.roots.push_back(made);
    made->SetActive(false);
    made->get_transform()->set_position(QuarnEngine::Vector3{x, y, 0.0f});
    made->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 0;
    Ref<Brenvik::FarseerBoxCollider> box = made->AddComponent<Brenvik::FarseerBoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return made;
}

Ref<GameObject> SwitchSceneFixture::PlateObject(float x)
{
    // The centre lies half the height of 0.2 below the top: 2.1 - 0.1 = 2.0.
    return Slab("Plate", x, kPlateTop - 0.1f, QuarnEngine::Vector2{4.0f, 0.2f});
}

Ref<Brenvik::Vehicle> SwitchSceneFixture::DropVehicle(float x, float y, int32_t kind, float lift, float speed)
{
    // A fresh copy of the scene's layout, so the speed given here affects this vehicle alone.
    Brenvik::LevelSceneLayout layout = Layout();
    layout.vehicleSpeed = speed;
    Brenvik::LevelSceneBuilder builder(layout);
    Ref<Brenvik::Vehicle> vehicle =
        builder.MakeVehicle(x, y + builder.RideHeight() + lift, static_cast<int32_t>(m_Scene.roots.size()));
    vehicle->kind = kind;
    m_Scene.roots.push_back(vehicle->get_gameObject());
    return vehicle;
}

Ref<Brenvik::SwitchableObject> SwitchSceneFixture::MakeSwitchable(int32_t channel, bool asOn, bool asOff)
{
    Ref<GameObject> target = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Switchable"));
    m_Scene.roots.push_back(target);
    Ref<Brenvik::SwitchableObject> switchable = target->AddComponent<Brenvik::SwitchableObject>();
    // Given by hand before Subscribe, as no frame runs between making the object and subscribing
    // it.
    switchable->registry = m_Registry;
    switchable->Subscribe(channel, asOn, asOff);
    return switchable;
}

float SwitchSceneFixture::HeightAbovePlate(const Ref<Brenvik::Vehicle>& vehicle)
{
    // Body 0 is the chassis, so this measures its centre and not the lowest point of the wheels.
    return (*vehicle->get_bodies()->rigidbodies)[0]->get_position().y - kPlateTop;
}

Ref<GamePhysics::Fixture> SwitchSceneFixture::FixtureOf(const Ref<Brenvik::Vehicle>& vehicle, int32_t body)
{
    // The index is not checked; it must name one of the vehicle's bodies.
    return (*vehicle->get_bodies()->rigidbodies)[body]->GetComponent<Brenvik::FarseerCollider>()->get_fixture();
}

int32_t SwitchSceneFixture::Played(const char* sound) const
{
    int32_t count = 0;
    Ref<System::Collections::Generic::List<System::String>> played = OstrevanAudio::AudioController::get_PlayedItems();
    // Counts each play whose name matches exactly, so tests can tell one sound from a repeated
    // one.
    for (int32_t i = 0; i < played->Count(); ++i)
        count += (*played)[i]->ToUtf8() == sound ? 1 : 0;
    return count;
}
} // namespace GameTests
