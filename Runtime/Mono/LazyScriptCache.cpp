/*
 * Resolves a method name on a class through two levels: a global map shared by all callers, and
 * the few answers a NameLookup keeps for its one name. A search of the class runs only when both
 * miss, and its result is stored even when null. Clearing raises a counter that each NameLookup
 * compares before trusting what it kept.
 */
#include "Runtime/Mono/LazyScriptCache.h"

#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"

#include <cstring>
#include <xxhash.h>

namespace LazyScriptCacheCpp
{
constexpr uint32_t kSeed = 0x8F37154B;

struct Key
{
    ScriptingClassPtr klass;
    uint64_t nameHash; // the 32-bit hash widened, so the key hashes as 16 bytes
    bool operator==(const Key& other) const { return klass == other.klass && nameHash == other.nameHash; }
};

struct KeyHash
{
    // The name part is a hash already: one multiply spreads the class pointer over it.
    size_t operator()(const Key& key) const
    {
        // The low bits of a product depend only on the low bits of its input, so the high half is
        // folded down to let the whole key affect them.
        const uint64_t mixed = (reinterpret_cast<uintptr_t>(key.klass) ^ key.nameHash) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed ^ (mixed >> 32));
    }
};

using Map = core::hash_map<Key, ScriptingMethodPtr, KeyHash>;
Map* s_Map = nullptr;
uint32_t s_ClearCount = 0;

void ClearCallback()
{
    LazyScriptCache::Clear();
}
} // namespace LazyScriptCacheCpp

namespace LazyScriptCache
{
uint32_t HashMethodName(const char* name)
{
    // strlen needs a real string, so callers test for null first.
    return XXH32(name, std::strlen(name), LazyScriptCacheCpp::kSeed);
}

ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name)
{
    return name != nullptr ? FindMethod(klass, name, HashMethodName(name)) : nullptr;
}

// The hash must be HashMethodName of this same name; with another hash the answer would be filed
// under a different name's key.
ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, uint32_t nameHash)
{
    using namespace LazyScriptCacheCpp;
    if (name == nullptr)
        return nullptr;
    // Runs for the first look-up only: Clear empties the map but leaves the pointer set, so the
    // callbacks are registered once.
    if (s_Map == nullptr)
    {
        s_Map = QUARN_NEW(Map, kMemLazyScriptCache);
        // A reload of the script classes invalidates every key.
        RegisterScriptingClassesCallbacks(&ClearCallback, &ClearCallback);
    }
    const Key key{klass, nameHash};
    // A pointer to the stored value comes back, so a remembered null method still counts as a hit.
    if (ScriptingMethodPtr* found = s_Map->find_value(key))
        return *found;
    ScriptingMethodPtr method =
        klass != nullptr ? ScriptingClassGetMethodWithFlags(klass, name, -1, kScriptingMethodInstanceOnly) : nullptr;
    s_Map->insert(key, method);
    return method;
}

void Clear()
{
    ++LazyScriptCacheCpp::s_ClearCount;
    if (LazyScriptCacheCpp::s_Map != nullptr)
        LazyScriptCacheCpp::s_Map->clear();
}

size_t GetEntryCount()
{
    return LazyScriptCacheCpp::s_Map != nullptr ? LazyScriptCacheCpp::s_Map->size() : 0;
}

uint32_t GetClearCount()
{
    return LazyScriptCacheCpp::s_ClearCount;
}

// Only the pointer is kept, so the string must outlive the look-up object.
NameLookup::NameLookup(const char* name)
    : m_Name(name), m_Hash(name != nullptr ? HashMethodName(name) : 0), m_ClearCount(GetClearCount())
{
}

ScriptingMethodPtr NameLookup::Find(ScriptingClassPtr klass)
{
    if (m_Name == nullptr)
        return nullptr;
    if (m_ClearCount != GetClearCount())
    {
        m_ClearCount = GetClearCount();
        // A count of 0 is enough to forget the answers, since slots at or past it are not read.
        m_Count = 0;
        m_NextReplaced = 0;
    }
    for (size_t i = 0; i < m_Count; ++i)
        if (m_Kept[i].klass == klass)
            return m_Kept[i].method;
    const ScriptingMethodPtr method = FindMethod(klass, m_Name, m_Hash);
    // Slots fill in order, then are replaced in rotation: with 4 kept, the fifth class takes slot
    // 0, the sixth slot 1 and the ninth slot 0 again.
    const size_t slot = m_Count < kKept ? m_Count++ : m_NextReplaced++ % kKept;
    m_Kept[slot] = Answer{klass, method};
    return method;
}
} // namespace LazyScriptCache
