#pragma once
// Remembers, per script class and method name, which method a by-name call reaches (misses too), so
// messages and calls by name search a class's hierarchy once per class and name. The name itself is
// not kept: two names of one class with the same 32-bit hash share an entry. Cleared whenever script
// classes are unloaded or reloaded, since the keys hold class pointers.
//
// Threads: main thread; no locks.
#include "Runtime/ScriptingBackend/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

namespace LazyScriptCache
{
// The instance method of that name (any parameter count) on the class or its bases; null when none.
ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name);
// The same with the name's hash (HashMethodName) given: a message sent to many receivers hashes its
// name once.
ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, uint32_t nameHash);
void Clear();
// Entries held (tests).
size_t GetEntryCount();
// The hash the key holds for a name: 32-bit xxHash of its bytes with the cache's seed.
uint32_t HashMethodName(const char* name);
} // namespace LazyScriptCache
