#pragma once
// Which component classes need, exclude or may repeat one another on a game object: the core rows
// and each engine module's rows (ModuleDescription), turned on first use into per-class lists. A
// row names a class; the class and every class derived from it receive the relation. Rows naming a
// class this build does not register are skipped.
//
// Threads: main thread (the tables are built lazily and freed at shutdown without a lock).
#include "Runtime/Utilities/dynamic_array.h"

struct TypeRecord;

using ComponentTypeList = dynamic_array<const TypeRecord*>;

// The classes a component of `type` needs on its game object, core rows first; empty when none. A
// class named by its own row appears twice (once for the row, once for the derived-class expansion
// that includes the class itself); callers treat the list as a sequence to check, not a set.
const ComponentTypeList& GetRequiredComponents(const TypeRecord* type);
// The classes that may not share a game object with `type`.
const ComponentTypeList& GetConflictingComponents(const TypeRecord* type);
// True when `type` itself (not a base of it) is listed as allowed more than once per game object.
bool ComponentAllowsMultiple(const TypeRecord* type);

// Frees the tables; the next query builds them again (after the type numbering or the module list
// changed, and at shutdown).
void CleanupComponentRequirements();
