#pragma once
// The script module "Ostrevan.StandardScripts.Timeline.dll", the library's timeline companion: the track
// binder over the director and the timeline package.

namespace Ostrevan
{
// Registers the module's script classes (Libraries/StandardScriptsTimeline/Generated/
// OstrevanStandardScriptsTimeline.cpp, written by Tools/ScriptRegistrationGenerator). Main thread, once,
// after the library's module and the timeline package's.
void RegisterStandardScriptsTimeline();
} // namespace Ostrevan
