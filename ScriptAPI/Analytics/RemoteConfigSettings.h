#pragma once
// QuarnEngine.RemoteConfigSettings: one section of the analytics service's remote configuration as a
// script object over its native follower (Modules/QuarnAnalytics/RemoteConfigSettings.h), which it owns
// until released (disposed, finalised or ReleaseNative; a second release does nothing). The engine looks
// RemoteConfigSettingsUpdated up by name with the class table but calls no script code through it: the
// native follower tells its section's changes itself. Main thread.
//
// QuarnEngine.RemoteConfigSettingsHelper with its nested class Tag: names the class table finds.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
class RemoteConfigSettings final : public System::Object
{
    SCRIPT_CLASS(RemoteConfigSettings, System::Object)

public:
    using UpdatedHandler = System::Action<bool>;

    ~RemoteConfigSettings() override;
    void Dispose() { ReleaseNative(); }

    SCRIPT_EVENT_ON(Updated, onUpdated, UpdatedHandler)

    // The first field, the native follower; null once released.
    void* nativeHandle = nullptr;
    ScriptRuntime::Ref<UpdatedHandler> onUpdated;

private:
    void ReleaseNative();
    // A null settings object raises NullReferenceException; else raises its onUpdated with the flag.
    static void RemoteConfigSettingsUpdated(ScriptRuntime::Ref<RemoteConfigSettings> settings, bool wasLastUpdatedFromServer);
};

// Looked up by name with the class table (its nested Tag as "RemoteConfigSettingsHelper/Tag"); neither
// has members: the sections' values are read natively.
class RemoteConfigSettingsHelper final : public System::Object
{
    SCRIPT_CLASS(RemoteConfigSettingsHelper, System::Object)

public:
    class Tag final : public System::Object
    {
        SCRIPT_CLASS(Tag, System::Object)
    };
};
} // namespace QuarnEngine
