/*
 * Ends the native follower's life with its script object and raises that object's update event.
 * Dispose and the destructor share one release path, and the cleared handle keeps the later of the
 * two from destroying the follower again.
 */
#include "ScriptAPI/Analytics/RemoteConfigSettings.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace RemoteConfigSettingsCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_RemoteConfigSettings__Internal_Destroy> s_Destroy(
    "QuarnEngine.RemoteConfigSettings::Internal_Destroy(System.IntPtr)");
} // namespace RemoteConfigSettingsCpp

RemoteConfigSettings::~RemoteConfigSettings()
{
    ReleaseNative();
}

void RemoteConfigSettings::ReleaseNative()
{
    if (nativeHandle == nullptr)
        return;
    RemoteConfigSettingsCpp::s_Destroy(nativeHandle);
    nativeHandle = nullptr;
}

void RemoteConfigSettings::RemoteConfigSettingsUpdated(ScriptRuntime::Ref<RemoteConfigSettings> settings,
                                                       bool wasLastUpdatedFromServer)
{
    // Checked first because the handlers are read from the settings object itself.
    if (settings.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (ScriptRuntime::Ref<UpdatedHandler> handlers = settings->onUpdated)
        handlers->Invoke(wasLastUpdatedFromServer);
}
} // namespace QuarnEngine
