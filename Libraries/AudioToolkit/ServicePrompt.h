#pragma once
// ServicePrompt: the service plug-in's prompt, opened by a static call. The plug-in does not exist on
// this host: each call is counted, so callers can be checked, and nothing is shown. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanAudio
{
class ServicePrompt final : public System::Object
{
    SCRIPT_CLASS(ServicePrompt, System::Object)

public:
    static void Show() { ++s_Shown; }
    static int32_t get_ShownCount() { return s_Shown; }
    static void ResetShownCount() { s_Shown = 0; }

private:
    static inline int32_t s_Shown = 0;
};
} // namespace OstrevanAudio
