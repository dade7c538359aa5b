#pragma once
// One player-preference key with its value kept in memory after the first read, so settings can be read
// every frame without going to the store. Setting a new value caches it, writes it through and saves the
// store; setting the cached value again does nothing. Once read, later changes other code makes to the
// store are not seen. A bool is stored as the integer 1 or 0 (any other number reads as true), an
// integer as itself, a text as a text. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
struct SavedBool
{
    SCRIPT_STRUCT(SavedBool)
    bool hasValue = false; // the cached value: whether there is one, and it
    bool value = false;
    ScriptRuntime::Ref<System::String> key;

    void Ctor(ScriptRuntime::Ref<System::String> preferenceKey);
    bool Get(bool defaultValue);
    void Set(bool newValue);
};

struct SavedInt
{
    SCRIPT_STRUCT(SavedInt)
    bool hasValue = false; // the cached value: whether there is one, and it
    int32_t value = 0;
    ScriptRuntime::Ref<System::String> key;

    void Ctor(ScriptRuntime::Ref<System::String> preferenceKey);
    int32_t Get(int32_t defaultValue);
    void Set(int32_t newValue);
};

struct SavedString
{
    SCRIPT_STRUCT(SavedString)
    ScriptRuntime::Ref<System::String> value;
    ScriptRuntime::Ref<System::String> key;

    void Ctor(ScriptRuntime::Ref<System::String> preferenceKey);
    // Never null: a missing key gives the default, a null default the empty text.
    ScriptRuntime::Ref<System::String> Get(ScriptRuntime::Ref<System::String> defaultValue);
    // A null text is cached and stored as the empty text.
    void Set(ScriptRuntime::Ref<System::String> newValue);
};
} // namespace Ostrevan
