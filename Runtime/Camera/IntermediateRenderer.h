#pragma once
// A renderer that exists for one frame: made by an immediate draw call, held by one intermediate
// renderer list (IntermediateRenderers.h), culled and drawn by the cameras of that frame like a scene
// renderer, and deleted when its list is cleared. It has one material, a layer, a matrix and bounds of
// its own and no transform or game object; the per-draw properties are the base's property sheet, of
// which it holds one reference. Kinds (meshes, canvas batches) derive from it and add their draw data
// after FillIntermediateRenderNode; a pooled kind gives its class the pool's operator delete.
// Threads: main thread; render-node preparation calls AddAsRenderNode on the main thread.
#include "Runtime/Camera/BaseRenderer.h"

#include <cstdint>
#include <limits>

class Matrix4x4f;
class ShaderPropertySheet;

// The bounds of a renderer without valid bounds: extents of minus infinity, outside every frustum.
inline constexpr AABB kInvalidRendererBounds(Vector3f(0.0f, 0.0f, 0.0f),
                                             Vector3f(-std::numeric_limits<float>::infinity(),
                                                      -std::numeric_limits<float>::infinity(),
                                                      -std::numeric_limits<float>::infinity()));

// Transform-type bits of a renderer's data block (what the device reads of a world matrix).
namespace TransformTypeFlags
{
constexpr int32_t kUniformScale = 1 << 0;
constexpr int32_t kNonUniformScale = 1 << 1;
constexpr int32_t kOddNegativeScale = 1 << 2;
} // namespace TransformTypeFlags

// The transform type of a world matrix: scale bits from the axis lengths (equal to 1, or to each
// other, within the tolerance), the mirror bit from a negative determinant.
int32_t ClassifyTransformType(const Matrix4x4f& matrix, float tolerance);
// No centre or extent component is infinite or NaN.
bool IsFiniteBounds(const AABB& bounds);

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    // Drops the renderer's reference to its property sheet.
    ~IntermediateRenderer() override;

    // Material, layer (0 for 32 and above), shadow flags, visible flag, matrix with its transform type,
    // and the bounds: local as given and world by the matrix, or the invalid bounds in both when the
    // given ones are not finite.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t materialInstanceID, int32_t layer,
                    ShadowCastingMode shadowCasting, bool receiveShadows);

    // The common node steps (transform, the single property sheet, no probes, the one material);
    // draw data and callbacks stay empty for the kind to fill.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override;
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterialInstanceID(int32_t slot) const override { return m_MaterialInstanceID; }

    // Copies the block's properties into the renderer's own sheet, unless the block's hash equals
    // the sheet's; a sheet shared with prepared nodes is replaced rather than written.
    void SetCustomProperties(ShaderPropertySheet& block);
    using BaseRenderer::SetCustomProperties;

protected:
    void FillIntermediateRenderNode(RenderNode& node, RenderNodeQueue& queue, const RenderNodeRequest& request);

private:
    int32_t m_MaterialInstanceID = 0;
};
