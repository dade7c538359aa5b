#pragma once
// Script stack traces for the engine's log: the provider the scripting manager hands the log sink,
// and the clean-up of raw trace text into the short form the log shows (method, then " (at ", file,
// ":", line and ")"). Any thread; the provider does nothing on threads not attached to the runtime.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// The stack-trace provider (StackTraceProvider, Runtime/LogSink/StackTraceProvider.h): fills the
// traces of a log entry from the script side's StackTraceUtility.ExtractStackTrace. Nothing happens
// for entries with kLogNoStackTrace, on unattached threads, while the method is not loaded, or for
// an entry logged while a trace is being extracted on the same thread. Unless the mode has
// kLogFromScriptBinding, the file and line are appended to the raw trace as "[file line N]".
void GetLogMessageStackTrace(const core::string& message, core::string& strippedStackTrace, core::string& stackTrace,
                             core::string& file, int32_t& line, int32_t& column, int32_t mode, int32_t instanceID);

// Writes the short form of a raw trace into output (each kept line ends with a line feed; nothing
// kept gives the empty string). A null trace leaves output as it was. The project folder (the file
// system's current directory) is removed from file paths.
void PostprocessStackTrace(const char* rawStackTrace, core::string& output);

// The line begins with a library prefix ("QuarnEditor.", "QuarnEngine.", "System.",
// "QuarnScript.Lang.", "Boo.Lang."); a line equal to a prefix counts.
bool IsLibraryStackFrame(const char* line);
