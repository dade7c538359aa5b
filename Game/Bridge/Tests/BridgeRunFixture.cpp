/*
 * Takes a level from its layout to a measured result: the scene is built, a bridge is passed
 * through a real file on disk, the simulation runs frame by frame and the outcome is collected.
 * BuildScene has to come first, because loading, simulating and collecting all work on the m_Scene
 * it fills; Run performs the whole chain in that order. SetUp makes the surface material that
 * Layout hands to the builder, so a layout is only usable between SetUp and TearDown.
 * TearDownScene also empties state kept outside the scene, which would otherwise leak into the
 * next one. Road and TrussBridge only compute link lists to feed in.
 */
#include "Game/Bridge/Tests/BridgeRunFixture.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/BridgeData/BridgeFile.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Saves/ArrivalStatistics.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Game/Simulation/WorldHash.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "StandIns/GamePhysics2D/World.h"
#include "Tests/TestFolders.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace GameTests
{
using KolvaneProtocolBuffersModel::BridgeModelMessage;
using KolvaneProtocolBuffersModel::PackedSegment;
using KolvaneProtocolBuffersModel::Vector2Message;

namespace
{
constexpr float kTyreFriction = 0.9f;
} // namespace

void BridgeRunFixture::SetUp()
{
    SimulationSceneFixture::SetUp();
    // This is the native material, owned by the fixture and destroyed in TearDown. The scene sees
    // it through the script wrapper made in Layout.
    m_Surface = Object::Produce<::PhysicsMaterial2D>();
    m_Surface->SetFriction(kTyreFriction);
}

void BridgeRunFixture::TearDown()
{
    // The scene goes before the material, since its objects may still refer to the surface.
    TearDownScene();
    DestroySingleObject(m_Surface);
    SimulationSceneFixture::TearDown();
}

void BridgeRunFixture::TearDownScene()
{
    // A root may already have been destroyed during the run, hence the check. Destruction is
    // immediate, so nothing lingers until a later frame.
    for (Ref<QuarnEngine::GameObject>& root : m_Scene.roots)
        if (root)
            QuarnEngine::Object::DestroyImmediate(root);
    if (Ref<Brenvik::ContainerRegistry> registry = Brenvik::ContainerRegistry::get_ExistingInstance())
        QuarnEngine::Object::DestroyImmediate(registry->get_gameObject());
    // These lists are static and outlive the scene's objects. Left filled, they would hand entries
    // from this run to the next; they may also not exist yet.
    if (Brenvik::ContainerRegistry::containers)
        Brenvik::ContainerRegistry::containers->Clear();
    if (Brenvik::ContainerRegistry::pendingDestroys)
        Brenvik::ContainerRegistry::pendingDestroys->Clear();
    Ostrevan::ObjectPoolController::ResetForTests();
    OstrevanAudio::AudioController::ClearPlayed();
    // Dropped last, as the roots were needed above. m_World and m_Stepper are copies taken from
    // the scene and must not outlast it.
    m_Scene = Brenvik::LevelScene{};
    m_World = nullptr;
    m_Stepper = nullptr;
}

Brenvik::LevelSceneLayout BridgeRunFixture::Layout()
{
    Brenvik::LevelSceneLayout layout;
    layout.surface = WrapperOf<QuarnEngine::PhysicsMaterial2D>(m_Surface);
    return layout;
}

void BridgeRunFixture::BuildScene(const Brenvik::LevelSceneLayout& layout)
{
    m_Scene = Brenvik::LevelSceneBuilder(layout).Build();
    m_World = m_Scene.world;
    m_Stepper = m_Scene.stepper;
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(); // the initialisations run
}

Ref<BridgeModelMessage> BridgeRunFixture::Model(const std::vector<ModelLink>& links)
{
    Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
    // Marked as shifted, so loading adds no level offset and the coordinates given are the ones
    // simulated.
    model->Shift = KolvaneProtocolBuffersModel::ShiftState::Shifted;
    for (const ModelLink& l : links)
        model->Segments->Add(ScriptRuntime::New<PackedSegment>(l.kind, Vector2Message::FromVector(l.x0, l.y0),
                                                               Vector2Message::FromVector(l.x1, l.y1), l.mode));
    return model;
}

// Returns false if the links can't be written or the stored bytes can't be read. LoadBridge is
// then never reached, but the level has already been switched to building.
bool BridgeRunFixture::LoadThroughFile(const std::vector<ModelLink>& links, Damage damage)
{
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    Ref<System::Array<uint8_t>> bytes;
    if (!Brenvik::BridgeFile::Write(Model(links), ScriptRuntime::Out<Ref<System::Array<uint8_t>>>(bytes)))
        return false;
    std::vector<char> stored(bytes->Data(), bytes->Data() + bytes->Length());
    // Keeps the first half: 200 stored bytes become 100.
    if (damage == Damage::Truncated)
        stored.resize(stored.size() / 2);
    // Leaves the first quarter intact and inverts every bit after it. Of 200 bytes, 50 to 199
    // change while the size stays the same.
    if (damage == Damage::Corrupted)
        for (size_t i = stored.size() / 4; i < stored.size(); ++i)
            stored[i] = static_cast<char>(~stored[i]);
    const ScopedTestFolder folder("bridge-run");
    const std::string path = folder / "bridge-run.bridge";
    // The stream is a temporary that is closed at the end of this statement, so the data is on
    // file before it is opened for reading.
    std::ofstream(path, std::ios::binary).write(stored.data(), static_cast<std::streamsize>(stored.size()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ref<System::Array<uint8_t>> fileBytes = System::Array<uint8_t>::New(static_cast<int32_t>(read.size()));
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (!read.empty())
        std::memcpy(fileBytes->Data(), read.data(), read.size());
    Ref<BridgeModelMessage> model;
    if (!Brenvik::BridgeFile::Read(fileBytes, ScriptRuntime::Out<Ref<BridgeModelMessage>>(model)))
        return false;
    m_Scene.controller->LoadBridge(model);
    return true;
}

// Steps are frames here. How many steps the world really took is read from the stepper in Outcome.
void BridgeRunFixture::Simulate(int32_t steps)
{
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
    for (int32_t i = 0; i < steps; ++i)
        RunFrame();
}

RunOutcome BridgeRunFixture::Outcome()
{
    RunOutcome outcome;
    outcome.arrivals = m_Scene.zone->get_Count();
    outcome.arrivalStatistic = Brenvik::ArrivalStatistics::get_Instance()->arrivals;
    Ref<Brenvik::BridgeController::Links> links = m_Scene.controller->links;
    outcome.links = links->Count();
    outcome.steps = m_Scene.stepper->get_stepCount();
    for (int32_t i = 0; i < links->Count(); ++i)
        if ((*links)[i]->IsBroken)
            ++outcome.brokenLinks;
    for (const Ref<Brenvik::Vehicle>& vehicle : m_Scene.vehicles)
    {
        Ref<Brenvik::FarseerRigidbody> main = vehicle->GetMainBody();
        // A vehicle without a main body still gets an entry, 0, so that the heights keep the same
        // indexes as the scene's vehicles.
        outcome.vehicleHeights.push_back(main ? main->get_position().y : 0.0f);
    }
    // Comes last because the hash includes the arrivals and the broken links counted above.
    outcome.hash = Brenvik::HashRun(m_Scene.world->get_World(), outcome.arrivals, outcome.brokenLinks);
    return outcome;
}

RunOutcome BridgeRunFixture::Run(const Brenvik::LevelSceneLayout& layout, const std::vector<ModelLink>& links,
                                 int32_t steps)
{
    BuildScene(layout);
    // With an empty list nothing is loaded and the switch to building is skipped as well; the
    // scene goes straight to simulation.
    if (!links.empty())
        LoadThroughFile(links);
    Simulate(steps);
    return Outcome();
}

std::vector<ModelLink> BridgeRunFixture::Road(float span, int32_t count)
{
    std::vector<ModelLink> road;
    const float length = span / static_cast<float>(count);
    // Both ends are multiplied out from the index instead of summed up, so each link ends exactly
    // where the next begins. A span of 8 with 4 links gives 0 to 2, 2 to 4, 4 to 6 and 6 to 8.
    for (int32_t i = 0; i < count; ++i)
        road.push_back({2, length * static_cast<float>(i), 0.0f, length * static_cast<float>(i + 1), 0.0f, 1});
    return road;
}

std::vector<ModelLink> BridgeRunFixture::TrussBridge(float span, int32_t count, float height)
{
    std::vector<ModelLink> bridge = Road(span, count);
    const float length = span / static_cast<float>(count);
    // Each bay gets two diagonals meeting at an apex above its middle. With a span of 8, a count
    // of 4 and a height of 2, bay 0 has (0, 0) to (1, 2) and (1, 2) to (2, 0). They use mode 2, so
    // only the road itself is drivable.
    for (int32_t i = 0; i < count; ++i)
    {
        const float left = length * static_cast<float>(i);
        const float top = left + 0.5f * length;
        bridge.push_back({2, left, 0.0f, top, height, 2});
        bridge.push_back({2, top, height, left + length, 0.0f, 2});
        // Ties this apex to the next one, here (1, 2) to (3, 2). The last bay has no apex to its
        // right, so the example has 4 + 8 + 3 = 15 links.
        if (i + 1 < count)
            bridge.push_back({2, top, height, top + length, height, 2});
    }
    return bridge;
}
} // namespace GameTests
