/*
 * Maps tag texts to integer ids through one ordered map, which Initialize publishes in an atomic
 * pointer and Cleanup takes away. Building a tag from text goes through RegisterTag, which
 * searches under a shared lock and inserts under an exclusive one. Initialize sends the well-known
 * texts and then the pass-type names down the same path, so the order of those tables fixes their
 * ids. While there is no map, registering gives 0.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/LabelAllocator.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/ThreadPrimitives/SpinLock.h"

#include <atomic>
#include <cstring>
#include <map>

namespace shadertag
{
ShaderTag LightMode;
ShaderTag ShadowCaster;
ShaderTag ShadowCollector;
ShaderTag Vertex;
ShaderTag VertexLM;
ShaderTag VertexLMRGBM;
ShaderTag True;
ShaderTag Queue;
ShaderTag RequireOptions;
ShaderTag ForceNoShadowCasting;
ShaderTag IgnoreProjector;
ShaderTag ShadowSupport;
ShaderTag PassFlags;
ShaderTag RenderType;
ShaderTag DisableBatching;
ShaderTag LodFading;
ShaderTag RenderPipeline;
} // namespace shadertag

namespace ShaderTagsCpp
{
inline unsigned char FoldASCII(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Compares the characters rather than the pointers, folded, so "Vertex" and "VERTEX" are one key.
// A prefix sorts first: "Vertex" ends in 0 where "VertexLM" has 'l'.
struct FoldedLess
{
    bool operator()(const char* a, const char* b) const
    {
        const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
        const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
        for (;; ++x, ++y)
        {
            const unsigned char fx = FoldASCII(*x);
            const unsigned char fy = FoldASCII(*y);
            if (fx != fy)
                return fx < fy;
            if (fx == 0)
                return false;
        }
    }
};
using TagMap = std::map<const char*, int32_t, FoldedLess, LabelAllocator<std::pair<const char* const, int32_t>>>;

SpinLock s_TagLock;
std::atomic<TagMap*> s_Map{nullptr}; // its entries under s_TagLock
ShaderTag s_PassTypes[kShaderPassTypeCount];

struct WellKnown
{
    const char* text;
    ShaderTag* tag;
};

// Row order decides the ids: row 0 takes 0, keeping it reserved for no tag, and "LIGHTMODE" in row
// 1 gets 1. Inserting or moving a row shifts the ids of others.
const WellKnown kWellKnown[] = {
    {"<invalid>", nullptr},
    {"LIGHTMODE", &shadertag::LightMode},
    {"SHADOWCASTER", &shadertag::ShadowCaster},
    {"SHADOWCOLLECTOR", &shadertag::ShadowCollector},
    {"Vertex", &shadertag::Vertex},
    {"VertexLM", &shadertag::VertexLM},
    {"VertexLMRGBM", &shadertag::VertexLMRGBM},
    {"true", &shadertag::True},
    {"QUEUE", &shadertag::Queue},
    {"REQUIREOPTIONS", &shadertag::RequireOptions},
    {"FORCENOSHADOWCASTING", &shadertag::ForceNoShadowCasting},
    {"IGNOREPROJECTOR", &shadertag::IgnoreProjector},
    {"SHADOWSUPPORT", &shadertag::ShadowSupport},
    {"PASSFLAGS", &shadertag::PassFlags},
    {"RenderType", &shadertag::RenderType},
    {"DisableBatching", &shadertag::DisableBatching},
    {"LodFading", &shadertag::LodFading},
    {"RenderPipeline", &shadertag::RenderPipeline},
};

// Indexed by pass type, so the order must match ShaderPassType. Names already in the well-known
// table share its ids: "VERTEX" gets 4, while "ALWAYS" is new and gets 18.
const char* const kPassTypeNames[kShaderPassTypeCount] = {
    "ALWAYS",        "VERTEX",       "VERTEXLM",     "VERTEXLMRGBM",    "FORWARDBASE",
    "FORWARDADD",    "PREPASSBASE",  "PREPASSFINAL", "SHADOWCASTER",    "SHADOWCOLLECTOR",
    "DEFERRED",      "META",         "MOTIONVECTORS", "NEVEREXECUTED",  "SRPDEFAULTUNLIT",
};

int32_t RegisterTag(const char* text)
{
    TagMap* map = s_Map.load(std::memory_order_acquire);
    if (text == nullptr || *text == 0 || map == nullptr)
        return ShaderTag::kNone;
    {
        // This block ends the shared lock before the exclusive one is requested below.
        SpinLock::AutoLockShared read(s_TagLock);
        auto found = map->find(text);
        if (found != map->end())
            return found->second;
    }
    // The map stores only the pointer, so the key needs its own copy, terminator included. Copying
    // before the write lock keeps the allocation out of the locked section.
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(QUARN_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, text, length + 1);
    SpinLock::AutoLock write(s_TagLock);
    // Assigned under the lock from the entry count, so two new texts never share an id.
    auto inserted = map->emplace(copy, static_cast<int32_t>(map->size()));
    // Another thread may have added the same text between the two locks. The map then keeps its
    // existing key and id, and this copy is freed.
    if (!inserted.second)
        QUARN_FREE(kMemShader, copy);
    return inserted.first->second;
}

// Whether the text holds the upper-case word once its ASCII letters are upper-cased.
bool ContainsUpper(const char* text, const char* word)
{
    if (text == nullptr)
        return false;
    const size_t length = std::strlen(word);
    // Matches at any position, even inside a longer word. A text that ends partway leaves i below
    // length and does not match.
    for (const char* start = text; *start != 0; ++start)
    {
        size_t i = 0;
        for (; i < length && start[i] != 0; ++i)
        {
            const char c = start[i] >= 'a' && start[i] <= 'z' ? static_cast<char>(start[i] - 'a' + 'A') : start[i];
            if (c != word[i])
                break;
        }
        if (i == length)
            return true;
    }
    return false;
}
} // namespace ShaderTagsCpp
using namespace ShaderTagsCpp;

ShaderTag::ShaderTag(const core::string& text) : id(RegisterTag(text.c_str()))
{
}

ShaderTag::ShaderTag(const char* text) : id(RegisterTag(text))
{
}

core::string ShaderTag::GetName(int32_t id)
{
    // Without this early return, the scan would find the "<invalid>" entry for id 0.
    if (id == kNone)
        return core::string(kMemShader);
    TagMap* map = s_Map.load(std::memory_order_acquire);
    if (map != nullptr)
    {
        SpinLock::AutoLockShared read(s_TagLock);
        for (const auto& entry : *map)
            if (entry.second == id)
                return core::string(entry.first, kMemShader);
    }
    return core::string("<unknown tag>", kMemShader);
}

void ShaderTags::Initialize()
{
    if (s_Map.load(std::memory_order_acquire) != nullptr)
        return;
    TagMap* map = QUARN_NEW_ARGS(TagMap, kMemShader, FoldedLess(),
                                 LabelAllocator<std::pair<const char* const, int32_t>>(kMemShader));
    // Published before the loops because RegisterTag reads s_Map and would give 0 for every text
    // otherwise.
    s_Map.store(map, std::memory_order_release);
    for (const WellKnown& entry : kWellKnown)
    {
        const int32_t id = RegisterTag(entry.text);
        if (entry.tag != nullptr)
            entry.tag->id = id;
    }
    for (int32_t i = 0; i < kShaderPassTypeCount; ++i)
        s_PassTypes[i].id = RegisterTag(kPassTypeNames[i]);
}

void ShaderTags::Cleanup()
{
    TagMap* map = s_Map.exchange(nullptr, std::memory_order_acq_rel);
    if (map == nullptr)
        return;
    // The map does not own its key texts, so they are freed here; destroying the map afterwards
    // compares no keys.
    for (const auto& entry : *map)
        QUARN_FREE(kMemShader, const_cast<char*>(entry.first));
    QUARN_DELETE(map, kMemShader);
    for (const WellKnown& entry : kWellKnown)
        if (entry.tag != nullptr)
            entry.tag->id = ShaderTag::kNone;
    for (ShaderTag& tag : s_PassTypes)
        tag.id = ShaderTag::kNone;
}

bool ShaderTags::IsInitialized()
{
    return s_Map.load(std::memory_order_acquire) != nullptr;
}

ShaderTag GetPassTypeTag(int32_t passType)
{
    return passType >= 0 && passType < kShaderPassTypeCount ? s_PassTypes[passType] : ShaderTag();
}

int32_t FindPassTypeOfLightMode(ShaderTag value)
{
    // A filled table holds no 0, so the empty tag ends at NeverExecuted.
    for (int32_t i = 0; i < kShaderPassTypeCount; ++i)
        if (s_PassTypes[i] == value)
            return i;
    return static_cast<int32_t>(ShaderPassType::NeverExecuted);
}

uint32_t ComputeShaderPassFlags(const char* requireOptions, const char* passFlags)
{
    uint32_t flags = 0;
    if (ContainsUpper(requireOptions, "SOFTVEGETATION"))
        flags |= kShaderPassFlagSoftVegetation;
    if (ContainsUpper(passFlags, "ONLYDIRECTIONAL"))
        flags |= kShaderPassFlagOnlyDirectional;
    return flags;
}
