#pragma once
// The player program's run, the body of its process entry: the shell's early start, the boot
// configuration (the application folder's "Data/boot.config" merged with the command line) and the
// options, what they gave printed, then the application delegate through its launch, its first
// activation (graphics, the first scene), its frames and its termination. Returns the process's exit
// status. Once a process: the player's start-up and shut-down run once (ShutdownPlayer).
int RunPlayerMain(int argc, char** argv, const char* applicationFolder);
