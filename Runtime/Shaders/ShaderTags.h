#pragma once
// Shader tags: the names and values of sub-shader and pass tags ("LightMode" = "ForwardBase") as 32-bit ids from one
// process-wide registry, so tag maps hold id pairs and render code compares them with the well-known ids below. Texts
// compare with ASCII letters folded to lower case (and no other folding); the text first registered is the one given
// back. 0 is no tag ("" and "<invalid>"); other ids count up from 1 in registration order, and the well-known ones are
// the same in every run.
//
// Threads: any thread while the registry exists (a reader-writer spin lock guards it); ShaderTags::Initialize and
// ShaderTags::Cleanup: the main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct ShaderTag
{
    static constexpr int32_t kNone = 0;

    int32_t id = kNone;

    ShaderTag() = default;
    explicit ShaderTag(int32_t tagID) : id(tagID) {}
    // The text's id, registering it when new; the empty text gives 0 without registering.
    explicit ShaderTag(const core::string& text);
    explicit ShaderTag(const char* text);

    // The registered text: "" for 0, "<unknown tag>" for an id not registered.
    static core::string GetName(int32_t id);

    friend bool operator==(ShaderTag a, ShaderTag b) { return a.id == b.id; }
    friend bool operator!=(ShaderTag a, ShaderTag b) { return a.id != b.id; }
};

// Light-mode pass types: the index into the pass-type table.
enum class ShaderPassType : int32_t
{
    Always = 0,
    Vertex = 1,
    VertexLM = 2,
    VertexLMRGBM = 3,
    ForwardBase = 4,
    ForwardAdd = 5,
    PrepassBase = 6,
    PrepassFinal = 7,
    ShadowCaster = 8,
    ShadowCollector = 9,
    Deferred = 10,
    Meta = 11,
    MotionVectors = 12,
    NeverExecuted = 13,
    SRPDefaultUnlit = 14,
};
constexpr int32_t kShaderPassTypeCount = 15;

// The well-known tag ids, filled by ShaderTags::Initialize (0 before).
namespace shadertag
{
extern ShaderTag LightMode;            // "LIGHTMODE", 1
extern ShaderTag ShadowCaster;         // 2
extern ShaderTag ShadowCollector;      // 3
extern ShaderTag Vertex;               // "Vertex", 4
extern ShaderTag VertexLM;             // 5
extern ShaderTag VertexLMRGBM;         // 6
extern ShaderTag True;                 // "true", 7
extern ShaderTag Queue;                // 8
extern ShaderTag RequireOptions;       // 9
extern ShaderTag ForceNoShadowCasting; // 10
extern ShaderTag IgnoreProjector;      // 11
extern ShaderTag ShadowSupport;        // 12
extern ShaderTag PassFlags;            // 13
extern ShaderTag RenderType;           // 14
extern ShaderTag DisableBatching;      // 15
extern ShaderTag LodFading;            // 16
extern ShaderTag RenderPipeline;       // 17
} // namespace shadertag

namespace ShaderTags
{
void Initialize();
void Cleanup();
bool IsInitialized();
} // namespace ShaderTags

// The pass-type table's id for pass types 0 to 14; 0 outside.
ShaderTag GetPassTypeTag(int32_t passType);
// The pass type of a "LIGHTMODE" value id: the first table index with that id, else 13
// ("NEVEREXECUTED").
int32_t FindPassTypeOfLightMode(ShaderTag value);

// Pass flags read from a pass's tag values.
enum ShaderPassFlags : uint32_t
{
    kShaderPassFlagSoftVegetation = 1u << 0,  // "REQUIREOPTIONS" holds "SOFTVEGETATION"
    kShaderPassFlagOnlyDirectional = 1u << 1, // "PASSFLAGS" holds "ONLYDIRECTIONAL"
};
// The flags from the two tag values' texts, any letter case; null for a missing tag.
uint32_t ComputeShaderPassFlags(const char* requireOptions, const char* passFlags);
