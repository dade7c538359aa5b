#pragma once
// Shared by the fuzz targets of the standard script library's JSON readers: the runtime with the engine's
// script classes and the library registered (once), a text from the input's bytes, and the exception
// classes a reader may raise.
#include "Libraries/StandardScripts/StandardScriptsModule.h"
#include "Startup/EngineStartup.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/UI/UIScripts.h"
#include "ScriptAPI/UIModule/UIModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string_view>

namespace JsonFuzzSupport
{
inline void StartOnce()
{
    static const bool s_Started = [] {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterUIModuleScripts();
        QuarnEngine::UI::RegisterUIScripts();
        Ostrevan::RegisterStandardScripts();
        return true;
    }();
    (void)s_Started;
}

// The input read as UTF-8 (each byte that starts no well-formed sequence becomes U+FFFD).
inline ScriptRuntime::Ref<System::String> TextOf(const uint8_t* data, size_t size)
{
    return System::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
}

// The exception's class, exactly ("System.Exception" for a plain one).
inline std::string ClassNameOf(const ScriptRuntime::ManagedException& e)
{
    const std::string text = e.Get()->ToString()->ToUtf8();
    return text.substr(0, text.find(':'));
}
} // namespace JsonFuzzSupport
