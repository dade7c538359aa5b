#pragma once
// The JSON-read commands of script objects (transfer kind 9): every field is read by name from a JSON
// document through JSONRead, tolerantly (see JSONRead.h), into the object's memory; engine value types
// in their JSON shapes, engine-object references as {"m_FileID", "m_PathID"}, nested serializable
// objects as objects, managed references as {"id": n} fixed up after the whole object was read.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

struct TransferFunctionScriptingTraits;
class TransferNameConversions;
class JSONRead;

// Fills the table of kind 9.
void FillJSONReadTraits(TransferFunctionScriptingTraits& table);

// Creates and registers the table of kind 9 and appends the kind's command list to every class's cache
// entry (the module's scripting-loaded step); Unregister removes both (its clean-up). Main thread.
void RegisterJSONReadTraits();
void UnregisterJSONReadTraits();

// Runs the kind-9 list of object's class over object with reader (its registry records the managed
// references; the caller resolves them). The class's name is the owner of the top-level former names.
void RunJSONReadCommands(JSONRead& reader, ScriptingObjectPtr object);

// Reads the fields of object (of its own class) from JSON text with the reader's flags, then stores
// the objects of its managed references; formerNames, when given, is searched for renamed fields
// before the process-wide table. Nothing for a null object or when kind 9 has no table. A thread
// attached to the script runtime.
void ReadScriptObjectFromJSON(const char* text, ScriptingObjectPtr object, InstructionFlags flags,
                              const TransferNameConversions* formerNames = nullptr);
