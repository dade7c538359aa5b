#pragma once
// Material (class ID 21): a named set of shader property values. Only float properties
// exist, kept by property identifier (FastPropertyName) in the order first set; nothing draws with
// them and they are not stored with the material yet (the saved-property form comes with shaders).
// A material made as a renderer's own copy records that renderer's instance ID, so the renderer
// hands the same copy out again instead of copying once more.
//
// Threads: main thread.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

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

protected:
    ~Material() override = default;

private:
    const float* FindFloat(int32_t propertyID) const;

    dynamic_array<std::pair<int32_t, float>> m_Floats{kMemMaterial};
    int32_t m_OwnerRendererID = 0;
};
