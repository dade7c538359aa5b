#pragma once
// The script module "Ostrevan.AudioToolkit.dll": the game maker's audio toolkit and the general helpers
// that ship with it (the camera projection controller, the input-state layer). It reaches the engine
// only through the engine's script API and builds on the standard script library.

namespace OstrevanAudio
{
// Registers the module's script classes (Libraries/AudioToolkit/Generated/OstrevanAudioToolkit.cpp, written
// by Tools/ScriptRegistrationGenerator). Main thread, once, after the standard script library and the
// level model, before the game.
void RegisterAudioToolkitScripts();
} // namespace OstrevanAudio
