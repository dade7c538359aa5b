#pragma once
// The built-in default materials as the active render pipeline asset supplies them: each kind is asked
// from the asset's script getter of its name; callers fall back to their built-in material when the
// answer is null (no asset, no such getter, a null or destroyed material).
//
// Threads: main thread (it runs script code).
#include <cstdint>

class Material;

enum class RenderPipelineMaterialKind : int32_t
{
    Default = 0,
    Particle = 1,
    Line = 2,
    Terrain = 3,
    UI = 4,
    UIOverdraw = 5,
    UIETC1Supported = 6,
    Sprite2D = 7,
};
constexpr int32_t kRenderPipelineMaterialKindCount = 8;

// The script getter a kind is asked through ("get_defaultMaterial", ...); null past the table.
const char* GetRenderPipelineMaterialGetter(int32_t kind);
Material* GetRenderPipelineDefaultMaterial(int32_t kind);
// The graphics settings' source of the pipeline's default sprite material (instance IDs), over the above.
int32_t GetRenderPipelineDefaultMaterialID(int32_t kind);
