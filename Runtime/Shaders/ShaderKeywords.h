#pragma once
// Shader keywords: names mapped to bit indices of a 320-bit set that selects shader variants.
// Indices 0 to 255 belong to the one global map, shared by every shader and grown on demand (the 33
// built-in keywords first, at fixed indices); 256 to 319 to a shader's local map. A shader's keyword
// space is the global map and its own local map: names resolve locally first, and any other name
// becomes a user-defined global keyword.
//
// Threads: the global map from any thread (its reader-writer spin lock guards it); local maps and
// sets are plain values of their owner's thread.
#include "Runtime/Allocator/LabelAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ThreadPrimitives/SpinLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <map>

constexpr int32_t kShaderKeywordCount = 320;
constexpr int32_t kShaderGlobalKeywordCount = 256;
constexpr int32_t kShaderKeywordWordCount = 5;

// Five 64-bit words: bit i is bit (i mod 64) of word (i div 64).
struct ShaderKeywordSet
{
    uint64_t words[kShaderKeywordWordCount] = {};

    void Enable(int32_t index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
    void Disable(int32_t index) { words[index >> 6] &= ~(uint64_t(1) << (index & 63)); }
    bool IsEnabled(int32_t index) const { return (words[index >> 6] >> (index & 63)) & 1; }
    void Reset() { std::memset(words, 0, sizeof(words)); }
    bool IsEmpty() const;
    int32_t Count() const;
    void OrWith(const ShaderKeywordSet& other);
    void AndWith(const ShaderKeywordSet& other);
    void RemoveAll(const ShaderKeywordSet& other);
    // xxHash32 of the 40 bytes: equal sets hash equal.
    uint32_t Hash() const;

    // Word by word without a branch: every pass application compares sets in its variant lookup.
    friend bool operator==(const ShaderKeywordSet& a, const ShaderKeywordSet& b)
    {
        uint64_t difference = 0;
        for (int32_t i = 0; i < kShaderKeywordWordCount; ++i)
            difference |= a.words[i] ^ b.words[i];
        return difference == 0;
    }
    friend bool operator!=(const ShaderKeywordSet& a, const ShaderKeywordSet& b) { return !(a == b); }
};

// What a keyword is.
enum class ShaderKeywordType : int32_t
{
    None = 0,
    UserRequested = 1, // as asked for; stored as UserDefined
    BuiltinDefault = 2,
    BuiltinExtra = 6,
    BuiltinAutoStripped = 10,
    UserDefined = 16,
};

// The base map: names in byte order to (index, type), handed out from first in creation order up
// to end (exclusive).
class ShaderKeywordMap
{
public:
    ShaderKeywordMap(int32_t first, int32_t end);
    virtual ~ShaderKeywordMap();
    ShaderKeywordMap(const ShaderKeywordMap&) = delete;
    ShaderKeywordMap& operator=(const ShaderKeywordMap&) = delete;

    int32_t Create(const char* name) { return Create(name, ShaderKeywordType::UserRequested); }
    // The keyword's index, creating it when missing; a full map reports once and gives end - 1.
    virtual int32_t Create(const char* name, ShaderKeywordType type);
    // -1 for an unknown name.
    virtual int32_t Find(const char* name) const;
    // Null when no keyword has the index.
    virtual const char* GetName(int32_t index) const;
    virtual ShaderKeywordType GetType(int32_t index) const;
    // end becomes first + count; names are kept.
    virtual void Resize(int32_t count);

    int32_t GetFirst() const { return m_First; }
    int32_t GetEnd() const { return m_End; }
    const ShaderKeywordSet& GetMask() const { return m_Mask; }
    int32_t GetKeywordCount() const { return static_cast<int32_t>(m_Names.size()); }

protected:
    struct Entry
    {
        int32_t index;
        ShaderKeywordType type;
    };
    struct NameLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    using NameMap = std::map<const char*, Entry, NameLess, LabelAllocator<std::pair<const char* const, Entry>>>;

    // -1 when the map is full; the caller reports.
    int32_t CreateUnlocked(const char* name, ShaderKeywordType type);
    void ReportFull(const char* kind, const char* name) const;
    void RebuildMask();

    NameMap m_Names;
    ShaderKeywordSet m_Mask;
    int32_t m_First;
    int32_t m_End;
};

class ShaderGlobalKeywordMap final : public ShaderKeywordMap
{
public:
    ShaderGlobalKeywordMap() : ShaderKeywordMap(0, kShaderGlobalKeywordCount) {}
    int32_t Create(const char* name, ShaderKeywordType type) override;
    int32_t Find(const char* name) const override;
    const char* GetName(int32_t index) const override;
    ShaderKeywordType GetType(int32_t index) const override;
    void Resize(int32_t count) override;
    using ShaderKeywordMap::Create;

private:
    mutable SpinLock m_Lock;
};

class ShaderLocalKeywordMap final : public ShaderKeywordMap
{
public:
    ShaderLocalKeywordMap() : ShaderKeywordMap(kShaderGlobalKeywordCount, kShaderKeywordCount) {}
    int32_t Create(const char* name, ShaderKeywordType type) override;
    using ShaderKeywordMap::Create;
};

// The global map; null outside InitializeShaderKeywords and CleanupShaderKeywords.
ShaderGlobalKeywordMap* GetShaderGlobalKeywordMap();
// Creates the global map with the built-in keywords at indices 0 to 32; nothing when it exists.
void InitializeShaderKeywords();
void CleanupShaderKeywords();

// Fixed indices of the built-in keywords that other code sets.
enum BuiltinShaderKeyword : int32_t
{
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kKeywordShadowsDepth = 5,
    kKeywordShadowsScreen = 6,
    kKeywordShadowsCube = 7,
    kKeywordShadowsSoft = 8,
    kKeywordShadowsSplitSpheres = 9,
    kKeywordLightmapOn = 11,
    kKeywordDirLightmapCombined = 12,
    kKeywordDynamicLightmapOn = 13,
    kKeywordLightmapShadowMixing = 14,
    kKeywordShadowsShadowmask = 15,
    kKeywordVertexLightOn = 21,
    kKeywordInstancingOn = 25,
    kKeywordProceduralInstancingOn = 26,
    kBuiltinShaderKeywordCount = 33,
};

// A shader's keyword space: the global map and the shader's local one.
struct ShaderKeywordSpace
{
    ShaderGlobalKeywordMap* globalMap = nullptr;
    ShaderLocalKeywordMap localMap;

    static void Initialize(ShaderKeywordSpace& space, ShaderGlobalKeywordMap* globalMap);
    // Local index first, else the global map's (created as a user keyword); -1 when full.
    static int32_t Resolve(ShaderKeywordSpace& space, const char* name);
    // The set from a list split at single spaces (empty pieces skipped); cleared first.
    static void ParseKeywords(ShaderKeywordSpace& space, const char* text, ShaderKeywordSet& set);
    // True when the set changed.
    static bool EnableKeyword(ShaderKeywordSpace& space, ShaderKeywordSet& set, const char* name);
    static bool DisableKeyword(ShaderKeywordSpace& space, ShaderKeywordSet& set, const char* name);
    static bool IsKeywordEnabled(ShaderKeywordSpace& space, const ShaderKeywordSet& set, const char* name);
    // The local name, else the global one, else null (reported).
    static const char* GetKeywordName(const ShaderKeywordSpace& space, int32_t index);
    // The names of the set bits, sorted by byte order; unknown indices reported and skipped.
    static void GetKeywordNames(const ShaderKeywordSpace& space, const ShaderKeywordSet& set,
                                dynamic_array<core::string>& names);
    // Those names joined by single spaces.
    static void GetKeywordString(const ShaderKeywordSpace& space, const ShaderKeywordSet& set, core::string& text);
    static void SplitKeywordNames(const ShaderKeywordSpace& space, const ShaderKeywordSet& set,
                                  dynamic_array<core::string>& globalNames, dynamic_array<core::string>& localNames);
};

// The set bits of a copy of a set, lowest index first.
class ShaderKeywordSetIterator
{
public:
    explicit ShaderKeywordSetIterator(const ShaderKeywordSet& set) : m_Set(set) {}
    // The next set index, or -1 when none is left.
    int32_t Next();

private:
    ShaderKeywordSet m_Set;
    int32_t m_Half = 0;
};
