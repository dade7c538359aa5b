/*
 * Turns a blend tree and its parameter values into a packed list of weighted leaf clips and one
 * blended duration. EvaluateBlendTree makes a single forward pass over the node array: the root
 * starts at weight 1, a node shares its weight among its children by its blend type, and a leaf
 * reached with weight above zero is added to the output. This relies on children having higher
 * indices than their parents. Child weights pass through workspace scratch that the next branching
 * node overwrites, so one workspace serves one evaluation at a time.
 */
#include "Modules/Animation/kinetra/BlendTree.h"

#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include <cmath>
#include <new>

namespace kinetra
{
namespace BlendTreeDetail
{
constexpr float kPi = 3.14159265358979f;

// An exact comparison: only a child placed precisely at the origin is treated as having no
// direction.
bool IsZero(const float2& v)
{
    return v.x == 0 && v.y == 0;
}

// A missing parameter reads as 0, as a direct child's does.
float ReadFloatParameter(const BlendTreeInput& input, uint32_t id)
{
    if (id == kBlendTreeNoIndex || input.m_Values == nullptr)
        return 0.0f;
    const int32_t index = FindValueIndex(input.m_Parameters, id);
    if (index < 0)
        return 0.0f;
    const ValueConstant& entry = input.m_Parameters->m_ValueArray[index];
    // m_Index counts within the float values only, so an entry of another type reads as 0 and does
    // not pick an unrelated float.
    if (entry.m_Type != static_cast<uint32_t>(ValueType::kFloat) || entry.m_Index >= input.m_Values->m_FloatCount)
        return 0.0f;
    return input.m_Values->m_FloatValues[entry.m_Index];
}

// Linear weights between the two thresholds around x, which must be in ascending order. Thresholds
// 0, 1 and 3 with x = 1.5 give 0, 0.75 and 0.25. With fewer thresholds than children the weights
// are left as the caller set them.
void Blend1D(const Blend1dDataConstant& data, uint32_t count, float* weights, float x)
{
    const float* t = data.m_ChildThresholdArray.Get();
    if (count == 0 || data.m_ChildCount < count)
        return;
    // Clamping to the end thresholds gives the first or last child the full weight when x lies
    // outside the range.
    x = x < t[0] ? t[0] : (x > t[count - 1] ? t[count - 1] : x);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (x >= t[i])
        {
            if (i == count - 1)
                weights[i] = 1;
            else if (t[i + 1] < x)
                weights[i] = 0;
            else
            {
                // Equal neighbouring thresholds span nothing; the child then takes 1 instead of
                // dividing by zero.
                const float denominator = t[i] - t[i + 1];
                weights[i] = denominator == 0 ? 1.0f : (x - t[i + 1]) / denominator;
            }
        }
        else if (i == 0)
            weights[i] = 1;
        else if (x < t[i - 1])
            weights[i] = 0;
        else
        {
            const float denominator = t[i] - t[i - 1];
            weights[i] = denominator == 0 ? 1.0f : (x - t[i - 1]) / denominator;
        }
    }
}

// Finds the child closest in direction on each side of the input, writes the input as a sum of
// those two positions, and leaves the rest to the centre child. Children at (1, 0), (0, 1) and the
// origin with input (0.25, 0.5) get 0.25, 0.5 and 0.25.
void SimpleDirectional(const float2* p, uint32_t n, float* weights, float x, float y)
{
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = 0;
    if (n == 1)
    {
        weights[0] = 1;
        return;
    }
    // An input at the origin has no direction to compare: the first centre child takes everything,
    // or the children share evenly when there is none.
    if (x == 0 && y == 0)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            if (IsZero(p[i]))
            {
                weights[i] = 1;
                return;
            }
        }
        for (uint32_t i = 0; i < n; ++i)
            weights[i] = 1.0f / n;
        return;
    }
    int32_t centre = -1, left = -1, right = -1;
    float bestLeft = -100000.0f, bestRight = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (IsZero(p[i]))
        {
            if (centre != -1)
                return; // two centre children: all weights 0
            centre = static_cast<int32_t>(i);
            continue;
        }
        const float length = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
        const float ux = p[i].x / length, uy = p[i].y / length;
        // Child directions are unit length and the input is the same for all, so the larger dot
        // product is the smaller angle. The cross product tells the side; a child exactly in line
        // with the input counts as right.
        const float dot = ux * x + uy * y;
        const float cross = ux * y - uy * x;
        if (cross > 0)
        {
            if (dot > bestLeft)
            {
                bestLeft = dot;
                left = static_cast<int32_t>(i);
            }
        }
        else if (dot > bestRight)
        {
            bestRight = dot;
            right = static_cast<int32_t>(i);
        }
    }
    float c = 1;
    if (left != -1 && right != -1)
    {
        const float2& a = p[left];
        const float2& b = p[right];
        const float det = a.x * b.y - a.y * b.x;
        // Opposite side children span no area: the input is not between them, so the centre takes it.
        if (det != 0)
        {
            float va = (b.y * x - b.x * y) / det;
            float vb = (a.x * y - a.y * x) / det;
            c = 1 - va - vb;
            // The input lies beyond the line through the two children, so they are scaled to sum
            // to 1 and the centre gets nothing: 1 and 1 become 0.5 each.
            if (c < 0)
            {
                c = 0;
                const float sum = va + vb;
                va /= sum;
                vb /= sum;
            }
            else if (c > 1)
            {
                // A negative sum of va and vb means that the input points away from the pair, so
                // the centre takes the full weight.
                c = 1;
                va = vb = 0;
            }
            weights[left] = va;
            weights[right] = vb;
        }
    }
    // Without a centre child the remainder is spread over all children, on top of the side
    // weights, which keeps the sum at 1. With four children and c = 0.2, each gains 0.05.
    if (centre != -1)
        weights[centre] = c;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += c / n;
}

// The output's entry for a weighted leaf node, the `leafIndex`th leaf of its tree.
void FillLeaf(BlendTreeLeaf& leaf, const BlendTreeNodeConstant& node, float weight, int32_t leafIndex)
{
    leaf.m_Weight = weight;
    leaf.m_ClipIndex = static_cast<int32_t>(node.m_ClipID);
    // m_Duration multiplies the clip's length, so the rate is its inverse: 2 plays at 0.5. Zero
    // has no inverse and plays at the normal rate.
    leaf.m_RateFactor = node.m_Duration == 0 ? 1.0f : 1.0f / node.m_Duration;
    leaf.m_Mirror = node.m_Mirror;
    leaf.m_CycleOffset = node.m_CycleOffset;
    leaf.m_LeafIndex = leafIndex;
}

// The length a leaf node plays its clip for at full weight.
float LeafDuration(const BlendTreeNodeConstant& node, const BlendTreeClipLengths& clips)
{
    // The sign is dropped, so a negative factor still adds a positive length: a clip of 2 with
    // factor -0.5 lasts 1.
    return std::fabs(clips.LengthOf(node.m_ClipID) * node.m_Duration);
}

// A tree of one node that plays its motion (a state of one clip) gives that leaf the whole weight: the
// walk's result, without its weights' passes. False for any other tree.
bool EvaluateSingleMotion(const BlendTreeConstant& tree, BlendTreeOutput& output, const BlendTreeClipLengths& clips)
{
    if (!IsSingleMotion(tree))
        return false;
    const BlendTreeNodeConstant* root = tree.m_NodeArray[0].Get();
    // An output without room for a leaf still gets its duration.
    if (output.m_LeafCount > 0)
        FillLeaf(output.m_Leaves[0], *root, 1.0f, 0);
    output.m_BlendDuration = LeafDuration(*root, clips);
    return true;
}

// Scales the weights to sum to 1: 1 and 3 become 0.25 and 0.75. If the sum is not above zero,
// every child gets 1 / n, so four children get 0.25 each.
void NormaliseOrSpread(float* weights, uint32_t n)
{
    float sum = 0;
    for (uint32_t i = 0; i < n; ++i)
        sum += weights[i];
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = sum > 0 ? weights[i] / sum : 1.0f / n;
}

// Read data may hold fewer entries than the children need: positions and neighbour lists per child,
// pair data per child pair.
bool HoldsFreeformData(const Blend2dDataConstant& data, uint32_t n)
{
    // Widened before multiplying: in 32 bits 65536 children would give 0 pairs, and any array
    // would then seem large enough.
    const uint64_t pairs = static_cast<uint64_t>(n) * n;
    // A list that claims neighbours must have an array, because the weight loops index it without
    // a further test.
    for (uint32_t i = 0; i < data.m_ChildNeighborListCount && i < n; ++i)
        if (data.m_ChildNeighborListArray[i].m_NeighborCount != 0 && data.m_ChildNeighborListArray[i].m_NeighborArray.IsNull())
            return false;
    return data.m_ChildPositionCount >= n && data.m_ChildNeighborListCount >= n && data.m_ChildPairVectorCount >= pairs &&
           data.m_ChildPairAvgMagInvCount >= pairs;
}

// Weighs children by angle and by distance from the origin, separately. First each child's signed
// angle to the input and its magnitude difference go into polar; then each child's weight is the
// smallest value that its own angle and its neighbours allow. The polar array must hold n entries.
void FreeformDirectional(const Blend2dDataConstant& data, uint32_t n, float2* polar, float* weights, float x, float y)
{
    const float2* p = data.m_ChildPositionArray.Get();
    const float m = std::sqrt(x * x + y * y);
    const bool inputZero = x == 0 && y == 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        float angle = 0;
        if (!IsZero(p[i]) && !inputZero)
        {
            const float length = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y);
            float cosine = (p[i].x * x + p[i].y * y) / (length * m);
            // Rounding can push the cosine just past 1 or -1, where acos returns NaN.
            cosine = cosine < -1 ? -1 : (cosine > 1 ? 1 : cosine);
            angle = std::acos(cosine);
            // acos gives no side, so the cross product supplies the sign. From child (1, 0) to
            // input (0, 1) the angle is plus pi / 2.
            if (p[i].x * y - p[i].y * x < 0)
                angle = -angle;
        }
        polar[i] = {angle, m - data.m_ChildMagnitudeArray[i]};
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        // The angle alone caps the weight: 1 in the child's direction, 0.5 at a right angle and 0
        // directly opposite.
        float weight = 1 - std::fabs(polar[i].x) / kPi;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbours.m_NeighborCount; ++k)
        {
            const uint32_t j = neighbours.m_NeighborArray[k];
            if (j >= n)
                continue;
            // Pair data is stored by neighbour row and child column: with n = 3, child 1 and
            // neighbour 2 use entry 7.
            const uint32_t pair = j * n + i;
            float a = data.m_ChildPairVectorArray[pair].x;
            const float b = data.m_ChildPairVectorArray[pair].y;
            const float s = data.m_ChildPairAvgMagInvArray[pair];
            float e = polar[i].x;
            // A child at the origin has no direction, so the stored pair angle is replaced by the
            // angle between the other child and the input.
            if (IsZero(p[i]))
                a = polar[j].x;
            else if (IsZero(p[j]))
                a = polar[i].x;
            else if (a == 0 || inputZero)
                e = a;
            const float denominator = b * b + a * a;
            if (denominator == 0)
                continue; // two children at one place: the pair says nothing
            // Measures how far the input has gone from child i towards neighbour j: 1 at i,
            // falling to 0 at j. With a = 0, b = 1, s = 1 and a magnitude difference of 0.25 the
            // result is 0.75.
            const float pairWeight = 1 - (b * polar[i].y * s + a * e) / denominator;
            // Neighbours can only lower the weight, so once it reaches 0 the others need not be
            // looked at.
            if (pairWeight <= 0)
            {
                weight = 0;
                break;
            }
            weight = pairWeight < weight ? pairWeight : weight;
        }
        weights[i] = weight;
    }
    NormaliseOrSpread(weights, n);
}

// Weighs each child by how far the input has moved from it towards its neighbours, keeping the
// smallest result. An offset of (0.5, 0) with pair vector (2, 0) and factor 0.25 gives 1 - 0.25 =
// 0.75.
void FreeformCartesian(const Blend2dDataConstant& data, uint32_t n, float* weights, float x, float y)
{
    const float2* p = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < n; ++i)
    {
        const float dx = x - p[i].x, dy = y - p[i].y;
        float weight = 1;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < neighbours.m_NeighborCount; ++k)
        {
            const uint32_t j = neighbours.m_NeighborArray[k];
            // A child is not weighed against itself, and an index past the children would read
            // outside the pair data.
            if (j == i || j >= n)
                continue;
            const uint32_t pair = j * n + i;
            const float2& v = data.m_ChildPairVectorArray[pair];
            const float w = 1 - (dx * v.x + dy * v.y) * data.m_ChildPairAvgMagInvArray[pair];
            if (w < 0)
            {
                weight = 0;
                break;
            }
            weight = w < weight ? w : weight;
        }
        weights[i] = weight;
    }
    // Every weight 0 (outside all children's reach) spreads evenly rather than dividing by zero.
    NormaliseOrSpread(weights, n);
}

// Each child has its own parameter as its weight, so the weights need not sum to 1. Normalising
// only scales down: 1 and 3 become 0.25 and 0.75, while 0.2 and 0.3 stay as they are.
void DirectWeights(const BlendTreeNodeConstant& node, const BlendTreeInput& input, float* weights)
{
    const BlendDirectDataConstant* data = node.m_BlendDirectData.Get();
    float total = 0;
    for (uint32_t k = 0; k < node.m_ChildCount; ++k)
    {
        const uint32_t id = data != nullptr && k < data->m_ChildBlendEventIDCount ? data->m_ChildBlendEventIDArray[k]
                                                                                  : kBlendTreeNoIndex;
        const float f = ReadFloatParameter(input, id);
        weights[k] = f > 0 ? f : 0;
        total += f;
    }
    if (data != nullptr && data->m_NormalizedBlendValues && total > 1)
        for (uint32_t k = 0; k < node.m_ChildCount; ++k)
            weights[k] /= total;
}

// The leaves in node order, as the evaluation numbers them; a missing node is none. One pass, so
// children shared by several parents in bad data cost nothing more.
uint32_t CountLeaves(const BlendTreeConstant& tree)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[i].Get();
        if (node != nullptr && node->IsLeaf())
            ++count;
    }
    return count;
}

} // namespace BlendTreeDetail

using namespace BlendTreeDetail;

bool IsSingleMotion(const BlendTreeConstant& tree)
{
    const BlendTreeNodeConstant* root = tree.m_NodeCount == 1 ? tree.m_NodeArray[0].Get() : nullptr;
    return root != nullptr && root->IsLeaf() && root->m_ChildCount == 0;
}

BlendTreeInput* CreateBlendTreeInput(RuntimeBaseAllocator& allocator)
{
    return memory::NewRecord<BlendTreeInput>(allocator);
}

void DestroyBlendTreeInput(BlendTreeInput* input, RuntimeBaseAllocator& allocator)
{
    if (input != nullptr)
        allocator.Deallocate(input);
}

// Pass GetBlendTreeLeafCount's result to give every leaf room. EvaluateBlendTree leaves out
// weighted leaves beyond leafCount, though their durations still count.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCount, RuntimeBaseAllocator& allocator)
{
    BlendTreeOutput* output = memory::NewRecord<BlendTreeOutput>(allocator);
    output->m_LeafCount = leafCount;
    output->m_Leaves = memory::NewArray<BlendTreeLeaf>(allocator, leafCount);
    return output;
}

// The leaf array goes first, because its address is held in the record freed after it. Null is
// accepted.
void DestroyBlendTreeOutput(BlendTreeOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Leaves);
    allocator.Deallocate(output);
}

// The child arrays are sized by the node count as well; EvaluateBlendTree skips a node that claims
// more children than that, which keeps its writes inside them.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, RuntimeBaseAllocator& allocator)
{
    BlendTreeWorkspace* workspace = memory::NewRecord<BlendTreeWorkspace>(allocator);
    workspace->m_NodeCount = nodeCount;
    workspace->m_NodeWeights = memory::NewArray<float>(allocator, nodeCount);
    workspace->m_ChildWeights = memory::NewArray<float>(allocator, nodeCount);
    workspace->m_NodeFlags = memory::NewArray<int32_t>(allocator, nodeCount);
    workspace->m_ChildPolar = memory::NewArray<float2>(allocator, nodeCount);
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, RuntimeBaseAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    allocator.Deallocate(workspace->m_ChildPolar);
    allocator.Deallocate(workspace->m_NodeFlags);
    allocator.Deallocate(workspace->m_ChildWeights);
    allocator.Deallocate(workspace->m_NodeWeights);
    allocator.Deallocate(workspace);
}

// Frees from the inside out, since each block holds the addresses of those below it. Every array
// and record must therefore be an allocation of its own from this allocator; a tree laid out in
// one block cannot be released here.
void DestroyBlendTreeConstant(BlendTreeConstant* tree, RuntimeBaseAllocator& allocator)
{
    if (tree == nullptr)
        return;
    for (uint32_t i = 0; i < tree->m_NodeCount; ++i)
    {
        BlendTreeNodeConstant* node = tree->m_NodeArray[i].Get();
        if (node == nullptr)
            continue;
        allocator.Deallocate(node->m_ChildIndices.Get());
        if (Blend1dDataConstant* data = node->m_Blend1dData.Get())
        {
            allocator.Deallocate(data->m_ChildThresholdArray.Get());
            allocator.Deallocate(data);
        }
        if (Blend2dDataConstant* data = node->m_Blend2dData.Get())
        {
            allocator.Deallocate(data->m_ChildPositionArray.Get());
            allocator.Deallocate(data->m_ChildMagnitudeArray.Get());
            allocator.Deallocate(data->m_ChildPairVectorArray.Get());
            allocator.Deallocate(data->m_ChildPairAvgMagInvArray.Get());
            // The neighbour arrays are reachable only through the list entries, so they are freed
            // before the list.
            for (uint32_t k = 0; k < data->m_ChildNeighborListCount; ++k)
                allocator.Deallocate(data->m_ChildNeighborListArray[k].m_NeighborArray.Get());
            allocator.Deallocate(data->m_ChildNeighborListArray.Get());
            allocator.Deallocate(data);
        }
        if (BlendDirectDataConstant* data = node->m_BlendDirectData.Get())
        {
            allocator.Deallocate(data->m_ChildBlendEventIDArray.Get());
            allocator.Deallocate(data);
        }
        allocator.Deallocate(node);
    }
    allocator.Deallocate(tree->m_NodeArray.Get());
    allocator.Deallocate(tree);
}

uint32_t GetBlendTreeLeafCount(const BlendTreeConstant& tree)
{
    return CountLeaves(tree);
}

// Writes nothing when the node's data is missing or too small for its children, so the caller must
// fill childWeights first. The 1D blend ignores y, and the workspace is needed only by the
// directional freeform blend.
void ComputeBlendWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights, float x,
                         float y)
{
    const uint32_t n = node.m_ChildCount;
    switch (static_cast<BlendTreeType>(node.m_BlendType))
    {
    case BlendTreeType::kSimple1D:
        if (const Blend1dDataConstant* data = node.m_Blend1dData.Get())
            Blend1D(*data, n, childWeights, x);
        break;
    case BlendTreeType::kSimpleDirectional2D:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get();
            data != nullptr && data->m_ChildPositionCount >= n)
            SimpleDirectional(data->m_ChildPositionArray.Get(), n, childWeights, x, y);
        break;
    case BlendTreeType::kFreeformDirectional2D:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get();
            data != nullptr && HoldsFreeformData(*data, n) && data->m_ChildMagnitudeCount >= n)
            FreeformDirectional(*data, n, workspace.m_ChildPolar, childWeights, x, y);
        break;
    case BlendTreeType::kFreeformCartesian2D:
        if (const Blend2dDataConstant* data = node.m_Blend2dData.Get(); data != nullptr && HoldsFreeformData(*data, n))
            FreeformCartesian(*data, n, childWeights, x, y);
        break;
    // Direct nodes end here without weights; EvaluateBlendTree sends them to DirectWeights
    // instead.
    default:
        break;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const BlendTreeClipLengths& clips)
{
    // A clip index of -1 marks an entry as unused, so results of an earlier evaluation cannot be
    // taken for current ones.
    for (uint32_t i = 0; i < output.m_LeafCount; ++i)
        output.m_Leaves[i].m_ClipIndex = -1;
    output.m_BlendDuration = 0;
    // The smaller count bounds the pass, so a workspace made for fewer nodes is not overrun.
    const uint32_t nodeCount = tree.m_NodeCount < workspace.m_NodeCount ? tree.m_NodeCount : workspace.m_NodeCount;
    if (nodeCount == 0)
    {
        output.m_BlendDuration = 1;
        return;
    }
    if (EvaluateSingleMotion(tree, output, clips))
        return;
    for (uint32_t i = 0; i < nodeCount; ++i)
        workspace.m_NodeWeights[i] = 0;
    workspace.m_NodeWeights[0] = 1;

    // Entries are packed while leafCounter also counts leaves without weight. Leaves weighted 0,
    // 0.4 and 0.6 fill entries 0 and 1 with leaf indices 1 and 2, so a leaf keeps its index
    // whatever the parameters are.
    uint32_t filled = 0;
    int32_t leafCounter = 0;
    float weightSum = 0;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        if (tree.m_NodeArray[i].IsNull())
            continue;
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        const float nodeWeight = workspace.m_NodeWeights[i];
        if (node.IsLeaf())
        {
            if (nodeWeight > 0)
            {
                if (filled < output.m_LeafCount)
                    FillLeaf(output.m_Leaves[filled++], node, nodeWeight, leafCounter);
                // A weighted sum of lengths: 1 at 0.25 and 2 at 0.75 give 1.75.
                output.m_BlendDuration += LeafDuration(node, clips) * nodeWeight;
                weightSum += nodeWeight;
            }
            ++leafCounter;
        }
        if (node.m_ChildCount == 0 || node.m_ChildCount > workspace.m_NodeCount)
            continue;
        float* childWeights = workspace.m_ChildWeights;
        if (static_cast<BlendTreeType>(node.m_BlendType) == BlendTreeType::kDirect)
            DirectWeights(node, input, childWeights);
        else
        {
            // The scratch still holds the previous node's weights, and ComputeBlendWeights may
            // leave it untouched. DirectWeights needs no such reset because it writes every
            // child's entry.
            for (uint32_t k = 0; k < node.m_ChildCount; ++k)
                childWeights[k] = 0;
            ComputeBlendWeights(node, workspace, childWeights, ReadFloatParameter(input, node.m_BlendEventID),
                                ReadFloatParameter(input, node.m_BlendEventYID));
        }
        for (uint32_t k = 0; k < node.m_ChildCount; ++k)
        {
            const uint32_t child = node.m_ChildIndices[k];
            // A child at or before its parent has already been passed, so its weight could no
            // longer take effect; this test also keeps a cycle in the data from mattering.
            if (child > i && child < nodeCount)
                workspace.m_NodeWeights[child] = childWeights[k] * nodeWeight;
        }
    }
    // With no weighted leaf the duration is 1, not 0. A sum below 1 is scaled up: a single leaf of
    // length 2 at weight 0.5 adds 1, and dividing by 0.5 restores 2. Sums above 1, which direct
    // weights can reach, are not divided.
    if (weightSum == 0)
        output.m_BlendDuration = 1;
    else if (weightSum < 1)
        output.m_BlendDuration /= weightSum;
}
} // namespace kinetra
