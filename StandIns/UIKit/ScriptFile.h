#pragma once
// The whole text of a script file the headless shell replays (a touch script, a build script), read
// with stdio so that the path is the process's own (relative to its current directory, not the
// engine's data folder). A missing or unreadable file, or one that is not a regular file of at most
// 64 MB, is logged as an error naming the kind of script, the path and the reason. Any thread.
#include "Runtime/Core/Containers/String.h"

// True with the file's bytes in text; false (logged) otherwise, text then unspecified.
bool ReadScriptFile(const char* path, const char* kind, core::string& text);
