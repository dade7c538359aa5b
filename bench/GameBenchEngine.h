#pragma once
// The engine as the game's benchmarks need it: the standard library's benchmark start with the game's
// modules registered in the player's order (the 2D physics, animation and asset-bundle script APIs, the
// level model, the audio toolkit, the game's physics layer, the game) and listed to the script manager, so
// their behaviours can be added as components, and named game objects made from script code.
#include "Game/GameModule.h"
#include "Libraries/AudioToolkit/AudioToolkitModule.h"
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Packages/PostProcessing/PostProcessingModule.h"
#include "Packages/Veldtype/VeldtypeModule.h"
#include "Libraries/LevelModel/LevelModelModule.h"
#include "Libraries/Plugins/PluginsModule.h"
#include "ScriptAPI/Animation/AnimationModuleScripts.h"
#include "ScriptAPI/AssetBundle/AssetBundleModuleScripts.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/IMGUI/IMGUIModuleScripts.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemModuleScripts.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "StandIns/GamePhysics2D/GamePhysicsModule.h"
#include "bench/StandardScriptsBenchEngine.h"

namespace GameBenchEngine
{
inline void RegisterGameModules()
{
    QuarnEngine::RegisterPhysics2DModuleScripts();
    QuarnEngine::RegisterAnimationModuleScripts();
    QuarnEngine::RegisterAssetBundleModuleScripts();
    QuarnEngine::RegisterAudioModuleScripts();
    QuarnEngine::RegisterParticleSystemModuleScripts();
    QuarnEngine::RegisterIMGUIModuleScripts();
    Veldtype::RegisterVeldtypeScripts();
    PostProcessing::RegisterPostProcessingScripts();
    OstrevanDiagnostics::RegisterDiagnosticsScripts();
    KolvaneProtocolBuffersModel::RegisterLevelModelScripts();
    OstrevanAudio::RegisterAudioToolkitScripts();
    OstrevanPlugins::RegisterPluginsScripts();
    GamePhysics::RegisterGamePhysicsScripts();
    Brenvik::RegisterGameScripts();
}

// Main thread; the first call starts the engine, later calls do nothing.
inline void Start()
{
    StandardScriptsBenchEngine::Start({"QuarnEngine.Physics2DModule.dll", "QuarnEngine.AnimationModule.dll",
                                       "QuarnEngine.AssetBundleModule.dll", "QuarnEngine.ParticleSystemModule.dll", "Veldtype.TextMesh.dll", "PostProcessing.Runtime.dll", "Ostrevan.Diagnostics.dll",
                                       "KolvaneProtocolBuffersModel.dll", "Ostrevan.AudioToolkit.dll", "Ostrevan.Plugins.dll", "GamePhysics.dll",
                                       "Brenvik.dll"},
                                      &RegisterGameModules);
}

inline ScriptRuntime::Ref<QuarnEngine::GameObject> MakeObject(const char* name)
{
    return ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
}
} // namespace GameBenchEngine
