#pragma once
// QuarnEngine.PlayerPrefs: small persistent settings (integers, floats, strings under text keys) kept
// by the engine's preferences store. Writes are seen by reads at once and reach storage on Save (and
// when the player pauses or quits). A read of a missing key, or of a key holding another kind, gives
// the default. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// Raised by the setters when the store refuses a value.
class PlayerPrefsException final : public System::Exception
{
    SCRIPT_CLASS(PlayerPrefsException, System::Exception)

public:
    void Ctor(ScriptRuntime::Ref<System::String> error);
};

class PlayerPrefs final : public System::Object
{
    SCRIPT_CLASS(PlayerPrefs, System::Object)

public:
    static void SetInt(ScriptRuntime::Ref<System::String> key, int32_t value);
    static void SetFloat(ScriptRuntime::Ref<System::String> key, float value);
    static void SetString(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Ref<System::String> value);
    static int32_t GetInt(ScriptRuntime::Ref<System::String> key, int32_t defaultValue);
    static int32_t GetInt(ScriptRuntime::Ref<System::String> key);
    static float GetFloat(ScriptRuntime::Ref<System::String> key, float defaultValue);
    static float GetFloat(ScriptRuntime::Ref<System::String> key);
    // Never null: a missing key gives the default, a null default the empty string.
    static ScriptRuntime::Ref<System::String> GetString(ScriptRuntime::Ref<System::String> key,
                                                        ScriptRuntime::Ref<System::String> defaultValue);
    static ScriptRuntime::Ref<System::String> GetString(ScriptRuntime::Ref<System::String> key);
    static bool HasKey(ScriptRuntime::Ref<System::String> key);
    static void DeleteKey(ScriptRuntime::Ref<System::String> key);
    // Removes every stored key, also keys other code wrote, and writes the store.
    static void DeleteAll();
    static void Save();

private:
    [[noreturn]] static void RaiseRefused();
};
} // namespace QuarnEngine
