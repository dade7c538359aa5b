#pragma once
// Material (class ID 21): a named set of shader property values. Only float properties
// exist, kept by property identifier (FastPropertyName) in the order first set; nothing draws with
// them and they are not stored with the material yet (the saved-property form comes with shaders).
// A material made as a renderer's own copy records that renderer's instance ID, so the renderer
// hands the same copy out again instead of copying once more. What render nodes keep of a material
// is its SharedMaterialData: a counted snapshot made again after a change, so nodes prepared before
// the change keep what they were prepared with.
//
// Threads: main thread; jobs only read a current snapshot and its count.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

// The snapshot of a material that render nodes hold (atomic count): never changed once made.
class SharedMaterialData final : public ThreadSharedObject<SharedMaterialData>
{
public:
    explicit SharedMaterialData(MemLabelId label) : ThreadSharedObject<SharedMaterialData>(label) {}
    // The material it was made from; 0 for the default snapshot of nodes without a material.
    int32_t materialInstanceID = 0;
};

class Material final : public NamedObject
{
    QUARN_DECLARE_OBJECT(Material, NamedObject)
public:
    Material(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // A new, registered material with the name and no properties.
    static Material* CreateMaterial(const char* name);
    // A new, registered material with the source's name and property values, owned by no renderer.
    static Material* CreateMaterialCopy(const Material& source);

    bool HasFloat(int32_t propertyID) const { return FindFloat(propertyID) != nullptr; }
    // The value set for the property; 0 when the material has none (no shader to ask, so no message).
    float GetFloat(int32_t propertyID) const;
    void SetFloat(int32_t propertyID, float value);

    // The renderer whose own copy this is (instance ID), 0 for none.
    int32_t GetOwnerRendererID() const { return m_OwnerRendererID; }
    void SetOwnerRendererID(int32_t rendererID) { m_OwnerRendererID = rendererID; }

    // The render queue set on the material; -1 uses the shader's.
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }

    // The current snapshot with a reference for the caller, made first when missing or stale.
    // Main thread.
    SharedMaterialData* AcquireSharedMaterialData();
    // The snapshot when it is current, else null; never makes one. Jobs, while the main thread waits.
    SharedMaterialData* GetSharedMaterialDataIfCurrent() const { return m_SharedDataStale ? nullptr : m_SharedData; }

protected:
    ~Material() override;

private:
    const float* FindFloat(int32_t propertyID) const;

    dynamic_array<std::pair<int32_t, float>> m_Floats{kMemMaterial};
    int32_t m_OwnerRendererID = 0;
    int32_t m_CustomRenderQueue = -1;
    SharedMaterialData* m_SharedData = nullptr;
    bool m_SharedDataStale = true;
};
