#pragma once
// The built-in resource table: the engine-supplied objects of the default resource file, found by
// (name, class). Filling the table assigns each entry the instance ID of (file, identifier) without
// loading anything; a lookup loads the object from the file on first use.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class Object;
struct TypeRecord;

constexpr const char* kDefaultResourcePath = "Library/quarn default resources";

// Fills the table (the graphics start-up); the ready flag stays set afterwards.
void InitializeBuiltinResources();
// Destroys every loaded built-in object and empties the table (the graphics clean-up).
void ClearBuiltinResources();
bool AreBuiltinResourcesReady();

// The object, or null: before the table is filled only "Soft.psd" and "Default-Material.mat" are
// looked up (others give null silently); a name and class the table lacks, or an object that
// cannot be loaded or is not of the class, logs "The resource <name> could not be loaded from the
// resource file!". Names are case-sensitive; the class must be the entry's own (a base class of it
// finds nothing).
Object* GetBuiltinResource(const TypeRecord* type, const core::string& name);
// The entry's instance ID without loading; 0 when there is no entry.
int32_t GetBuiltinResourceInstanceID(const TypeRecord* type, const char* name);
// The number of entries (0 until filled and after clearing).
size_t GetBuiltinResourceCount();
