/*
 * Builds the level scene with a kill zone and hands the tests its hazard parts. Start comes first:
 * it builds the scene, loads the bridge if there is one and runs one frame, and the lookups for
 * the zone, the sequence and the vehicles read what it left in m_Scene. Water and floaters are
 * separate objects, put together while inactive and then woken.
 */
#include "Game/Hazards/Tests/HazardSceneFixture.h"

#include "Game/Hazards/DeathSequence.h"
#include "Game/Hazards/KillZone.h"
#include "Game/Hazards/Water.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Libraries/AudioToolkit/AudioController.h"

namespace GameTests
{
void HazardSceneFixture::Start(int32_t vehicles, const std::vector<ModelLink>& bridge)
{
    Brenvik::LevelSceneLayout layout = Layout();
    layout.vehicleCount = vehicles;
    layout.killZone = true;
    BuildScene(layout);
    if (!bridge.empty())
        LoadThroughFile(bridge);
    Simulate(1);
}

Ref<Brenvik::KillZone> HazardSceneFixture::Zone()
{
    // Looks at the root objects themselves, not at their children; the result is null when none
    // carries a zone.
    for (const Ref<QuarnEngine::GameObject>& root : m_Scene.roots)
        if (Ref<Brenvik::KillZone> zone = root->GetComponent<Brenvik::KillZone>())
            return zone;
    return nullptr;
}

Ref<Brenvik::DeathSequence> HazardSceneFixture::Sequence(int32_t vehicle)
{
    // The index is not checked and must be below the vehicle count given to Start.
    return m_Scene.vehicles[static_cast<size_t>(vehicle)]->GetComponent<Brenvik::DeathSequence>();
}

Ref<Brenvik::Water> HazardSceneFixture::MakeWater(float x, float y, float width, float height)
{
    Ref<QuarnEngine::GameObject> water = Make("water");
    // Inactive until the end, so that the body and the box come alive with their final type, size
    // and trigger flag.
    water->SetActive(false);
    water->get_transform()->set_position(QuarnEngine::Vector3{x, y, 0.0f});
    water->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 0;
    Ref<Brenvik::FarseerBoxCollider> box = water->AddComponent<Brenvik::FarseerBoxCollider>();
    box->size = QuarnEngine::Vector2{width, height};
    box->isTrigger = true;
    Ref<Brenvik::Water> component = water->AddComponent<Brenvik::Water>();
    water->SetActive(true);
    return component;
}

Ref<Brenvik::FarseerRigidbody> HazardSceneFixture::MakeFloater(float x, float y, bool two)
{
    Ref<QuarnEngine::GameObject> floater = Make("floater");
    floater->SetActive(false);
    floater->get_transform()->set_position(QuarnEngine::Vector3{x, y, 0.0f});
    Ref<Brenvik::FarseerRigidbody> body = floater->AddComponent<Brenvik::FarseerRigidbody>();
    body->bodyType = 2;
    body->ignoreGravity = true;
    body->mass = 1.0f;
    floater->AddComponent<Brenvik::FarseerBoxCollider>()->size = QuarnEngine::Vector2{0.5f, 0.5f};
    if (two)
    {
        Ref<Brenvik::FarseerBoxCollider> second = floater->AddComponent<Brenvik::FarseerBoxCollider>();
        second->size = QuarnEngine::Vector2{0.5f, 0.5f};
        // The offset equals the box width: the first box spans -0.25 to 0.25 and the second 0.25
        // to 0.75, so they meet without a gap.
        second->offset = QuarnEngine::Vector2{0.5f, 0.0f};
    }
    floater->SetActive(true);
    return body;
}

Ref<GamePhysics::Fixture> HazardSceneFixture::FixtureOf(const Ref<Brenvik::FarseerRigidbody>& body, int32_t index)
{
    Ref<System::Collections::Generic::List<Brenvik::FarseerCollider>> colliders =
        ScriptRuntime::New<System::Collections::Generic::List<Brenvik::FarseerCollider>>();
    body->GetComponents<Brenvik::FarseerCollider>(colliders);
    // The index is not checked; index 1 needs a floater made with two boxes.
    return (*colliders)[index]->get_fixture();
}

bool HazardSceneFixture::IsShown(const Ref<Brenvik::Vehicle>& vehicle)
{
    // Reads the set's own flag, so an inactive parent does not count as hidden.
    return vehicle->get_bodies()->get_gameObject()->get_activeSelf();
}

int32_t HazardSceneFixture::Played(const char* item)
{
    Ref<System::Collections::Generic::List<System::String>> played = OstrevanAudio::AudioController::get_PlayedItems();
    int32_t count = 0;
    // Counts exact name matches, repeats included. The list is not cleared here, so earlier plays
    // count too.
    for (int32_t i = 0; i < played->Count(); ++i)
        if ((*played)[i]->ToUtf8() == item)
            ++count;
    return count;
}
} // namespace GameTests
