/*
 * Creates the saved switches with their keys on first use, before a property touches them.
 */
#include "Libraries/StandardScripts/Preferences/LibrarySettings.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

void LibrarySettings::EnsureCreated()
{
    // After ForgetCachedValues this runs again and constructs all six anew, which drops what they
    // had cached.
    if (s_Created)
        return;
    s_DiagnosticsEnabled.Ctor(System::String::New(u"Ostrevan.Settings.DiagnosticsEnabled"));
    s_DiagnosticsFilter.Ctor(System::String::New(u"Ostrevan.Settings.DiagnosticsFilter"));
    s_PoolingEnabled.Ctor(System::String::New(u"Ostrevan.Settings.PoolingEnabled"));
    s_ProfilingEnabled.Ctor(System::String::New(u"Ostrevan.Settings.ProfilingEnabled"));
    s_ChecksEnabled.Ctor(System::String::New(u"Ostrevan.Settings.ChecksEnabled"));
    s_TracingEnabled.Ctor(System::String::New(u"Ostrevan.Settings.TracingEnabled"));
    s_Created = true;
}

Ref<System::String> LibrarySettings::get_DiagnosticsFilter()
{
    EnsureCreated();
    // An empty string is the default for a filter that was not saved.
    return s_DiagnosticsFilter.Get(System::String::Empty());
}
} // namespace Ostrevan
