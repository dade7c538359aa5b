/*
 * Gives shader keywords numeric indices and handles groups of them as bit sets. A name map hands
 * out indices from a fixed range; the global map adds a lock around the same operations, while a
 * local map has none. A keyword space combines its local map with a pointer to the global one,
 * searching the local names first and registering unknown names globally. InitializeShaderKeywords
 * has to run before the global map can be fetched, and it creates the built-in keywords first so
 * that their indices are fixed.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <bit>

namespace ShaderKeywordsCpp
{
struct BuiltinKeyword
{
    const char* name;
    ShaderKeywordType type;
};

constexpr ShaderKeywordType kDefault = ShaderKeywordType::BuiltinDefault;
constexpr ShaderKeywordType kStripped = ShaderKeywordType::BuiltinAutoStripped;

// Other code relies on these indices, so they are created first, in this order.
const BuiltinKeyword kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    {"SPOT", kDefault},
    {"DIRECTIONAL", kDefault},
    {"DIRECTIONAL_COOKIE", kDefault},
    {"POINT", kDefault},
    {"POINT_COOKIE", kDefault},
    {"SHADOWS_DEPTH", kDefault},
    {"SHADOWS_SCREEN", kDefault},
    {"SHADOWS_CUBE", kDefault},
    {"SHADOWS_SOFT", kDefault},
    {"SHADOWS_SPLIT_SPHERES", kDefault},
    {"SHADOWS_SINGLE_CASCADE", kDefault},
    {"LIGHTMAP_ON", kStripped},
    {"DIRLIGHTMAP_COMBINED", kStripped},
    {"DYNAMICLIGHTMAP_ON", kStripped},
    {"LIGHTMAP_SHADOW_MIXING", kStripped},
    {"SHADOWS_SHADOWMASK", kStripped},
    {"LIGHTPROBE_SH", kDefault},
    {"FOG_LINEAR", kStripped},
    {"FOG_EXP", kStripped},
    {"FOG_EXP2", kStripped},
    {"_EMISSION", kDefault},
    {"VERTEXLIGHT_ON", kDefault},
    {"SOFTPARTICLES_ON", kDefault},
    {"QUARN_HDR_ON", kDefault},
    {"LOD_FADE_CROSSFADE", kDefault},
    {"INSTANCING_ON", kStripped},
    {"PROCEDURAL_INSTANCING_ON", kStripped},
    {"QUARN_SINGLE_PASS_STEREO", kStripped},
    {"ETC1_EXTERNAL_ALPHA", kDefault},
    {"STEREO_INSTANCING_ON", kStripped},
    {"STEREO_MULTIVIEW_ON", kStripped},
    {"STEREO_CUBEMAP_RENDER_ON", kStripped},
    {"EDITOR_VISUALIZATION", kDefault},
};

constexpr uint32_t kSetHashSeed = 0x8f37154bu;
// Strings up to this length are parsed in a stack buffer.
constexpr size_t kStackParseBytes = 1999;

// The pointer is written with release and read with acquire order, so a thread that sees the map
// also sees its built-in keywords.
std::atomic<ShaderGlobalKeywordMap*> s_GlobalMap{nullptr};

// Orders by byte value, so the result depends on the names alone and not on the order in which
// they were registered.
void SortNames(dynamic_array<core::string>& names)
{
    std::sort(names.begin(), names.end(),
              [](const core::string& a, const core::string& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
}
} // namespace ShaderKeywordsCpp
using namespace ShaderKeywordsCpp;

bool ShaderKeywordSet::IsEmpty() const
{
    for (uint64_t word : words)
        if (word != 0)
            return false;
    return true;
}

int32_t ShaderKeywordSet::Count() const
{
    int32_t count = 0;
    for (uint64_t word : words)
        count += std::popcount(word);
    return count;
}

void ShaderKeywordSet::OrWith(const ShaderKeywordSet& other)
{
    for (int32_t i = 0; i < kShaderKeywordWordCount; ++i)
        words[i] |= other.words[i];
}

void ShaderKeywordSet::AndWith(const ShaderKeywordSet& other)
{
    for (int32_t i = 0; i < kShaderKeywordWordCount; ++i)
        words[i] &= other.words[i];
}

void ShaderKeywordSet::RemoveAll(const ShaderKeywordSet& other)
{
    for (int32_t i = 0; i < kShaderKeywordWordCount; ++i)
        words[i] &= ~other.words[i];
}

// Covers all the words, so equal sets hash alike; different sets can still collide, so a match
// needs a full comparison.
uint32_t ShaderKeywordSet::Hash() const
{
    return XXH32(words, sizeof(words), kSetHashSeed);
}

// The range is half open: `first` is the first index handed out and `end` is never handed out by
// CreateUnlocked.
ShaderKeywordMap::ShaderKeywordMap(int32_t first, int32_t end)
    : m_Names(NameLess(), LabelAllocator<std::pair<const char* const, Entry>>(kMemShader)), m_First(first), m_End(end)
{
    RebuildMask();
}

// The keys are heap copies made by CreateUnlocked, which the container does not free itself.
ShaderKeywordMap::~ShaderKeywordMap()
{
    for (const auto& entry : m_Names)
        QUARN_FREE(kMemShader, const_cast<char*>(entry.first));
}

// Returns the index of a known name or the next free one, and -1 when the range is full. Indices
// are dense: in a range from 10 to 13 holding two names, the next gets 12 and the one after that
// -1. The caller must hold any lock the map needs.
int32_t ShaderKeywordMap::CreateUnlocked(const char* name, ShaderKeywordType type)
{
    auto found = m_Names.find(name);
    if (found != m_Names.end())
    {
        // A user keyword can be promoted to BuiltinExtra, keeping its index; in other cases the
        // first registered type stays.
        if (type == ShaderKeywordType::BuiltinExtra && found->second.type == ShaderKeywordType::UserDefined)
            found->second.type = ShaderKeywordType::BuiltinExtra;
        return found->second.index;
    }
    const int32_t index = m_First + static_cast<int32_t>(m_Names.size());
    if (index >= m_End)
        return -1;
    const size_t length = std::strlen(name);
    // The map needs its own copy, since callers may pass a buffer that is soon reused, as
    // ParseKeywords does.
    char* copy = static_cast<char*>(QUARN_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    // UserRequested is not stored as such; it becomes UserDefined, which is the type the promotion
    // above looks for.
    const ShaderKeywordType stored =
        type == ShaderKeywordType::UserRequested ? ShaderKeywordType::UserDefined : type;
    m_Names.emplace(copy, Entry{index, stored});
    return index;
}

// Reads the names without locking, so the global map calls it while still holding its lock.
void ShaderKeywordMap::ReportFull(const char* kind, const char* name) const
{
    core::string message = Format("Maximum number (%i) of shader %s keywords exceeded, keyword %s will be ignored.\n"
                                  "You will have to delete some shaders or make them use less keywords.\n"
                                  "Keywords used in project now:",
                                  m_End - m_First, kind, name);
    for (const auto& entry : m_Names)
    {
        message += " ";
        message += entry.first;
    }
    // Once per distinct text: the list of keywords is part of it.
    ReportLogEntryOnce(message, kModeError);
}

// In a full range the name is not stored; the error is reported and the last index of the range is
// returned instead of -1.
int32_t ShaderKeywordMap::Create(const char* name, ShaderKeywordType type)
{
    const int32_t index = CreateUnlocked(name, type);
    if (index >= 0)
        return index;
    ReportFull("local", name);
    return m_End - 1;
}

int32_t ShaderKeywordMap::Find(const char* name) const
{
    auto found = m_Names.find(name);
    return found != m_Names.end() ? found->second.index : -1;
}

// The container is sorted by name, so finding an index is a linear walk. The returned pointer is
// the map's own key and ends with the map.
const char* ShaderKeywordMap::GetName(int32_t index) const
{
    for (const auto& entry : m_Names)
        if (entry.second.index == index)
            return entry.first;
    return nullptr;
}

ShaderKeywordType ShaderKeywordMap::GetType(int32_t index) const
{
    for (const auto& entry : m_Names)
        if (entry.second.index == index)
            return entry.second.type;
    return ShaderKeywordType::None;
}

// Moves only the end of the range. Names already registered keep their indices, and the count of
// names still determines the next one.
void ShaderKeywordMap::Resize(int32_t count)
{
    m_End = m_First + count;
    RebuildMask();
}

void ShaderKeywordMap::RebuildMask()
{
    m_Mask.Reset();
    // The bounds are clamped to what a keyword set can hold, so a range reaching outside it does
    // not touch bits beyond the words.
    for (int32_t i = std::max(m_First, 0); i < std::min(m_End, kShaderKeywordCount); ++i)
        m_Mask.Enable(i);
}

int32_t ShaderGlobalKeywordMap::Create(const char* name, ShaderKeywordType type)
{
    // The exclusive lock spans both the search and the insertion, so two threads asking for the
    // same new name get the same index.
    SpinLock::AutoLock write(m_Lock);
    const int32_t index = CreateUnlocked(name, type);
    if (index >= 0)
        return index;
    ReportFull("global", name);
    return m_End - 1;
}

int32_t ShaderGlobalKeywordMap::Find(const char* name) const
{
    SpinLock::AutoLockShared read(m_Lock);
    // The base class is named explicitly: an unqualified call would come back to this method and
    // take the lock again.
    return ShaderKeywordMap::Find(name);
}

const char* ShaderGlobalKeywordMap::GetName(int32_t index) const
{
    // The lock ends with the call, but the returned name stays readable because keys are freed
    // only in the map's destructor.
    SpinLock::AutoLockShared read(m_Lock);
    return ShaderKeywordMap::GetName(index);
}

ShaderKeywordType ShaderGlobalKeywordMap::GetType(int32_t index) const
{
    SpinLock::AutoLockShared read(m_Lock);
    return ShaderKeywordMap::GetType(index);
}

void ShaderGlobalKeywordMap::Resize(int32_t count)
{
    // Resizing writes the bounds: exclusive, though the Part's readers call it a query.
    SpinLock::AutoLock write(m_Lock);
    ShaderKeywordMap::Resize(count);
}

int32_t ShaderLocalKeywordMap::Create(const char* name, ShaderKeywordType type)
{
    return ShaderKeywordMap::Create(name, type);
}

// Null before InitializeShaderKeywords and after CleanupShaderKeywords.
ShaderGlobalKeywordMap* GetShaderGlobalKeywordMap()
{
    return s_GlobalMap.load(std::memory_order_acquire);
}

// A repeated call does nothing. The check and the store are separate steps, so calls must not
// overlap.
void InitializeShaderKeywords()
{
    if (GetShaderGlobalKeywordMap() != nullptr)
        return;
    void* block = QUARN_MALLOC_ALIGNED(kMemShader, sizeof(ShaderGlobalKeywordMap), 64);
    ShaderGlobalKeywordMap* map = new (block) ShaderGlobalKeywordMap();
    for (const BuiltinKeyword& keyword : kBuiltinKeywords)
        map->Create(keyword.name, keyword.type);
    // Published only once the built-ins are in, so no other thread can register a name ahead of
    // them and shift their indices.
    s_GlobalMap.store(map, std::memory_order_release);
}

// The exchange makes a second call find null and return. Keyword spaces keep their own pointer to
// the map, so they must be finished with it beforehand.
void CleanupShaderKeywords()
{
    ShaderGlobalKeywordMap* map = s_GlobalMap.exchange(nullptr, std::memory_order_acq_rel);
    if (map == nullptr)
        return;
    // The map was built by placement new in a raw block, so its destructor is called by hand
    // before the block is freed.
    map->~ShaderGlobalKeywordMap();
    QUARN_FREE(kMemShader, map);
}

// The space only borrows the map. Null is accepted: unknown names then fail to resolve.
void ShaderKeywordSpace::Initialize(ShaderKeywordSpace& space, ShaderGlobalKeywordMap* globalMap)
{
    space.globalMap = globalMap;
}

// A local keyword hides a global one of the same name. An unknown name is registered globally even
// when the caller only wants to query it, so the result is negative only without a global map.
int32_t ShaderKeywordSpace::Resolve(ShaderKeywordSpace& space, const char* name)
{
    const int32_t local = space.localMap.Find(name);
    if (local >= 0)
        return local;
    return space.globalMap != nullptr ? space.globalMap->Create(name, ShaderKeywordType::UserRequested) : -1;
}

// Replaces the set's contents with the keywords named in a text separated by spaces. Null or empty
// text gives an empty set, and names that do not resolve are skipped silently.
void ShaderKeywordSpace::ParseKeywords(ShaderKeywordSpace& space, const char* text, ShaderKeywordSet& set)
{
    set.Reset();
    if (text == nullptr)
        return;
    const size_t length = std::strlen(text);
    char stackBuffer[kStackParseBytes];
    // One buffer serves all pieces, since none is longer than the whole text. Texts of up to 1998
    // characters plus terminator fit on the stack; longer ones use a temporary block freed at the
    // end.
    char* scratch = length + 1 <= kStackParseBytes ? stackBuffer : static_cast<char*>(QUARN_MALLOC(kMemTempAlloc, length + 1));
    for (const char* piece = text; *piece != 0;)
    {
        const char* end = std::strchr(piece, ' ');
        const size_t pieceLength = end != nullptr ? static_cast<size_t>(end - piece) : std::strlen(piece);
        // Leading or repeated spaces produce empty pieces: "A  B" is read as "A", an empty piece
        // and "B".
        if (pieceLength > 0)
        {
            std::memcpy(scratch, piece, pieceLength);
            scratch[pieceLength] = 0;
            const int32_t index = Resolve(space, scratch);
            if (index >= 0)
                set.Enable(index);
        }
        piece += pieceLength;
        if (*piece == ' ')
            ++piece;
    }
    if (scratch != stackBuffer)
        QUARN_FREE(kMemTempAlloc, scratch);
}

// Returns true only if the bit was off before, so callers can tell whether the set changed; a name
// that does not resolve logs an error and returns false.
bool ShaderKeywordSpace::EnableKeyword(ShaderKeywordSpace& space, ShaderKeywordSet& set, const char* name)
{
    const int32_t index = Resolve(space, name);
    QUARN_FAIL_RETURN_IF(index < 0, false, Format("Can not find the keyword (%s).", name).c_str());
    const bool changed = !set.IsEnabled(index);
    set.Enable(index);
    return changed;
}

// Returns true only if the bit was on before. An unknown name is still registered by Resolve, and
// its new index is then cleared in the set.
bool ShaderKeywordSpace::DisableKeyword(ShaderKeywordSpace& space, ShaderKeywordSet& set, const char* name)
{
    const int32_t index = Resolve(space, name);
    QUARN_FAIL_RETURN_IF(index < 0, false, Format("Can not find the keyword (%s).", name).c_str());
    const bool changed = set.IsEnabled(index);
    set.Disable(index);
    return changed;
}

// The space is not const because Resolve may add the name to the global map.
bool ShaderKeywordSpace::IsKeywordEnabled(ShaderKeywordSpace& space, const ShaderKeywordSet& set, const char* name)
{
    const int32_t index = Resolve(space, name);
    QUARN_FAIL_RETURN_IF(index < 0, false, Format("Can not find the keyword (%s).", name).c_str());
    return set.IsEnabled(index);
}

// Searches the local map first, in the same order as Resolve. An index known to neither map logs
// an error and returns null.
const char* ShaderKeywordSpace::GetKeywordName(const ShaderKeywordSpace& space, int32_t index)
{
    if (const char* local = space.localMap.GetName(index))
        return local;
    if (space.globalMap != nullptr)
        if (const char* global = space.globalMap->GetName(index))
            return global;
    ErrorString(Format("Requesting non existent keyword at index %d.", index).c_str());
    return nullptr;
}

// The set yields names by index and the sort then puts them in byte order. Indices without a name
// are left out after GetKeywordName logs them.
void ShaderKeywordSpace::GetKeywordNames(const ShaderKeywordSpace& space, const ShaderKeywordSet& set,
                                         dynamic_array<core::string>& names)
{
    names.clear();
    ShaderKeywordSetIterator it(set);
    for (int32_t index = it.Next(); index >= 0; index = it.Next())
        if (const char* name = GetKeywordName(space, index))
            names.push_back(core::string(name, kMemShader));
    SortNames(names);
}

// The sorted names make the text independent of index order: SPOT and FOG_EXP give "FOG_EXP SPOT".
// ParseKeywords reads this format back, and an empty set gives an empty text.
void ShaderKeywordSpace::GetKeywordString(const ShaderKeywordSpace& space, const ShaderKeywordSet& set,
                                          core::string& text)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    GetKeywordNames(space, set, names);
    text.clear();
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            text += " ";
        text += names[i];
    }
}

// Each index goes to one list only: local if the local map knows it, otherwise global. Unknown
// indices are logged and dropped, and both lists are sorted separately.
void ShaderKeywordSpace::SplitKeywordNames(const ShaderKeywordSpace& space, const ShaderKeywordSet& set,
                                           dynamic_array<core::string>& globalNames,
                                           dynamic_array<core::string>& localNames)
{
    globalNames.clear();
    localNames.clear();
    ShaderKeywordSetIterator it(set);
    for (int32_t index = it.Next(); index >= 0; index = it.Next())
    {
        if (const char* local = space.localMap.GetName(index))
            localNames.push_back(core::string(local, kMemShader));
        else if (const char* global = space.globalMap != nullptr ? space.globalMap->GetName(index) : nullptr)
            globalNames.push_back(core::string(global, kMemShader));
        else
            ErrorString(Format("Requesting non existant keyword at index %d.", index).c_str());
    }
    SortNames(globalNames);
    SortNames(localNames);
}

// Returns the set bits in ascending order, then -1 on every further call. Each returned bit is
// cleared in m_Set, so the iteration uses that set up.
int32_t ShaderKeywordSetIterator::Next()
{
    constexpr int32_t kHalves = kShaderKeywordWordCount * 2;
    for (; m_Half < kHalves; ++m_Half)
    {
        // Each 64-bit word is scanned as two halves, the low one first. Bit 35 of word 1 is found
        // at m_Half 3 with shift 32 as bit 3, giving 3 * 32 + 3 = 99.
        uint64_t& word = m_Set.words[m_Half >> 1];
        const int32_t shift = (m_Half & 1) * 32;
        const uint32_t half = static_cast<uint32_t>(word >> shift);
        if (half != 0)
        {
            const int32_t bit = std::countr_zero(half);
            // m_Half is not advanced on return, so the next call scans the same half again;
            // clearing the bit is what lets it move on.
            word &= ~(uint64_t(1) << (shift + bit));
            return m_Half * 32 + bit;
        }
    }
    return -1;
}
