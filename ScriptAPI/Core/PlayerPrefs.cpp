/*
 * Forwards each preference operation to an engine function bound by its textual signature. Every
 * binding is a function-local static, built the first time its method runs and reused afterwards;
 * C++ guarantees that this construction happens once even when threads race. Setters turn a false
 * result into a PlayerPrefsException, while the other calls report no failure of their own.
 * Getters without a default delegate to the overload that takes one.
 */
#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <utility>

namespace QuarnEngine
{
void PlayerPrefsException::Ctor(ScriptRuntime::Ref<System::String> error)
{
    System::Exception::Ctor(std::move(error));
}

// Shared by the three setters. The message names neither key nor value, so a catcher that needs
// them has to keep them itself. Being [[noreturn]], it ends the setter at that point.
void PlayerPrefs::RaiseRefused()
{
    ScriptRuntime::Ref<PlayerPrefsException> exception =
        ScriptRuntime::New<PlayerPrefsException>(SCRIPT_STR("Could not store preference value: the store refused it."));
    ScriptRuntime::Raise(exception.Get());
}

void PlayerPrefs::SetInt(ScriptRuntime::Ref<System::String> key, int32_t value)
{
    // The text has to spell the bound name and parameter types exactly, and the template argument
    // has to describe the same function, as the string itself is not checked by the C++ compiler.
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PlayerPrefs__TrySetInt> s_Call(
        "QuarnEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
    if (!s_Call.Get()(key.Get(), value))
        RaiseRefused();
}

void PlayerPrefs::SetFloat(ScriptRuntime::Ref<System::String> key, float value)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PlayerPrefs__TrySetFloat> s_Call(
        "QuarnEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)");
    if (!s_Call.Get()(key.Get(), value))
        RaiseRefused();
}

void PlayerPrefs::SetString(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Ref<System::String> value)
{
    // The doubled "SetSet" is part of the bound name, in the type and in the text alike; keep both
    // spellings together.
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PlayerPrefs__TrySetSetString> s_Call(
        "QuarnEngine.PlayerPrefs::TrySetSetString(System.String,System.String)");
    if (!s_Call.Get()(key.Get(), value.Get()))
        RaiseRefused();
}

int32_t PlayerPrefs::GetInt(ScriptRuntime::Ref<System::String> key, int32_t defaultValue)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PlayerPrefs__GetInt> s_Call(
        "QuarnEngine.PlayerPrefs::GetInt(System.String,System.Int32)");
    return s_Call.Get()(key.Get(), defaultValue);
}

int32_t PlayerPrefs::GetInt(ScriptRuntime::Ref<System::String> key)
{
    // A missing key reads as 0, the same as a stored 0; HasKey tells the two apart.
    return GetInt(std::move(key), 0);
}

float PlayerPrefs::GetFloat(ScriptRuntime::Ref<System::String> key, float defaultValue)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PlayerPrefs__GetFloat> s_Call(
        "QuarnEngine.PlayerPrefs::GetFloat(System.String,System.Single)");
    return s_Call.Get()(key.Get(), defaultValue);
}

float PlayerPrefs::GetFloat(ScriptRuntime::Ref<System::String> key)
{
    return GetFloat(std::move(key), 0.0f);
}

ScriptRuntime::Ref<System::String> PlayerPrefs::GetString(ScriptRuntime::Ref<System::String> key,
                                                          ScriptRuntime::Ref<System::String> defaultValue)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PlayerPrefs__GetString> s_Call(
        "QuarnEngine.PlayerPrefs::GetString(System.String,System.String)");
    // The native returns a raw string pointer, which is wrapped in a Ref for the caller.
    return ScriptRuntime::Ref<System::String>(s_Call.Get()(key.Get(), defaultValue.Get()));
}

ScriptRuntime::Ref<System::String> PlayerPrefs::GetString(ScriptRuntime::Ref<System::String> key)
{
    // An empty result can mean a missing key or a stored empty string; again HasKey decides.
    return GetString(std::move(key), SCRIPT_STR(""));
}

bool PlayerPrefs::HasKey(ScriptRuntime::Ref<System::String> key)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PlayerPrefs__HasKey> s_Call(
        "QuarnEngine.PlayerPrefs::HasKey(System.String)");
    return s_Call.Get()(key.Get());
}

void PlayerPrefs::DeleteKey(ScriptRuntime::Ref<System::String> key)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PlayerPrefs__DeleteKey> s_Call(
        "QuarnEngine.PlayerPrefs::DeleteKey(System.String)");
    // No result comes back, so the caller is not told whether the key existed.
    s_Call.Get()(key.Get());
}

void PlayerPrefs::DeleteAll()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PlayerPrefs__DeleteAll> s_Call(
        "QuarnEngine.PlayerPrefs::DeleteAll()");
    s_Call.Get()();
}

void PlayerPrefs::Save()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_PlayerPrefs__Save> s_Call(
        "QuarnEngine.PlayerPrefs::Save()");
    s_Call.Get()();
}
} // namespace QuarnEngine
