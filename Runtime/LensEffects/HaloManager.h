#pragma once
// Halos: the glowing discs drawn around lights that ask for one. The one HaloManager keeps an entry
// per halo (its owner's Transform, colour, size and layer) in insertion order and draws all halos a
// camera sees as camera-facing strips of 21 vertices, written by geometry jobs in blocks of 64 into
// one dynamic chunk, with one pass and one draw. It lives from the lens effects' start to their end
// (LensEffectInstall.h) and follows transform replacements through two hierarchy change systems
// (system 1 serves light halos), as the flare manager does (LensEffectManager.h).
// Threads: entries are edited and read on the main thread; a geometry job reads only its own copied
// block and writes only its own part of the chunk.
#include "Runtime/LensEffects/LensEffectManager.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Material;
class Object;
class Transform;
class CullResults;
struct ShaderPassContext;

struct HaloEntry
{
    Transform* transform = nullptr;
    Vector3f worldPosition{0.0f, 0.0f, 0.0f};
    Vector3f viewPosition{0.0f, 0.0f, 0.0f};
    ColorRGBA32 color; // gamma space, halo strength applied
    float size = 1.0f; // half width of the quad in world units
    int32_t handle = 0;
    uint32_t layerBit = 1;
    int32_t systemIndex = 0;
};

// One halo's vertex in the chunk.
using HaloVertex = LensEffectVertex;

constexpr uint32_t kHaloVerticesPerHalo = 21;
constexpr uint32_t kHalosPerJobBlock = 64;

// The camera-side values one halo's vertices need.
struct HaloViewSettings
{
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    bool stereo = false;      // vertices in world space, facing the camera position
    bool linearColor = false; // colours go to linear space after the fade
};

// The 21 strip vertices of one halo (its view position, world position, size and colour), the near
// fade applied. Pure: any thread.
void WriteHaloVertices(const HaloEntry& halo, const HaloViewSettings& view, HaloVertex* out);

// What the last RenderHalos drew (0 halos when it drew nothing): for callers that check batching.
struct HaloDrawRecord
{
    uint32_t haloCount = 0;
    uint32_t blockCount = 0;
    uint32_t vertexCount = 0;
};

class HaloManager final : public LensEffectManager
{
public:
    HaloManager();
    ~HaloManager();

    // A new entry at the end: no Transform, opaque black, size 1, layer bit 1. Its handle is 1 for
    // the first entry, else one more than the last entry's.
    int32_t AddHalo(int32_t systemIndex);
    // A handle that names no entry is ignored.
    void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerBit, Object* owner,
                    float size);
    // Later entries keep their order.
    void RemoveHalo(int32_t handle, Object* owner);
    // An entry exists, and the cull (when given) has no replacement shader.
    bool HasHalos(const CullResults* results) const;
    // Draws the halos the current camera sees (Transform positions refreshed now) with the graphics
    // settings' light-halo shader; nothing without a material or a current camera.
    void RenderHalos(const CullResults* results, ShaderPassContext& passContext, const Matrix4x4f& worldToCamera);

    const dynamic_array<HaloEntry>& GetEntries() const { return m_Entries; }
    const HaloDrawRecord& GetLastDraw() const { return m_LastDraw; }

private:
    HaloEntry* FindEntry(int32_t handle);
    void SetEntryTransform(HaloEntry& entry, Transform* transform);
    static void OnTransformsReplaced(const TransformAccess* transforms, size_t count);

    dynamic_array<HaloEntry> m_Entries;
    HaloDrawRecord m_LastDraw;
};

// Null before the lens effects start and after they end.
HaloManager* GetHaloManagerPtr();
// The manager; only while it exists.
HaloManager& GetHaloManager();
void InitializeHaloManager();
void CleanupHaloManager();
