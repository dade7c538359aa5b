#pragma once
// The library's own switches, kept as saved preferences so they survive restarts and debug tools can
// change them at run time: each property reads its cached saved value (the preference store is read once,
// at the first read) and a set writes and saves the store unless the value is already the cached one.
// PoolingEnabled steers the prefab pool, ProfilingEnabled the refresh scheduler's samples; the other four
// have no reader in the library. Main thread.
#include "Libraries/StandardScripts/Preferences/SavedValues.h"

namespace Ostrevan
{
class LibrarySettings : public System::Object
{
    SCRIPT_CLASS(LibrarySettings, System::Object)

public:
    static bool get_DiagnosticsEnabled() { EnsureCreated(); return s_DiagnosticsEnabled.Get(false); }
    static void set_DiagnosticsEnabled(bool value) { EnsureCreated(); s_DiagnosticsEnabled.Set(value); }
    static ScriptRuntime::Ref<System::String> get_DiagnosticsFilter();
    static void set_DiagnosticsFilter(ScriptRuntime::Ref<System::String> value) { EnsureCreated(); s_DiagnosticsFilter.Set(value); }
    static bool get_PoolingEnabled() { EnsureCreated(); return s_PoolingEnabled.Get(true); }
    static void set_PoolingEnabled(bool value) { EnsureCreated(); s_PoolingEnabled.Set(value); }
    static bool get_ProfilingEnabled() { EnsureCreated(); return s_ProfilingEnabled.Get(false); }
    static void set_ProfilingEnabled(bool value) { EnsureCreated(); s_ProfilingEnabled.Set(value); }
    static bool get_ChecksEnabled() { EnsureCreated(); return s_ChecksEnabled.Get(true); }
    static void set_ChecksEnabled(bool value) { EnsureCreated(); s_ChecksEnabled.Set(value); }
    static bool get_TracingEnabled() { EnsureCreated(); return s_TracingEnabled.Get(false); }
    static void set_TracingEnabled(bool value) { EnsureCreated(); s_TracingEnabled.Set(value); }

    // Forgets the cached values, as a new process would (the store keeps what was saved).
    SCRIPT_HIDDEN static void ForgetCachedValues() { s_Created = false; }

private:
    // The six values with their keys, made at the first use of the class, before anything is read.
    SCRIPT_HIDDEN static void EnsureCreated();

    static inline bool s_Created = false;
    static inline SavedBool s_DiagnosticsEnabled;
    static inline SavedString s_DiagnosticsFilter;
    static inline SavedBool s_PoolingEnabled;
    static inline SavedBool s_ProfilingEnabled;
    static inline SavedBool s_ChecksEnabled;
    static inline SavedBool s_TracingEnabled;
};
} // namespace Ostrevan
