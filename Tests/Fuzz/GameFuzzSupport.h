/*
 * Brings up the script runtime in one of two ways and converts between raw bytes and script
 * arrays. StartOnce registers a fixed set of script modules itself and sets up no script manager.
 * StartGameScripts hands a longer list to the test runtime and then has ListScriptImages install a
 * manager that knows the images. Both change state of the whole process, so a target picks one and
 * calls it before it makes script arrays with ToArray or runs a reader.
 */
#pragma once
// What the fuzz targets of the game's file readers share: starting the runtime with the level model and
// the game registered, the input as a script byte array, and the count of logged errors.
#include "Game/GameModule.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Libraries/AudioToolkit/AudioToolkitModule.h"
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Libraries/FileSystem/FileSystemModule.h"
#include "Libraries/LevelModel/LevelModelModule.h"
#include "Libraries/Plugins/PluginsModule.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Libraries/Tracking/TrackingModule.h"
#include "Packages/PostProcessing/PostProcessingModule.h"
#include "Packages/Veldtype/VeldtypeModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "ScriptAPI/Analytics/AnalyticsModuleScripts.h"
#include "ScriptAPI/AnalyticsStandardEvents/StandardEventsScripts.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/AssetBundle/AssetBundleModuleScripts.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/GameCenter/GameCenterModuleScripts.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/UIElements/UIElementsModuleScripts.h"
#include "ScriptAPI/IMGUI/IMGUIModuleScripts.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemModuleScripts.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "StandIns/GameAnalytics/GameAnalyticsModule.h"
#include "StandIns/GamePhysics2D/GamePhysicsModule.h"
#include "StandIns/GestureKit/GestureKitModule.h"
#include "StandIns/Splines/SplinesModule.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace GameFuzzSupport
{
// Can be called for every input, since calls after the first return at once. The flag is a plain
// bool without a lock, so the calls must come from one thread.
inline void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    // Set before the work, so a call made again during startup returns instead of registering
    // everything twice.
    s_Started = true;
    // The order goes from the ground up: the native object model, the script runtime, its image,
    // the script classes and, after all of them, the bindings. A new module's registration belongs
    // before RegisterAllBindings.
    RunStartup(StartupStage::ObjectModel, StartupOptions{});
    ScriptRuntime::Initialize();
    ScriptRuntime::RegisterImage("QuarnEngine.dll");
    QuarnEngine::RegisterCoreModuleScripts();
    QuarnEngine::RegisterUIElementsModuleScripts();
    QuarnEngine::RegisterUIModuleScripts();
    QuarnEngine::RegisterIMGUIModuleScripts();
    QuarnEngine::UI::RegisterUIScripts();
    Veldtype::RegisterVeldtypeScripts();
    PostProcessing::RegisterPostProcessingScripts();
    OstrevanDiagnostics::RegisterDiagnosticsScripts();
    KolvaneProtocolBuffersModel::RegisterLevelModelScripts();
    QuarnEngine::RegisterAudioModuleScripts();
    OstrevanAudio::RegisterAudioToolkitScripts();
    OstrevanPlugins::RegisterPluginsScripts();
    OstrevanFiles::RegisterFileSystemScripts();
    GameAnalyticsSDK::RegisterGameAnalyticsScripts();
    OstrevanTracking::RegisterTrackingScripts();
    Brenvik::RegisterGameScripts();
    RegisterAllBindings();
}

// A script manager listing the engine's images (after "QuarnEngine.dll") as a player lists them, so
// that native objects made by script code get wrappers of their script classes.
inline void ListScriptImages(const std::vector<const char*>& images)
{
    // The manager is reset and put into its context slot before it is given any assemblies.
    MonoManager* scripts = Object::Produce<MonoManager>();
    scripts->Reset();
    SetManagerInContext(kMonoManagerSlot, scripts);
    // Two parallel arrays: entry i of kinds describes entry i of names, so each push to one needs
    // a push to the other. For an images list holding just "Splines.dll", names becomes
    // "QuarnEngine.dll", "Splines.dll" and kinds becomes 0, kScriptingAssemblyEngineModule.
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> kinds(kMemTempAlloc);
    names.push_back(core::string("QuarnEngine.dll"));
    kinds.push_back(0);
    for (const char* image : images)
    {
        names.push_back(core::string(image));
        kinds.push_back(kScriptingAssemblyEngineModule);
    }
    // The list must be in place before AwakeFromLoad, which then runs as it would on a manager
    // whose data has been loaded.
    scripts->SetAssemblyList(names, kinds);
    scripts->AwakeFromLoad(AwakeFromLoadMode::Default);
}

// As the game's tests start: every script module the game's classes come from, then the test classes'
// own module when one is given, and a script manager listing their images, so that objects get their
// wrappers.
inline void StartGameScripts(void (*testScripts)() = nullptr, const char* testImage = nullptr)
{
    // The lambda at the end of the module list captures nothing, so that it can stand among plain
    // function pointers; this static is how it sees the parameter. It is assigned in a separate
    // statement because an initializer would run on the first call only and keep that call's
    // function.
    static void (*s_TestScripts)() = nullptr;
    s_TestScripts = testScripts;
    StartScriptTestRuntime({&QuarnEngine::RegisterPhysics2DModuleScripts, &QuarnEngine::RegisterAnimationModuleScripts,
                            &QuarnEngine::RegisterAssetBundleModuleScripts, &QuarnEngine::RegisterAudioModuleScripts,
                            &QuarnEngine::RegisterParticleSystemModuleScripts, &QuarnEngine::RegisterGameCenterModuleScripts, &QuarnEngine::RegisterAnalyticsModuleScripts, &QuarnEngine::Analytics::RegisterStandardEventsScripts, &Veldtype::RegisterVeldtypeScripts, &PostProcessing::RegisterPostProcessingScripts,
                            &Ostrevan::RegisterStandardScripts, &OstrevanDiagnostics::RegisterDiagnosticsScripts,
                            &GamePhysics::RegisterGamePhysicsScripts, &KolvaneProtocolBuffersModel::RegisterLevelModelScripts,
                            &OstrevanAudio::RegisterAudioToolkitScripts, &OstrevanPlugins::RegisterPluginsScripts,
                            &OstrevanFiles::RegisterFileSystemScripts, &GameAnalyticsSDK::RegisterGameAnalyticsScripts,
                            &OstrevanTracking::RegisterTrackingScripts,
                            &GestureKit::RegisterGestureKitScripts, &Splines::RegisterSplinesScripts, &Brenvik::RegisterGameScripts, [] {
                                // The entry is in the list even when no test module is given, and
                                // then does nothing.
                                if (s_TestScripts != nullptr)
                                    s_TestScripts();
                            }});
    // These names are kept by hand beside the registrations above. A module added there also needs
    // its image here for its objects to get wrappers.
    std::vector<const char*> images = {"QuarnEngine.CoreModule.dll", "QuarnEngine.Physics2DModule.dll",
                                       "QuarnEngine.AnimationModule.dll", "QuarnEngine.AssetBundleModule.dll",
                                       "QuarnEngine.ParticleSystemModule.dll", "QuarnEngine.UIModule.dll",
                                       "QuarnEngine.UI.dll", "Veldtype.TextMesh.dll",
                                       "PostProcessing.Runtime.dll", "Ostrevan.StandardScripts.dll", "GamePhysics.dll",
                                       "Ostrevan.AudioToolkit.dll", "Ostrevan.Plugins.dll", "Ostrevan.FileSystem.dll",
                                       "Ostrevan.Tracking.dll", "Ostrevan.Diagnostics.dll", "GestureKit.dll", "Splines.dll", "Brenvik.dll"};
    // Depends on testImage alone: test scripts passed without an image are registered but their
    // image is not listed.
    if (testImage != nullptr)
        images.push_back(testImage);
    ListScriptImages(images);
}

// Counts entries of type Error and no others: an error, a warning and another error give 2.
inline int CountErrors(const LogCapture& log)
{
    int errors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        errors += entry.type == LogType::Error ? 1 : 0;
    return errors;
}

// Copies the input, so the script array stays valid and can be changed without touching the
// fuzzer's bytes. Array lengths are 32-bit signed, so size must not exceed 2147483647.
inline ScriptRuntime::Ref<System::Array<uint8_t>> ToArray(const uint8_t* data, size_t size)
{
    ScriptRuntime::Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(size));
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(bytes->Data(), data, size);
    return bytes;
}

// The way back from ToArray, again as a copy. The reference must not be null; an array of length 0
// gives an empty vector.
inline std::vector<uint8_t> BytesOf(const ScriptRuntime::Ref<System::Array<uint8_t>>& array)
{
    return std::vector<uint8_t>(array->Data(), array->Data() + array->Length());
}
} // namespace GameFuzzSupport
