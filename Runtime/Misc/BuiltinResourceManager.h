#pragma once
// The built-in resource table: the engine-supplied objects of the default resource file, found by
// (name, class). Filling the table assigns each entry the instance ID of (file, identifier) without
// loading anything; a lookup loads the object from the file on first use.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class Object;
struct TypeRecord;

constexpr const char* kDefaultResourcePath = "Library/quarn default resources";

// One row of the table: the object's identifier in the default resource file, its name and the
// name of its class.
struct BuiltinResourceRow
{
    int64_t identifier;
    const char* name;
    const char* className;
};

// Fills the table (the graphics start-up); the ready flag stays set afterwards.
void InitializeBuiltinResources();
// The same over other rows (tests: rows of classes this build has); names must outlive the table.
void InitializeBuiltinResources(const BuiltinResourceRow* rows, size_t count);
// Destroys every loaded built-in object and empties the table (the graphics clean-up).
void ClearBuiltinResources();
bool AreBuiltinResourcesReady();

// The object, or null: before the table is filled only "Soft.psd" and "Default-Material.mat" are
// looked up (others give null silently); a name and class the table lacks, or an object that
// cannot be loaded or is not of the class, logs "The resource <name> could not be loaded from the
// resource file!". Names are case-sensitive; the class must be the entry's own (a base class of it
// finds nothing).
Object* GetBuiltinResource(const TypeRecord* type, const core::string& name);
// When the entry's object is loaded, destroys it but keeps its file identity, so that the next
// lookup loads it again; otherwise nothing.
void UnloadBuiltinResource(const TypeRecord* type, const char* name);
// The script API's built-in resource lookup: the resource of the native type the script class
// stands for (FindNativeTypeForScriptClass), as its script wrapper when that is of the class, else
// null (a failed lookup is logged as above). An empty path gives null with an ArgumentException
// "Invalid path" in *exception, which is cleared otherwise. Main thread.
ScriptingObjectPtr GetBuiltinResourceForScript(ScriptingClassPtr klass, const core::string& path,
                                               ScriptingExceptionPtr* exception);
// The entry's instance ID without loading; 0 when there is no entry.
int32_t GetBuiltinResourceInstanceID(const TypeRecord* type, const char* name);
// The number of entries (0 until filled and after clearing).
size_t GetBuiltinResourceCount();
