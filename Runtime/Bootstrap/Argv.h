#pragma once
// The process's command-line options. ParseCommandLineOptions keeps the argument vector for the
// whole run and reads the options that steer it (batch mode, headless and no-graphics mode, test
// runs, automation, forced stack traces); any subsystem may then ask whether an option is present
// or which values follow it (what counts as an option and its values: at HasARGV).
//
// Written once on the main thread at start-up, before other threads exist; read from any thread
// afterwards. Until then every query finds no option.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

// Keeps argv (not a copy: it must stay valid for the whole run, as the process's own does);
// element 0, the program path, is examined like every other argument.
void ParseCommandLineOptions(int argc, const char* const* argv);

// An option is an argument equal to "-" followed by its name, compared ignoring ASCII case:
// "-BatchMode" is the option "batchmode"; "--batchmode" and "-batchmode=1" are not. The values of
// an option are the arguments after its first occurrence, up to the first empty argument or the
// first one that is "-" followed by something other than a digit: "-5" and a lone "-" are values,
// "-x" ends them.
bool HasARGV(const char* name);
// Values of the option's first occurrence (label String); empty when absent or without values.
dynamic_array<core::string> GetValuesForARGV(const char* name);
// First value of the option, or an empty string.
core::string GetFirstValueForARGV(const char* name);
// The values of every occurrence of the option, in command-line order (an option given more than once
// with its own values each time, such as "-screenshot 30 a.png -screenshot 90 b.png").
std::vector<dynamic_array<core::string>> GetValuesForEveryARGV(const char* name);

bool IsBatchmode();
void SetIsBatchmode(bool batchmode); // the platform layer overrides the command line with it
// "-headless", or "-batchmode" together with "-nographics", or the boot configuration key "headless".
bool IsHeadless();
// No batch mode, no automation, no test run.
bool IsInteractiveSession();
// This system never asks for the null graphics device or the silent audio output.
bool IsNullGraphicsRequested();
bool IsNullAudioRequested();
