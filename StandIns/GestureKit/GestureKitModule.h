#pragma once
// The script module "GestureKit.dll", namespace GestureKit: a small touch-gesture kit of our own in
// place of the touch-gesture plugin the game was written against. It replaces only what the pointer
// input controller uses: three global finger events (finger down, finger up, pinch move), a drag
// recognizer and a press recognizer, and the driver that feeds them once a frame. Left out: swipes,
// taps, the other recognizers, and the plugin's own mouse simulation of touches. It reaches the engine
// only through the engine's script API; its driver also takes fingers from the plug-ins' touch contact
// bridge ("Ostrevan.Plugins.dll") while a capture is active.

namespace GestureKit
{
// Registers the module's script classes (StandIns/GestureKit/Generated/GestureKit.cpp, written by
// Tools/ScriptRegistrationGenerator). Main thread, once, after the standard script library, before the game.
void RegisterGestureKitScripts();
} // namespace GestureKit
