#pragma once
// The start of a game benchmark: the engine's object model, the script runtime, and the script modules
// the game's save and level files use (core, standard library, diagnostics, level model, game).
#include "Game/GameModule.h"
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
    Ostrevan::RegisterStandardScripts();
    OstrevanDiagnostics::RegisterDiagnosticsScripts();
    RegisterLevelModelScripts();
    Brenvik::RegisterGameScripts();
}
