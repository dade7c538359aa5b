#pragma once
// How math code that serves the script API reports an index out of range. The script runtime
// raises "System.IndexOutOfRangeException" through the binding's exception slot; that layer sets
// the raiser at start-up. Until it does, the report goes to the log as an error. Any thread.

// message is the exception's message (for example "GetKey").
using IndexOutOfRangeRaiser = void (*)(const char* message);

// Set by the scripting layer; null restores the logging default.
void SetIndexOutOfRangeRaiser(IndexOutOfRangeRaiser raiser);

void RaiseIndexOutOfRange(const char* message);
