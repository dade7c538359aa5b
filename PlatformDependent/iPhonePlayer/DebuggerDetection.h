#pragma once
// Whether a debugger is attached to this process. On this host: a tracer is recorded in
// /proc/self/status ("TracerPid:" not 0).

bool IsDebuggerAttached();

// The TracerPid value of a /proc/<pid>/status text; 0 when absent or unreadable.
int ParseTracerPid(const char* statusText);
