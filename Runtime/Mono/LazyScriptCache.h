#pragma once
// Remembers, per script class and method name, which method a by-name call reaches (misses too), so
// messages and calls by name search a class's hierarchy once per class and name. The name itself is
// not kept: two names of one class with the same 32-bit hash share an entry. Cleared whenever script
// classes are unloaded or reloaded, since the keys hold class pointers.
//
// Threads: main thread; no locks.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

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
// How many times the cache was cleared: an answer kept outside it is stale once this moved.
uint32_t GetClearCount();
// Entries held (tests).
size_t GetEntryCount();
// The hash the key holds for a name: 32-bit xxHash of its bytes with the cache's seed.
uint32_t HashMethodName(const char* name);

// One name looked up for class after class (a message to many receivers, which meet the same few
// classes again and again): the name is hashed once and the last few classes' answers are kept,
// forgotten when the cache is cleared meanwhile, so one look-up may serve delivery after delivery.
class NameLookup
{
public:
    explicit NameLookup(const char* name);
    ScriptingMethodPtr Find(ScriptingClassPtr klass);
    const char* GetName() const { return m_Name; }

private:
    static constexpr size_t kKept = 4;
    struct Answer
    {
        ScriptingClassPtr klass = nullptr;
        ScriptingMethodPtr method = nullptr;
    };
    const char* m_Name;
    uint32_t m_Hash;
    uint32_t m_ClearCount;
    size_t m_Count = 0;
    size_t m_NextReplaced = 0;
    Answer m_Kept[kKept];
};
} // namespace LazyScriptCache
