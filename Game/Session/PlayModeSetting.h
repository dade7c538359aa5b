#pragma once
// The current play mode (1 or 2) that scores are kept for; 1 until the session chooses another. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class PlayModeSetting final : public System::Object
{
    SCRIPT_CLASS(PlayModeSetting, System::Object)

public:
    static int32_t get_Mode() { return mode; }
    static void set_Mode(int32_t value) { mode = value; }

    static inline int32_t mode = 1;
};
} // namespace Brenvik
