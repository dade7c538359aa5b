#pragma once
// What the fuzz targets of the game's file readers share: starting the runtime with the level model and
// the game registered, the input as a script byte array, and the count of logged errors.
#include "Game/GameModule.h"
#include "Libraries/AudioToolkit/AudioToolkitModule.h"
#include "Libraries/Diagnostics/DiagnosticsModule.h"
#include "Packages/Veldtype/VeldtypeModule.h"
#include "Libraries/FileSystem/FileSystemModule.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Libraries/LevelModel/LevelModelModule.h"
#include "Runtime/Logging/Sink/LogCapture.h"
#include "Runtime/Misc/EngineStartup.h"
#include "ScriptAPI/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace GameFuzzSupport
{
inline void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel, StartupOptions{});
    ScriptRuntime::Initialize();
    ScriptRuntime::RegisterImage("QuarnEngine.dll");
    QuarnEngine::RegisterCoreModuleScripts();
    Veldtype::RegisterVeldtypeScripts();
    OstrevanDiagnostics::RegisterDiagnosticsScripts();
    KolvaneProtocolBuffersModel::RegisterLevelModelScripts();
    OstrevanAudio::RegisterAudioToolkitScripts();
    OstrevanFiles::RegisterFileSystemScripts();
    Brenvik::RegisterGameScripts();
    RegisterAllBindings();
}

inline int CountErrors(const LogCapture& log)
{
    int errors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        errors += entry.type == LogType::Error ? 1 : 0;
    return errors;
}

inline ScriptRuntime::Ref<System::Array<uint8_t>> ToArray(const uint8_t* data, size_t size)
{
    ScriptRuntime::Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(bytes->Data(), data, size);
    return bytes;
}

inline std::vector<uint8_t> BytesOf(const ScriptRuntime::Ref<System::Array<uint8_t>>& array)
{
    return std::vector<uint8_t>(array->Data(), array->Data() + array->Length());
}
} // namespace GameFuzzSupport
