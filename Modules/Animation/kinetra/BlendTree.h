#pragma once
// A blend tree's compiled records and the evaluation that turns the controller's parameters into
// leaf weights: a flat node array (node 0 the root, parents before children), inner nodes blending
// their children by one of five rules, leaves naming a clip. The per-instance input, workspace and
// output are made once at the largest sizes an owner meets and reused; evaluation allocates nothing.
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstdint>

namespace kinetra
{
enum class BlendTreeType : uint32_t
{
    kSimple1D = 0,
    kSimpleDirectional2D = 1,
    kFreeformDirectional2D = 2,
    kFreeformCartesian2D = 3,
    kDirect = 4,
};

// The clip index of an inner node, and a direct child's "no parameter".
inline constexpr uint32_t kBlendTreeNoIndex = 0xFFFFFFFFu;

// Two floats; stored under the type name "Vector2f".
struct float2
{
    float x = 0, y = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct Blend1dDataConstant
{
    uint32_t m_ChildCount = 0;
    OffsetPtr<float> m_ChildThresholdArray; // ascending, one per child

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildCount, "m_ChildCount");
        transfer.TransferBlobArray(m_ChildThresholdArray, m_ChildCount, "m_ChildThresholdArray");
    }
};

struct MotionNeighborList
{
    uint32_t m_NeighborCount = 0;
    OffsetPtr<uint32_t> m_NeighborArray;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NeighborCount, "m_NeighborCount");
        transfer.TransferBlobArray(m_NeighborArray, m_NeighborCount, "m_NeighborArray");
    }
};

// Pair arrays are indexed neighbour x child count + child; they are computed when the asset is built.
struct Blend2dDataConstant
{
    uint32_t m_ChildPositionCount = 0;
    OffsetPtr<float2> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount = 0;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount = 0;
    OffsetPtr<float2> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount = 0;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount = 0;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildPositionCount, "m_ChildPositionCount");
        transfer.TransferBlobArray(m_ChildPositionArray, m_ChildPositionCount, "m_ChildPositionArray");
        transfer.Transfer(m_ChildMagnitudeCount, "m_ChildMagnitudeCount");
        transfer.TransferBlobArray(m_ChildMagnitudeArray, m_ChildMagnitudeCount, "m_ChildMagnitudeArray");
        transfer.Transfer(m_ChildPairVectorCount, "m_ChildPairVectorCount");
        transfer.TransferBlobArray(m_ChildPairVectorArray, m_ChildPairVectorCount, "m_ChildPairVectorArray");
        transfer.Transfer(m_ChildPairAvgMagInvCount, "m_ChildPairAvgMagInvCount");
        transfer.TransferBlobArray(m_ChildPairAvgMagInvArray, m_ChildPairAvgMagInvCount, "m_ChildPairAvgMagInvArray");
        transfer.Transfer(m_ChildNeighborListCount, "m_ChildNeighborListCount");
        transfer.TransferBlobArray(m_ChildNeighborListArray, m_ChildNeighborListCount, "m_ChildNeighborListArray");
    }
};

struct BlendDirectDataConstant
{
    uint32_t m_ChildBlendEventIDCount = 0;
    OffsetPtr<uint32_t> m_ChildBlendEventIDArray; // kBlendTreeNoIndex for none
    bool m_NormalizedBlendValues = false;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildBlendEventIDCount, "m_ChildBlendEventIDCount");
        transfer.TransferBlobArray(m_ChildBlendEventIDArray, m_ChildBlendEventIDCount, "m_ChildBlendEventIDArray");
        transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
    }
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = 0;
    uint32_t m_BlendEventID = 0;
    uint32_t m_BlendEventYID = 0;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipID = kBlendTreeNoIndex;
    float m_Duration = 0;
    float m_CycleOffset = 0;
    bool m_Mirror = false;

    bool IsLeaf() const { return m_ClipID != kBlendTreeNoIndex; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        transfer.Transfer(m_ChildCount, "m_ChildCount");
        transfer.TransferBlobArray(m_ChildIndices, m_ChildCount, "m_ChildIndices");
        transfer.Transfer(m_Blend1dData, "m_Blend1dData");
        transfer.Transfer(m_Blend2dData, "m_Blend2dData");
        transfer.Transfer(m_BlendDirectData, "m_BlendDirectData");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
    }
};

struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NodeCount, "m_NodeCount");
        transfer.TransferBlobArray(m_NodeArray, m_NodeCount, "m_NodeArray");
    }
};

// The controller's parameters, set by the caller before each evaluation.
struct BlendTreeInput
{
    const ValueArrayConstant* m_Parameters = nullptr;
    const ValueArray* m_Values = nullptr;
};

struct BlendTreeWorkspace
{
    uint32_t m_NodeCount = 0;
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_NodeFlags = nullptr;
    float2* m_ChildPolar = nullptr; // angle and radial part per child, freeform directional
};

struct BlendTreeLeaf
{
    float m_Weight = 0;
    int32_t m_ClipIndex = 0; // -1 for an unused entry
    float m_RateFactor = 1;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
    int32_t m_LeafIndex = 0; // among all leaves of the tree, in node order
};

struct BlendTreeOutput
{
    uint32_t m_LeafCount = 0;
    float m_BlendDuration = 0;
    BlendTreeLeaf* m_Leaves = nullptr;
};

// The length (stop minus start) of the controller's clips by index; 0 past the end.
struct BlendTreeClipLengths
{
    uint32_t m_Count = 0;
    const float* m_Lengths = nullptr;
    float LengthOf(uint32_t clip) const { return clip < m_Count ? m_Lengths[clip] : 0.0f; }
};

BlendTreeInput* CreateBlendTreeInput(RuntimeBaseAllocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, RuntimeBaseAllocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCount, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeBaseAllocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, RuntimeBaseAllocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, RuntimeBaseAllocator& allocator);
// Frees a tree built at run time, node by node, through the allocator that built it.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, RuntimeBaseAllocator& allocator);

uint32_t GetBlendTreeLeafCount(const BlendTreeConstant& tree);
// The child weights of one inner node of the four parameter-driven types.
void ComputeBlendWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights, float x,
                         float y);
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const BlendTreeClipLengths& clips);
} // namespace kinetra
