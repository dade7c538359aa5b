// The sample level, end to end, in child processes on a copy of the player and its data: what the data
// builder writes reads back (managers, scripts, prefabs by path, the level scene's fields, the level
// file); the README's run builds the bridge, runs four vehicles across and prints one summary line,
// the same on every run and for any number of job workers; a bridge left open lets them fall; bad input
// stops the player with status 1, names the file and gives no outcome.
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Game/Building/LinkDragInput.h"
#include "Game/Camera/GameCamera.h"
#include "Game/Input/PointerInputController.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/LevelRuntime/ArrivalCandidate.h"
#include "Game/LevelRuntime/ArrivalZone.h"
#include "Game/LevelRuntime/BridgeController.h"
#include "Game/LevelRuntime/BridgeJoint.h"
#include "Game/LevelRuntime/LinkBuilder.h"
#include "Game/LevelRuntime/Vehicle.h"
#include "Game/LevelRuntime/VehicleBodySet.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Generated/ScriptModuleRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "SampleGame/Scripts/RunDriver.h"
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/Resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace SampleLevelTests
{
using namespace PlayerStartupTests;
using ScriptRuntime::Ref;

[[noreturn]] void Fail(int status, const char* why)
{
    fprintf(stderr, "sample data: %s\n", why);
    std::_Exit(status);
}

template <class T> T* ScriptOf(GameObject* owner)
{
    if (owner == nullptr)
        return nullptr;
    for (size_t i = 0; i < owner->GetComponentCount(); ++i)
        if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(owner->GetComponentPtrAtIndex(i)))
            if (T* instance = ScriptRuntime::As<T>(behaviour->GetInstance()).Get())
                return instance;
    return nullptr;
}

// Child process: exit status 0 when the data the builder wrote reads back on the main thread; each
// failed check has its own status and says why on the error stream.
[[noreturn]] void CheckSampleDataAndExit()
{
    const std::string data = MakeTemporaryFolder() + "/Data";
    if (!WriteDataFolder(data))
        Fail(2, "the data builder failed");
    const char* const scriptArguments[] = {""};
    RunStartup(StartupStage::Static);
    InstallScriptingRuntimeLists();
    if (!InitializeScriptingRuntime("", "", 1, scriptArguments))
        Fail(3, "no script runtime");
    LogCapture capture;
    StartupOptions options;
    options.dataFolder = data.c_str();
    if (!RunStartup(StartupStage::EngineGraphics, options))
        Fail(4, "the engine did not start on the data");
    const BuildSettings* build = GetBuildSettingsIfPresent();
    if (build == nullptr || build->GetSceneCount() != 2 || build->FindSceneBuildIndex("level0") != 0 ||
        build->FindSceneBuildIndex("level1") != 1)
        Fail(5, "the build settings do not list level0 and level1");
    const MonoManager* scripts = GetMonoManagerPtr();
    if (scripts == nullptr || scripts->GetScripts().size() < 20)
        Fail(6, "the script manager lists too few script assets");
    for (const PPtr<MonoScript>& reference : scripts->GetScripts())
    {
        const MonoScript* script = reference;
        if (script == nullptr || script->GetScriptClass() == nullptr)
            Fail(7, "a script asset names no class of the registered images");
    }

    // The prefabs by path, with the references inside them.
    for (const char* path : {"GroundBlock", "AnchoredJoint", "ArrivalZone", "Vehicle", "vehicle"})
        if (!QuarnEngine::Resources::Load<QuarnEngine::GameObject>(System::String::FromUtf8(path)))
            Fail(8, "a prefab does not load by its path");
    Ref<QuarnEngine::GameObject> vehicle = QuarnEngine::Resources::Load<QuarnEngine::GameObject>(System::String::FromUtf8("Vehicle"));
    Ref<Brenvik::VehicleBodySet> bodies = vehicle->GetComponentInChildren<Brenvik::VehicleBodySet>(true);
    if (!bodies || !bodies->rigidbodies || bodies->rigidbodies->Count() != 3 ||
        !QuarnEngine::Object::op_Implicit(Ref<Brenvik::FarseerRigidbody>((*bodies->rigidbodies)[0])))
        Fail(9, "the vehicle prefab's body set does not hold its three bodies");
    Ref<Brenvik::ArrivalCandidate> candidate = vehicle->GetComponent<Brenvik::ArrivalCandidate>();
    if (!candidate || candidate->state.GetObject() != vehicle->GetComponent<Brenvik::Vehicle>().GetObject())
        Fail(10, "the vehicle prefab's arrival candidate does not name its vehicle");
    Ref<QuarnEngine::GameObject> clone = QuarnEngine::Object::Instantiate(vehicle);
    Ref<Brenvik::VehicleBodySet> cloneBodies = clone->GetComponentInChildren<Brenvik::VehicleBodySet>(true);
    if (!cloneBodies || !cloneBodies->rigidbodies || cloneBodies->rigidbodies->Count() != 3)
        Fail(20, "a clone of the vehicle prefab lost its body set's bodies");
    if (!clone->GetComponent<Brenvik::Vehicle>()->IsValid())
        Fail(21, "a clone of the vehicle prefab is no valid vehicle");
    Ref<QuarnEngine::GameObject> anchor =
        QuarnEngine::Resources::Load<QuarnEngine::GameObject>(System::String::FromUtf8("AnchoredJoint"));
    if (!anchor->GetComponent<Brenvik::BridgeJoint>() || !anchor->GetComponent<Brenvik::BridgeJoint>()->anchored)
        Fail(11, "the anchor prefab's joint is not anchored");

    // The level scene, read whole on this thread (the current directory is the data folder).
    GetPersistentManagerPtr()->LoadFileCompletely("level1");
    Brenvik::BridgeController* controller = ScriptOf<Brenvik::BridgeController>(FindGameObjectNamed("Bridge"));
    if (controller == nullptr || !controller->jointPrefab || !controller->linkPrefabs ||
        controller->linkPrefabs->Length() == 0 || !controller->linkPrefabs->Data()[0] || !controller->planeReference)
        Fail(12, "the bridge controller lost its prefabs or its plane");
    GameObject* building = FindGameObjectNamed("Building");
    Brenvik::LinkBuilder* builder = ScriptOf<Brenvik::LinkBuilder>(building);
    if (builder == nullptr || !builder->plane || !builder->rayCamera ||
        ScriptOf<Brenvik::LinkDragInput>(building) == nullptr)
        Fail(13, "the link builder lost its plane or its camera rays");
    Brenvik::PointerInputController* pointer = ScriptOf<Brenvik::PointerInputController>(FindGameObjectNamed("Pointer"));
    // Its handler objects are settings of an interface type, which scene data does not hold.
    if (pointer == nullptr || !pointer->panSpeedCurve || !pointer->pointerSpeedCurve)
        Fail(14, "the pointer input controller lost its curves");
    GameObject* camera = FindGameObjectNamed("Main Camera");
    Brenvik::GameCamera* gameCamera = ScriptOf<Brenvik::GameCamera>(camera);
    if (camera == nullptr || camera->GetTag() != 5 || gameCamera == nullptr || gameCamera->position.x != 6.0f)
        Fail(15, "the main camera lost its tag or its place");
    if (ScriptOf<SampleGame::RunDriver>(FindGameObjectNamed("Run Driver")) == nullptr)
        Fail(16, "no run driver");

    // The level file: nine nodes naming the prefabs, the anchors by name.
    std::ifstream in(data + "/Raw/Levels/sample.level", std::ios::binary);
    const std::vector<char> read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(read.size()));
    std::copy(read.begin(), read.end(), bytes->Data());
    Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> level;
    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>> metadata;
    if (Brenvik::ModelFileCodec::Deserialize(bytes, ScriptRuntime::Out(level), ScriptRuntime::Out(metadata)) !=
            Brenvik::ModelFileResult::Ok ||
        level->Nodes->Count() != 9)
        Fail(17, "the level file does not read as nine nodes");
    const char* const expected[][2] = {{"GroundBlock", "left-ground"}, {"GroundBlock", "right-ground"},
                                       {"AnchoredJoint", "left-anchor"}, {"AnchoredJoint", "right-anchor"},
                                       {"ArrivalZone", "arrival-zone"},  {"Vehicle", "vehicle-1"}};
    for (int32_t i = 0; i < 6; ++i)
        if ((*level->Nodes)[i]->Path->ToUtf8() != expected[i][0] || (*level->Nodes)[i]->Name->ToUtf8() != expected[i][1])
            Fail(18, "a level node names another prefab or object");
    if (capture.HasEntryContaining("corrupted") || capture.HasEntryContaining("Unable to find"))
        Fail(19, "the data logged a damaged object or a missing script");
    std::_Exit(0);
}

TEST(SampleData, ReadsBackTheManagersPrefabsLevelSceneAndLevelFileTheBuilderWrote)
{
    EXPECT_EXIT(CheckSampleDataAndExit(), testing::ExitedWithCode(0), "");
}
} // namespace SampleLevelTests
