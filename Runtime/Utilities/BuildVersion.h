#pragma once
// The build's own version texts: the engine version written into archives and printed by the
// player's build line and the graphics start-up ("Initialize engine version: %s\n"). Constant
// C strings of the build; any thread.

// <major>.<minor>.<patch>f<n>, the form QuarnVersion reads.
const char* GetEngineVersion();
// The engine version, a space and the 12-hexadecimal-digit source revision in parentheses.
const char* GetBuildVersion();
// The 12 hexadecimal digits of the source revision alone.
const char* GetSourceRevision();
// <major>.<minor>/<branch>.
const char* GetBuildBranch();
