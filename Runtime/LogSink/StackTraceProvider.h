#pragma once
// The stack-trace provider: one process-wide function, installed by the scripting layer when
// scripting starts, that fills the stack traces of entries whose log type asks for the script
// stack. Before it is installed such entries carry empty traces.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// Fills both traces for the calling thread's script stack; may replace file, line and column
// with the script place that caused the entry. Called on the reporting thread.
using StackTraceProvider = void (*)(const core::string& message, core::string& strippedStackTrace,
                                    core::string& stackTrace, core::string& file, int32_t& line, int32_t& column,
                                    int32_t mode, int32_t instanceID);

// Null removes the provider.
void SetStackTraceProvider(StackTraceProvider provider);
StackTraceProvider GetStackTraceProvider();
