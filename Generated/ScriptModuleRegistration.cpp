// Kept by hand: no tool generates this list. Inputs: the script modules of this build (ScriptAPI/, ScriptAPI/UIElements/, ScriptAPI/Physics2D/, ScriptAPI/Physics/, ScriptAPI/Animation/, ScriptAPI/AssetBundle/, ScriptAPI/ParticleSystem/,
// ScriptAPI/QuarnWebRequest/, ScriptAPI/Audio/, ScriptAPI/Director/, ScriptAPI/TextRendering/, ScriptAPI/UIModule/, ScriptAPI/IMGUI/, ScriptAPI/GameCenter/, ScriptAPI/AndroidJNI/, ScriptAPI/Analytics/, ScriptAPI/InputLegacy/, ScriptAPI/UI/, Packages/Veldtype/, Packages/PostProcessing/, Packages/Timeline/, ScriptAPI/AnalyticsStandardEvents/, Libraries/StandardScripts/, Libraries/Diagnostics/, Libraries/LevelModel/, Libraries/AudioToolkit/, Libraries/Plugins/, Libraries/FileSystem/,
// StandIns/GameAnalytics/, Libraries/Tracking/, StandIns/GamePhysics2D/, StandIns/GestureKit/, StandIns/Splines/, Game/, SampleGame/Scripts/).
#include "Generated/ScriptModuleRegistration.h"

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
#include "Packages/Timeline/TimelineModule.h"
#include "Packages/Veldtype/VeldtypeModule.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "SampleGame/Scripts/SampleGameModule.h"
#include "ScriptAPI/Analytics/AnalyticsModuleScripts.h"
#include "ScriptAPI/AnalyticsStandardEvents/StandardEventsScripts.h"
#include "ScriptAPI/AndroidJNI/AndroidJNIModuleScripts.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/AssetBundle/AssetBundleModuleScripts.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Director/DirectorModuleScripts.h"
#include "ScriptAPI/GameCenter/GameCenterModuleScripts.h"
#include "ScriptAPI/IMGUI/IMGUIModuleScripts.h"
#include "ScriptAPI/InputLegacy/InputLegacyModuleScripts.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemModuleScripts.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequestModuleScripts.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIElements/UIElementsModuleScripts.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "StandIns/GameAnalytics/GameAnalyticsModule.h"
#include "StandIns/GamePhysics2D/GamePhysicsModule.h"
#include "StandIns/GestureKit/GestureKitModule.h"
#include "StandIns/Splines/SplinesModule.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

void RegisterScriptModules()
{
    // The engine's main assembly: its classes moved into the module assemblies, which lookups under
    // its name still reach. The feature modules ("QuarnEngine.<Module>Module.dll") follow the core
    // module as their script APIs are written.
    ScriptRuntime::RegisterImage("QuarnEngine.dll");
    QuarnEngine::RegisterCoreModuleScripts();      // "QuarnEngine.CoreModule.dll"
    QuarnEngine::RegisterUIElementsModuleScripts(); // "QuarnEngine.UIElementsModule.dll"
    QuarnEngine::RegisterPhysics2DModuleScripts(); // "QuarnEngine.Physics2DModule.dll"
    QuarnEngine::RegisterPhysics2DQueryOperations();
    QuarnEngine::RegisterPhysicsModuleScripts();   // "QuarnEngine.PhysicsModule.dll"
    QuarnEngine::RegisterPhysicsQueryOperations();
    QuarnEngine::RegisterAnimationModuleScripts(); // "QuarnEngine.AnimationModule.dll"
    QuarnEngine::RegisterAssetBundleModuleScripts(); // "QuarnEngine.AssetBundleModule.dll"
    QuarnEngine::RegisterParticleSystemModuleScripts(); // "QuarnEngine.ParticleSystemModule.dll"
    QuarnEngine::RegisterQuarnWebRequestModuleScripts(); // "QuarnEngine.QuarnWebRequestModule.dll"
    QuarnEngine::RegisterAudioModuleScripts();          // "QuarnEngine.AudioModule.dll"
    QuarnEngine::RegisterDirectorModuleScripts();       // "QuarnEngine.DirectorModule.dll"
    QuarnEngine::RegisterTextRenderingModuleScripts();  // "QuarnEngine.TextRenderingModule.dll"
    QuarnEngine::RegisterUIModuleScripts();             // "QuarnEngine.UIModule.dll"
    QuarnEngine::RegisterIMGUIModuleScripts();          // "QuarnEngine.IMGUIModule.dll"
    QuarnEngine::RegisterGameCenterModuleScripts();     // "QuarnEngine.GameCenterModule.dll"
    QuarnEngine::RegisterAndroidJNIModuleScripts();     // "QuarnEngine.AndroidJNIModule.dll"
    QuarnEngine::RegisterAnalyticsModuleScripts();      // "QuarnEngine.QuarnAnalyticsModule.dll"
    QuarnEngine::RegisterInputLegacyModuleScripts();    // "QuarnEngine.InputLegacyModule.dll"
    // The UI package, before the packages whose classes derive from its graphics and controls.
    QuarnEngine::UI::RegisterUIScripts(); // "QuarnEngine.UI.dll"
    Veldtype::RegisterVeldtypeScripts(); // "Veldtype.TextMesh.dll"
    PostProcessing::RegisterPostProcessingScripts(); // "PostProcessing.Runtime.dll"
    QuarnEngine::Timeline::RegisterTimelineScripts(); // "Quarn.Timeline.dll"
    QuarnEngine::Analytics::RegisterStandardEventsScripts(); // "Quarn.Analytics.StandardEvents.dll"
    // The game maker's libraries, after the engine's modules and before the game's.
    Ostrevan::RegisterStandardScripts(); // "Ostrevan.StandardScripts.dll"
    OstrevanDiagnostics::RegisterDiagnosticsScripts(); // "Ostrevan.Diagnostics.dll"
    KolvaneProtocolBuffersModel::RegisterLevelModelScripts(); // "KolvaneProtocolBuffersModel.dll"
    OstrevanAudio::RegisterAudioToolkitScripts();             // "Ostrevan.AudioToolkit.dll"
    OstrevanPlugins::RegisterPluginsScripts();                // "Ostrevan.Plugins.dll"
    OstrevanFiles::RegisterFileSystemScripts();               // "Ostrevan.FileSystem.dll"
    GameAnalyticsSDK::RegisterGameAnalyticsScripts();         // "GameAnalytics.dll"
    OstrevanTracking::RegisterTrackingScripts();              // "Ostrevan.Tracking.dll"
    GamePhysics::RegisterGamePhysicsScripts();                // "GamePhysics.dll"
    GestureKit::RegisterGestureKitScripts();                  // "GestureKit.dll"
    Splines::RegisterSplinesScripts();                        // "Splines.dll"
    Brenvik::RegisterGameScripts();                           // "Brenvik.dll"
    // The game's own assemblies, after the engine's.
    SampleGame::RegisterSampleGameScripts(); // "SampleGame.dll"
}

void InstallScriptingRuntimeLists()
{
    SetScriptingRuntimeLists(ScriptingRuntimeLists{&RegisterAllBindings, &RegisterScriptModules});
}
