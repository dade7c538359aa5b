#pragma once
// The current play mode (1 or 2) that scores are kept for; 1 until the session chooses another. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
namespace PlayModes
{
constexpr int32_t kFirst = 1;
constexpr int32_t kSecond = 2;
} // namespace PlayModes

class PlayModeSetting final : public System::Object
{
    SCRIPT_CLASS(PlayModeSetting, System::Object)

public:
    static int32_t get_Mode() { return mode; }
    static void set_Mode(int32_t value) { mode = value; }

    static inline int32_t mode = PlayModes::kFirst;
};
} // namespace Brenvik
