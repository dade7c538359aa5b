/*
 * Sets up one-frame renderers and turns them into render nodes. Initialize writes the matrix,
 * flags and bounds into the base's data block, and node filling later reads the renderer's state
 * into the node the request names. The property sheet travels separately: SetCustomProperties
 * stores it in the base, node filling passes it on, and the destructor gives up its reference.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>

namespace IntermediateRendererCpp
{
// Layers are bits of a 32-bit culling mask.
constexpr int32_t kLayerCount = 32;
constexpr uint32_t kShadowFlagsMask = 3u << RendererFlags::kShadowCastingShift;
// Bits 9..11: motion-vector mode and the bit after it, cleared for one-frame renderers.
constexpr uint32_t kClearedFlags = 7u << 9;

bool IsFiniteVector(const Vector3f& v)
{
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}
} // namespace IntermediateRendererCpp

// Axis lengths decide the scale bits: lengths 2, 2, 2 give kUniformScale, 2, 2, 3 give
// kNonUniformScale, and a pure rotation gives 0.
int32_t ClassifyTransformType(const Matrix4x4f& matrix, float tolerance)
{
    const float sx = Magnitude(matrix.GetAxis(0));
    const float sy = Magnitude(matrix.GetAxis(1));
    const float sz = Magnitude(matrix.GetAxis(2));
    int32_t type = 0;
    const bool unscaled = std::fabs(sx - 1.0f) <= tolerance && std::fabs(sy - 1.0f) <= tolerance &&
                          std::fabs(sz - 1.0f) <= tolerance;
    if (!unscaled)
    {
        const bool uniform = std::fabs(sx - sy) <= tolerance && std::fabs(sx - sz) <= tolerance;
        type |= uniform ? TransformTypeFlags::kUniformScale : TransformTypeFlags::kNonUniformScale;
    }
    // Lengths carry no sign, so mirroring shows in the determinant alone: scale (-1, 1, 1) yields
    // just kOddNegativeScale, while (-1, -1, 1) is a rotation and yields 0.
    if (matrix.GetDeterminant() < 0.0f)
        type |= TransformTypeFlags::kOddNegativeScale;
    return type;
}

bool IsFiniteBounds(const AABB& bounds)
{
    return IntermediateRendererCpp::IsFiniteVector(bounds.m_Center) &&
           IntermediateRendererCpp::IsFiniteVector(bounds.m_Extent);
}

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(RendererType::IntermediateRenderer)
{
}

IntermediateRenderer::~IntermediateRenderer()
{
    if (ShaderPropertySheet* sheet = GetCustomProperties())
        sheet->Release();
    // Cleared before the base destructor runs, so that it finds no pointer to a sheet whose
    // reference is already given up.
    BaseRenderer::SetCustomProperties(nullptr);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int32_t materialInstanceID,
                                      int32_t layer, ShadowCastingMode shadowCasting, bool receiveShadows)
{
    using namespace IntermediateRendererCpp;
    m_MaterialInstanceID = materialInstanceID;
    // Negative layers fall back to 0 too: 31 stays 31, while -1 and 32 become 0.
    SetLayer(layer >= 0 && layer < kLayerCount ? static_cast<uint32_t>(layer) : 0u);
    SetShadowCastingMode(shadowCasting);
    RendererDataBlock& data = GetDataBlock();
    // The old bits go first because the new ones are ORed in; otherwise a second Initialize would
    // keep stale shadow bits.
    uint32_t flags = data.rendererFlags & ~(kShadowFlagsMask | RendererFlags::kReceiveShadows | kClearedFlags);
    flags |= (static_cast<uint32_t>(shadowCasting) << RendererFlags::kShadowCastingShift) & kShadowFlagsMask;
    if (receiveShadows)
        flags |= RendererFlags::kReceiveShadows;
    data.rendererFlags = flags | RendererFlags::kCurrentlyVisible;
    data.localToWorld = matrix;
    data.secondMatrix = matrix;
    data.transformType = ClassifyTransformType(matrix, 1e-5f);
    if (IsFiniteBounds(localBounds))
    {
        data.localAABB = localBounds;
        SetWorldBounds(TransformAABB(localBounds, matrix));
    }
    else
    {
        data.localAABB = kInvalidRendererBounds;
        SetWorldBounds(kInvalidRendererBounds);
    }
}

void IntermediateRenderer::FillIntermediateRenderNode(RenderNode& node, RenderNodeQueue& queue,
                                                      const RenderNodeRequest& request)
{
    RenderNodeDataCursor& cursor = queue.GetDataCursor();
    FillRenderNodeTransform(*this, request.lodFade, node);
    // The local pointer stands in for an array of one sheet. This step and FlattenSharedMaterials
    // share the same queue cursor.
    ShaderPropertySheet* sheet = GetCustomProperties();
    FillRenderNodeCustomProperties(&sheet, 1, cursor, node);
    node.lodMask = 0;
    node.instanceID = 0;
    ClearRenderNodeProbes(node);
    FlattenSharedMaterials(*this, cursor, node);
    node.customData = nullptr;
    node.drawCallback = nullptr;
    node.zeroedPointer = nullptr;
    node.batchedDrawCallback = nullptr;
    node.cleanupCallback = nullptr;
    node.drawFlags = 0;
}

int32_t IntermediateRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request)
{
    FillIntermediateRenderNode(queue.GetNode(request.outputIndex), queue, request);
    return static_cast<int32_t>(request.outputIndex);
}

// The helper returns the sheet to keep, which may not be the current one, so its result has to be
// stored back.
void IntermediateRenderer::SetCustomProperties(ShaderPropertySheet& block)
{
    BaseRenderer::SetCustomProperties(CopyPropertyBlockIntoSheet(GetCustomProperties(), block));
}
