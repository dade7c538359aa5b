#pragma once
// The shell's part in the input system's platform devices (PlatformDependent/PlatformNewInput): at
// graphics start, while the player setting "enableNativePlatformBackendsForNewInputSystem" is on (the
// option "-new-input-backend" turns it on for a run), the back end is made over the engine's with the
// shell's answers (pen support, the main view and the screen, the clock of the touch script's times,
// the main queue); at shut-down it goes. The key commands and the keyboard delegate (Classes/UI) call it
// while it exists (iphone::NewInput::GetNewInputPlatformBackend).
//
// Threads: main thread.

void StartPlayerNewInput();
void StopPlayerNewInput();
