#pragma once
// ParticleSystemRenderer (class ID 199, renderer type 7): the renderer of a game object's particle
// system. Besides the renderer's material slots it keeps the trail material ("m_TrailMaterial"), which
// effects that clip trails write. No particles are emitted, so it adds no render node and draws
// nothing. Main thread.
#include "Runtime/Renderers/Renderer.h"

class Material;

class ParticleSystemRenderer final : public Renderer
{
    QUARN_DECLARE_OBJECT(ParticleSystemRenderer, Renderer)
    // Renderer's fields, then "m_TrailMaterial" ("PPtr<Material>").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);

    PPtr<Material> GetTrailMaterial() const { return m_TrailMaterial; }
    void SetTrailMaterial(PPtr<Material> material) { m_TrailMaterial = material; }

protected:
    ~ParticleSystemRenderer() override = default;

private:
    PPtr<Material> m_TrailMaterial;
};
