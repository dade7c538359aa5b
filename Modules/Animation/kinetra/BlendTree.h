#pragma once
// A blend tree's compiled records and the evaluation that turns the controller's parameters into
// leaf weights: a flat node array (node 0 the root, parents before children), inner nodes blending
// their children by one of five rules, leaves naming a clip. The per-instance input, workspace and
// output are made once at the largest sizes an owner meets and reused; evaluation allocates nothing.
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstddef>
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

    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool kMayHoldReferences = false;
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

    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_ChildCount, m_ChildThresholdArray, "m_ChildThresholdArray");
    }
};

struct MotionNeighborList
{
    uint32_t m_NeighborCount = 0;
    OffsetPtr<uint32_t> m_NeighborArray;

    static const char* GetTypeString() { return "MotionNeighborList"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_NeighborCount, m_NeighborArray, "m_NeighborArray");
    }
    void MoveInto(MotionNeighborList& destination) const
    {
        destination.m_NeighborCount = m_NeighborCount;
        destination.m_NeighborArray.Set(m_NeighborArray.Get());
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

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_ChildPositionCount, m_ChildPositionArray, "m_ChildPositionArray");
        TransferBlobArray(transfer, m_ChildMagnitudeCount, m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
        TransferBlobArray(transfer, m_ChildPairVectorCount, m_ChildPairVectorArray, "m_ChildPairVectorArray");
        TransferBlobArray(transfer, m_ChildPairAvgMagInvCount, m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
        TransferBlobRecordArray(transfer, m_ChildNeighborListCount, m_ChildNeighborListArray,
                                "m_ChildNeighborListArray");
    }
};

struct BlendDirectDataConstant
{
    uint32_t m_ChildBlendEventIDCount = 0;
    OffsetPtr<uint32_t> m_ChildBlendEventIDArray; // kBlendTreeNoIndex for none
    bool m_NormalizedBlendValues = false;

    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_ChildBlendEventIDCount, m_ChildBlendEventIDArray, "m_ChildBlendEventIDArray");
        transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
        if constexpr (!BlobLayoutTransfer<TransferFunction>)
            transfer.Align();
    }
};

// The stored form's version of a node: 1 kept a 1D node's thresholds on the node itself.
inline constexpr int32_t kBlendTreeNodeConstantVersion = 2;

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType = 0;
    uint32_t m_BlendEventID = kBlendTreeNoIndex;
    uint32_t m_BlendEventYID = kBlendTreeNoIndex;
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

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (!BlobLayoutTransfer<TransferFunction>)
            transfer.SetVersion(kBlendTreeNodeConstantVersion);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        TransferBlobArray(transfer, m_ChildCount, m_ChildIndices, "m_ChildIndices");
        TransferOffsetPtr(transfer, m_Blend1dData, "m_Blend1dData");
        TransferOffsetPtr(transfer, m_Blend2dData, "m_Blend2dData");
        TransferOffsetPtr(transfer, m_BlendDirectData, "m_BlendDirectData");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        if constexpr (!BlobLayoutTransfer<TransferFunction>)
        {
            transfer.Align();
            if constexpr (TransferFunction::IsSafeReading())
            {
                if (transfer.IsVersionAtMost(1))
                {
                    if (m_Blend1dData.IsNull())
                        m_Blend1dData.Set(BlobTransferDetail::NewBlobRecord<Blend1dDataConstant>(transfer));
                    if (Blend1dDataConstant* data = m_Blend1dData.Get())
                        TransferBlobArray(transfer, data->m_ChildCount, data->m_ChildThresholdArray,
                                          "m_ChildThresholdArray");
                }
            }
        }
    }
};

struct BlendTreeConstant
{
    uint32_t m_NodeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferOffsetPtrArray(transfer, m_NodeCount, m_NodeArray, "m_NodeArray");
    }
};

// An old state's table of the clip identifiers its blend trees' leaves name, read only to convert
// them into clip indices.
struct LeafInfoConstant
{
    uint32_t m_IDCount = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0; // the clip index of the first identifier

    static const char* GetTypeString() { return "LeafInfoConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_IDCount, m_IDArray, "m_IDArray");
        transfer.Transfer(m_IndexOffset, "m_IndexOffset");
    }
    void MoveInto(LeafInfoConstant& destination) const
    {
        destination.m_IDCount = m_IDCount;
        destination.m_IDArray.Set(m_IDArray.Get());
        destination.m_IndexOffset = m_IndexOffset;
    }
};

// The layouts a blob of the constant holds.
static_assert(sizeof(Blend1dDataConstant) == 16 && sizeof(MotionNeighborList) == 16);
static_assert(sizeof(Blend2dDataConstant) == 80 && offsetof(Blend2dDataConstant, m_ChildNeighborListArray) == 72);
static_assert(sizeof(BlendDirectDataConstant) == 24 && offsetof(BlendDirectDataConstant, m_NormalizedBlendValues) == 16);
static_assert(sizeof(BlendTreeNodeConstant) == 64 && offsetof(BlendTreeNodeConstant, m_ChildIndices) == 16 &&
              offsetof(BlendTreeNodeConstant, m_ClipID) == 48 && offsetof(BlendTreeNodeConstant, m_Mirror) == 60);
static_assert(sizeof(BlendTreeConstant) == 16 && sizeof(LeafInfoConstant) == 24);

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
// Whether the tree is one node that plays its motion: its evaluation reads no parameter.
bool IsSingleMotion(const BlendTreeConstant& tree);
// The child weights of one inner node of the four parameter-driven types.
void ComputeBlendWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights, float x,
                         float y);
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const BlendTreeClipLengths& clips);
} // namespace kinetra
