#pragma once
// ParticleSystemRenderer (class ID 199, renderer type 7): the renderer of a game object's particle
// system. Besides the renderer's material slots it keeps the trail material ("m_TrailMaterial"), which
// effects that clip trails write, and the drawing settings the simulation reads (render mode, the
// stretch scales, the pivot; the mesh bounds and the noise-stream flags it derives). It adds no
// render node and draws nothing. Main thread; the system's update job reads the settings while no
// transfer writes them.
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>
#include <limits>

class Material;

// How each particle is drawn; stored as a UInt16.
enum class ParticleRenderMode : uint16_t
{
    Billboard = 0,
    StretchedBillboard = 1,
    HorizontalBillboard = 2,
    VerticalBillboard = 3,
    Mesh = 4,
    None = 5,  // nothing is drawn
};

class ParticleSystemRenderer final : public Renderer
{
    QUARN_DECLARE_OBJECT(ParticleSystemRenderer, Renderer)
    // Renderer's fields, then "m_RenderMode" ("UInt16", then alignment to 4; a mode past None reads as
    // Billboard), "m_VelocityScale", "m_LengthScale", "m_Pivot" and "m_TrailMaterial" ("PPtr<Material>").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr float kDefaultLengthScale = 2.0f;

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);

    // Seen again: the system on the same game object catches up if culling suspended it.
    void RendererBecameVisible() override;
    // Whether a culling pass has ever reported this renderer seen: until one has, its cleared visible
    // bit says nothing about whether anybody sees it, and its system is not culled.
    bool IsVisibilityKnown() const { return m_VisibilityKnown; }

    PPtr<Material> GetTrailMaterial() const { return m_TrailMaterial; }
    void SetTrailMaterial(PPtr<Material> material) { m_TrailMaterial = material; }

    ParticleRenderMode GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(ParticleRenderMode mode) { m_RenderMode = mode; }
    // Stretched billboards: stretch by particle velocity and by particle size.
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float scale) { m_VelocityScale = scale; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float scale) { m_LengthScale = scale; }
    // Pivot offset of each particle, in particle sizes.
    const Vector3f& GetPivot() const { return m_Pivot; }
    void SetPivot(const Vector3f& pivot) { m_Pivot = pivot; }

    // Union of the drawn meshes' local bounds; empty (min +infinity, max -infinity) without meshes.
    const Vector3f& GetMeshBoundsMin() const { return m_MeshBoundsMin; }
    const Vector3f& GetMeshBoundsMax() const { return m_MeshBoundsMax; }
    // Whether the vertex streams carry the noise sum and the noise impulse, which the buffer then keeps.
    bool UsesNoiseSum() const { return m_UsesNoiseSum; }
    bool UsesNoiseImpulse() const { return m_UsesNoiseImpulse; }

protected:
    ~ParticleSystemRenderer() override = default;

private:
    ParticleRenderMode m_RenderMode = ParticleRenderMode::Billboard;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = kDefaultLengthScale;
    Vector3f m_Pivot{0.0f, 0.0f, 0.0f};
    PPtr<Material> m_TrailMaterial;
    Vector3f m_MeshBoundsMin{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::infinity()};
    Vector3f m_MeshBoundsMax{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
    bool m_UsesNoiseSum = false;
    bool m_UsesNoiseImpulse = false;
    bool m_VisibilityKnown = false;
};
