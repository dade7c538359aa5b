#pragma once
// The start of a game benchmark: the engine's object model, the script runtime with the engine's
// bindings, and the script modules the game's save and level files use (core, standard library,
// diagnostics, level model, audio toolkit, game).
#include "Game/GameModule.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Libraries/AudioToolkit/AudioToolkitModule.h"
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Libraries/LevelModel/LevelModelModule.h"
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Runtime/Misc/EngineStartup.h"
#include "ScriptAPI/CoreModuleScripts.h"

inline void StartGameScripts()
{
    RunStartup(StartupStage::ObjectModel, StartupOptions{});
    ScriptRuntime::Initialize();
    ScriptRuntime::RegisterImage("QuarnEngine.dll");
    QuarnEngine::RegisterCoreModuleScripts();
    RegisterAllBindings();
    Ostrevan::RegisterStandardScripts();
    OstrevanDiagnostics::RegisterDiagnosticsScripts();
    KolvaneProtocolBuffersModel::RegisterLevelModelScripts();
    OstrevanAudio::RegisterAudioToolkitScripts();
    Brenvik::RegisterGameScripts();
}
