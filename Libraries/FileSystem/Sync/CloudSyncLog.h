#pragma once
// The synchronised back end's log lines: each starts with one prefix, so a player's log shows what the
// synchronisation did. Main thread.
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace OstrevanFiles::CloudSyncLog
{
inline void Note(const std::string& text)
{
    QuarnEngine::Debug::Log(ScriptRuntime::Ref<System::Object>(System::String::FromUtf8("[CloudSync] " + text)));
}

inline void Error(const std::string& text)
{
    QuarnEngine::Debug::LogError(ScriptRuntime::Ref<System::Object>(System::String::FromUtf8("[CloudSync] " + text)));
}
} // namespace OstrevanFiles::CloudSyncLog
