#pragma once
// The JSON-write commands of script objects (transfer kind 8): every field is read from the object's
// memory, turned into the engine value the writer's transfers know and appended under its name. Null
// script values are written as what a new one holds (strings "", arrays [], class values and nested
// objects a new instance's) and stay null; only a null element of an array of nested classes is
// replaced by its new instance. Managed references are written as the writer registry's ids.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

struct TransferFunctionScriptingTraits;
class JSONWrite;

// Fills the table of kind 8.
void FillJSONWriteTraits(TransferFunctionScriptingTraits& table);

// Creates and registers the table of kind 8 and appends the kind's command list to every class's cache
// entry after kind 9's (the module's scripting-loaded step); Unregister removes both. Main thread.
void RegisterJSONWriteTraits();
void UnregisterJSONWriteTraits();

// Runs the kind-8 list of object's class over object into writer's current node; the writer needs a
// managed-reference registry when the class has managed references.
void RunJSONWriteCommands(JSONWrite& writer, ScriptingObjectPtr object);

// The fields of object (of its own class) as JSON text, compact or indented, written with flags; "{}"
// for a null object or when kind 8 has no table. A thread attached to the script runtime.
core::string WriteScriptObjectToJSON(ScriptingObjectPtr object, InstructionFlags flags, bool pretty);
