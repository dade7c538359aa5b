#pragma once
// Stores a game component puts in place of the player preferences for all saved preferences of one value
// type (SavedPreference<T>::Store): one interface per value type, so a store serves exactly one type.
// Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
class IBoolPreferenceStore
{
    SCRIPT_INTERFACE(IBoolPreferenceStore)

public:
    virtual bool TryGet(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Out<bool> value) = 0;
    virtual void Set(ScriptRuntime::Ref<System::String> key, bool value) = 0;
    virtual bool HasKey(ScriptRuntime::Ref<System::String> key) = 0;
};

class IIntPreferenceStore
{
    SCRIPT_INTERFACE(IIntPreferenceStore)

public:
    virtual bool TryGet(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Out<int32_t> value) = 0;
    virtual void Set(ScriptRuntime::Ref<System::String> key, int32_t value) = 0;
    virtual bool HasKey(ScriptRuntime::Ref<System::String> key) = 0;
};

class IFloatPreferenceStore
{
    SCRIPT_INTERFACE(IFloatPreferenceStore)

public:
    virtual bool TryGet(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Out<float> value) = 0;
    virtual void Set(ScriptRuntime::Ref<System::String> key, float value) = 0;
    virtual bool HasKey(ScriptRuntime::Ref<System::String> key) = 0;
};

class IStringPreferenceStore
{
    SCRIPT_INTERFACE(IStringPreferenceStore)

public:
    virtual bool TryGet(ScriptRuntime::Ref<System::String> key,
                        ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> value) = 0;
    virtual void Set(ScriptRuntime::Ref<System::String> key, ScriptRuntime::Ref<System::String> value) = 0;
    virtual bool HasKey(ScriptRuntime::Ref<System::String> key) = 0;
};
} // namespace Ostrevan
