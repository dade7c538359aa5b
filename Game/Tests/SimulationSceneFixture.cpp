/*
 * Sets up the engine managers that a simulated scene needs, builds game objects and levels in
 * code, and steps the player loop under a fake clock. SetUp puts the physics settings, time
 * manager and delayed-call manager into the global context, starts the sounds and runs one frame
 * before a test begins. Objects go through Make, which keeps them in m_Objects so that TearDown
 * can destroy them while the managers still exist. Time moves only when RunFrame is called, so
 * results don't depend on the speed of the machine.
 */
#include "Game/Tests/SimulationSceneFixture.h"

#include "Game/LevelCatalog/UserLevelEntry.h"
#include "Game/LevelState/LevelStateScene.h"
#include "Game/SceneRequests/LevelFlow.h"
#include "Game/Tests/GameSoundIds.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"

#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace GameTests
{
SimulationSceneFixture::SimulationSceneFixture()
    : ScriptAPIFixture({"QuarnEngine.AudioModule.dll", "QuarnEngine.Physics2DModule.dll", "QuarnEngine.AnimationModule.dll", "QuarnEngine.AssetBundleModule.dll", "QuarnEngine.ParticleSystemModule.dll",
                        "QuarnEngine.TextRenderingModule.dll", "QuarnEngine.IMGUIModule.dll",
                        "Veldtype.TextMesh.dll", "Ostrevan.StandardScripts.dll", "GamePhysics.dll",
                        "Ostrevan.AudioToolkit.dll", "Ostrevan.Plugins.dll", "Ostrevan.FileSystem.dll", "Ostrevan.Tracking.dll", "Ostrevan.Diagnostics.dll", "GestureKit.dll", "Splines.dll",
                        "Brenvik.dll", "GameTests.dll"})
{
}

void SimulationSceneFixture::SetUp()
{
    ScriptAPIFixture::SetUp();
    // A test that quit the application leaves the refresh scheduler refusing work: every test starts anew.
    Ostrevan::RefreshScheduler::ResetForTests();
    m_Settings = Object::Produce<Physics2DSettings>();
    m_Settings->Reset();
    m_Settings->SetGravity(Vector2f(0.0f, -10.0f));
    // The context holds a plain pointer and the fixture stays responsible for the manager, which
    // is why TearDown destroys it and empties the slot itself. The other two managers are handled
    // alike.
    SetManagerInContext(kPhysics2DSettingsSlot, m_Settings);
    m_Time = Object::Produce<TimeManager>();
    m_Time->Reset();
    SetManagerInContext(kTimeManagerSlot, m_Time);
    m_Time->SetFixedDeltaTime(kFixedStep);
    m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
    m_Delayed = Object::Produce<DelayedCallManager>(); // frame coroutines wait through it
    m_Delayed->Reset();
    SetManagerInContext(kDelayedCallManagerSlot, m_Delayed);
    m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
    m_Sounds.Start(GameSoundIds());
    RunFrame(); // the clock starts
    // Messages, level flow state and played sounds left by the setup or an earlier test are
    // cleared, so that a test counts only its own.
    m_Log.Clear();
    Brenvik::LevelFlow::Clear();
    OstrevanAudio::AudioController::ClearPlayed();
}

void SimulationSceneFixture::TearDown()
{
    // Scene objects go first, while the managers that their coroutines and bodies rely on are
    // still in place.
    for (Ref<QuarnEngine::GameObject>& go : m_Objects)
        if (go)
            QuarnEngine::Object::DestroyImmediate(go);
    m_Objects.clear();
    m_World = nullptr;
    m_Stepper = nullptr;
    m_LevelSource = nullptr;
    m_FinishDetector = nullptr;
    m_LevelSelection = nullptr;
    Brenvik::LevelFlow::Clear();
    m_Sounds.Stop(); // the audio objects still playing go with the test
    // Comes after the fixture has dropped its references to script objects and before the managers
    // are destroyed.
    ScriptingReachSafePoint();
    // The managers go in the reverse of the order in which SetUp made them, and each slot is
    // emptied so that no pointer to a destroyed manager stays in the context.
    DestroySingleObject(m_Delayed);
    SetManagerInContext(kDelayedCallManagerSlot, nullptr);
    DestroySingleObject(m_Time);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroySingleObject(m_Settings);
    SetManagerInContext(kPhysics2DSettingsSlot, nullptr);
    ScriptAPIFixture::TearDown();
}

Ref<QuarnEngine::GameObject> SimulationSceneFixture::Make(const char* name, Ref<QuarnEngine::GameObject> parent)
{
    Ref<QuarnEngine::GameObject> go = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    // Held here whatever the test does with the returned reference, so the object lasts until
    // TearDown.
    m_Objects.push_back(go);
    if (parent)
        go->get_transform()->SetParent(parent->get_transform());
    return go;
}

Ref<Brenvik::FarseerRigidbody> SimulationSceneFixture::MakeBody(const char* name, float x, float y, int32_t bodyType)
{
    Ref<QuarnEngine::GameObject> go = Make(name);
    go->SetActive(false); // the type is set before the body is made on enable
    go->get_transform()->set_position(QuarnEngine::Vector3{x, y, 0.0f});
    Ref<Brenvik::FarseerRigidbody> body = go->AddComponent<Brenvik::FarseerRigidbody>();
    body->bodyType = bodyType;
    // The position and the body type are both set by now, so the body is created with them.
    go->SetActive(true);
    return body;
}

void SimulationSceneFixture::MakeSimulation()
{
    m_World = Make("world")->AddComponent<Brenvik::FarseerWorld>();
    m_Stepper = Make("stepper")->AddComponent<Brenvik::SimulationStepper>();
}

Ref<Brenvik::PlayableEntry> SimulationSceneFixture::MakeLevel(int32_t kind, bool stops, bool own)
{
    Ref<System::String> id = System::String::FromUtf8("level");
    Ref<Brenvik::PlayableEntry> level;
    // The two kinds of entry are built differently, but both get the same kind and layout below.
    if (own)
    {
        // The player's level reads its file once when made: an empty one (its header unreadable, logged).
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("own-level-" + std::to_string(getpid()) + ".level");
        // Opening and closing the stream is enough to create an empty file. The process id in its
        // name, as in "own-level-4321.level" for process 4321, keeps test processes running side
        // by side from sharing it. The file must exist until the entry is constructed and can go
        // right after.
        std::ofstream(file).close();
        level = ScriptRuntime::New<Brenvik::UserLevelEntry>(
            ScriptRuntime::New<Brenvik::UserLevelRecord>(System::String::FromUtf8(file.string())), id);
        std::filesystem::remove(file);
    }
    else
    {
        auto prerequisites = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::CatalogEntry>>();
        level = ScriptRuntime::New<Brenvik::LevelEntry>(id, Ref<System::Object>(), Ref<System::Object>(), prerequisites, 1,
                                                        1, kind);
    }
    // The constructor of the player's own level isn't given the kind, so it is set here for both
    // branches.
    level->kind = kind;
    // A fresh layout is assigned directly, so the level has one without loading a document.
    level->layout = ScriptRuntime::New<KolvaneProtocolBuffersModel::LevelDocumentMessage>();
    level->layout->Flag = stops;
    return level;
}

Ref<Brenvik::StateBroadcaster> SimulationSceneFixture::MakeLevelState(int32_t kind, bool stops, bool own)
{
    Ref<Brenvik::PlayableEntry> level = MakeLevel(kind, stops, own);
    Brenvik::LevelStateParts parts = Brenvik::MakeLevelState(Make("level state"), level);
    // The parts are kept in members for the test to reach. A second call replaces these
    // references, while the earlier object stays in the scene until TearDown.
    m_LevelSource = parts.source;
    m_FinishDetector = parts.finishDetector;
    m_LevelSelection = parts.selection;
    return parts.broadcaster;
}

void SimulationSceneFixture::RunFrame()
{
    // The clock moves before the loop runs, so the frame itself sees the 0.02 s step; 50 calls
    // make one second of game time.
    m_Clock.Advance(kFixedStep);
    PlayerLoop();
}

int SimulationSceneFixture::CountLogged(const char* text) const
{
    int count = 0;
    // Counts entries, not occurrences: a message that contains the text twice adds one. The match
    // is a case-sensitive substring, so an empty text counts every entry.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::string(entry.message.c_str()).find(text) != std::string::npos)
            ++count;
    return count;
}
} // namespace GameTests
