#pragma once
// What the halo and flare managers share: their vertex, the built-in shader's material each draws
// with, the two transform-replacement systems each registers (named from its format with 0 and 1)
// with an entry's interest moved along with its Transform, the lights whose Transforms were replaced,
// the device matrices set to identity around a draw, and the layout of a frame's job data.
// Threads: main thread; the job-data helpers on any thread.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class Light;
class Material;
class Transform;
struct BuiltinShaderSettings;
struct DynamicVBOGeometryJobDescriptor;

// The two transform-replacement systems each of the halo and flare managers registers.
constexpr int32_t kTransformReplacementSystemCount = 2;
// The transform-replacement system whose halos belong to lights.
constexpr int32_t kLightHaloSystem = 1;

// A halo's or a flare's vertex in its chunk: both draw with the line vertex declaration.
struct LensEffectVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(LensEffectVertex) == 24, "the halo and flare draws read 24-byte vertices");

class LensEffectManager
{
public:
    LensEffectManager(const LensEffectManager&) = delete;
    LensEffectManager& operator=(const LensEffectManager&) = delete;

    // The draw's material (null until a usable built-in shader was seen).
    Material* GetMaterial() const;
    // The system's hierarchy handle, -1 while unregistered or for an index out of range.
    TransformHierarchySystemHandle GetTransformSystem(int32_t systemIndex) const;

protected:
    // Registers the systems when the dispatch exists; until then RegisterSystems tries again.
    LensEffectManager(const char* systemNameFormat, TransformHierarchyChangeDispatch::Callback onReplaced);
    // Unregisters the systems and destroys the material (a derived manager clears its entries'
    // interests first).
    ~LensEffectManager();

    void RegisterSystems();
    // An entry's Transform (its field given) set, its interest in the entry's system moved along.
    void SetEntryTransform(Transform*& entryTransform, int32_t systemIndex, Transform* transform);
    // The same for the Transform that replaced the entry's: the replaced one is already destroyed,
    // so only the new one is told.
    void ReplaceEntryTransform(Transform*& entryTransform, int32_t systemIndex, Transform& transform);
    // The material made or re-shaded from the built-in shader setting; null without a usable one.
    Material* UpdateMaterial(const BuiltinShaderSettings& shader, int32_t minimumPasses);
    // Every light among the replaced transforms' game objects, with its new Transform.
    template <class Visit> static void ForEachReplacedLight(const TransformAccess* transforms, size_t count, Visit visit)
    {
        for (size_t i = 0; i < count; ++i)
        {
            Transform* transform = nullptr;
            if (Light* light = ReplacedLight(transforms[i], transform))
                visit(*light, *transform);
        }
    }

private:
    // The light of the access's game object (null for none), and the Transform now at that slot.
    static Light* ReplacedLight(const TransformAccess& access, Transform*& transform);

    const char* m_SystemNameFormat;
    TransformHierarchyChangeDispatch::Callback m_OnReplaced;
    PPtr<Material> m_Material;
    TransformHierarchySystemHandle m_Systems[kTransformReplacementSystemCount] = {-1, -1};
};

// Sets the device's world matrix, and its view matrix unless the draw is in stereo (world-space
// vertices), to identity; puts back what it changed when it goes.
class LensEffectDrawMatrices
{
public:
    LensEffectDrawMatrices(GfxDevice& device, bool stereo);
    ~LensEffectDrawMatrices();
    LensEffectDrawMatrices(const LensEffectDrawMatrices&) = delete;
    LensEffectDrawMatrices& operator=(const LensEffectDrawMatrices&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Stereo;
    Matrix4x4f m_SavedView;
    Matrix4x4f m_SavedWorld;
};

// A frame's job data: the header T, 16-byte aligned, right before the descriptors it hands the jobs.
constexpr size_t AlignLensJobBytes(size_t bytes)
{
    return (bytes + 15) & ~size_t{15};
}
template <class T> T* LensJobDataOf(DynamicVBOGeometryJobDescriptor* descriptors)
{
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(descriptors) - AlignLensJobBytes(sizeof(T)));
}
template <class T> void FreeLensJobData(DynamicVBOGeometryJobDescriptor* descriptors)
{
    QUARN_FREE(kMemTempJobAlloc, LensJobDataOf<T>(descriptors));
}
