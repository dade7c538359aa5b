#pragma once
// The player's chances to attach a debugger before it starts: the boot options
// "wait-for-native-debugger" (checked when the engine starts without graphics) and
// "wait-for-managed-debugger" or the environment variable "QUARN_GIVE_CHANCE_TO_ATTACH_DEBUGGER"
// (any value; checked when graphics start). Each prompt is shown at most once per process.
//
// Threads: main thread.

// Shows "You can attach a native debugger now if you want" when the boot option asks for it.
void WaitForNativeDebuggerIfRequested();
// Shows "You can attach a managed debugger now if you want" when the boot option or the
// environment variable asks for it.
void WaitForManagedDebuggerIfRequested();

// The prompt: shows the message and returns once the user is done. On this headless host the
// default prints "Debug: <message>" and waits, polling every 0.1 s, until a debugger is attached.
// Tests install their own; the previous prompt is returned. Null restores the default.
using DebuggerWaitPrompt = void (*)(const char* message);
DebuggerWaitPrompt SetDebuggerWaitPrompt(DebuggerWaitPrompt prompt);
