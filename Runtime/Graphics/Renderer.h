#pragma once
// Renderer (class ID 25, abstract): the component that would draw its game object with a list of
// materials. It holds what scripts and stored data give it, its enabled switch and its material
// slots; nothing is drawn, and it does not take part in the renderer scene or its culling.
//
// Threads: main thread.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Material;

class Renderer : public Component
{
    QUARN_DECLARE_OBJECT(Renderer, Component)
    // Component's fields, "m_Enabled" ("bool") with padding to 4, then "m_Materials" ("vector" of
    // "PPtr<Material>").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Renderer(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override { m_Enabled = enabled; }

    int32_t GetMaterialCount() const { return static_cast<int32_t>(m_Materials.size()); }
    // The slot's reference; none past the count or for a negative index.
    PPtr<Material> GetMaterial(int32_t index) const;
    // Stores the reference in the slot, growing the list (with empty slots) to reach it.
    void SetMaterial(PPtr<Material> material, int32_t index);
    // Cuts or grows the list; new slots are empty. A negative count counts as 0.
    void SetMaterialCount(int32_t count);

protected:
    ~Renderer() override = default;

private:
    bool m_Enabled = true;
    dynamic_array<PPtr<Material>> m_Materials{kMemRenderer};
};
