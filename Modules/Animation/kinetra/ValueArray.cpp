/*
 * Builds and blends sets of animation values that are stored by kind in separate groups
 * (positions, quaternions, scales, floats, ints, bools), with parallel records of flags and
 * weights. A value list's entries are counted by type to size an array, mask or weight record, so
 * records made from the same list line up slot for slot. Mixing runs in two styles: accumulate
 * weighted inputs and then complete the sum with defaults, or blend layers one after another over
 * a base; in both, the output mask tells the first write of a slot from later ones. The public
 * functions are thin wrappers that choose all blendable groups or floats alone, while the
 * transform forms apply the same per-value helpers to one position, rotation and scale. Bools have
 * no flags or weights, and only the plain copy and the mapped copy move them.
 */
#include "Modules/Animation/kinetra/ValueArray.h"

#include <cstring>
#include <new>

namespace kinetra
{
namespace ValueArrayDetail
{
// Group sizes derived from a value list. Triggers are counted under bools because they share that
// storage.
struct ValueCounts
{
    uint32_t positions = 0, quaternions = 0, scales = 0, floats = 0, ints = 0, bools = 0;
};

// A null list gives all zeros, so the create functions built on this accept null and make empty
// records. An entry whose type matches no case, such as kUnset, is counted nowhere and so gets no
// storage.
ValueCounts CountValues(const ValueArrayConstant* constant)
{
    ValueCounts counts;
    if (constant == nullptr)
        return counts;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        switch (static_cast<ValueType>(constant->m_ValueArray[i].m_Type))
        {
        case ValueType::kFloat:
            ++counts.floats;
            break;
        case ValueType::kInt:
            ++counts.ints;
            break;
        case ValueType::kBool:
        case ValueType::kTrigger:
            ++counts.bools;
            break;
        case ValueType::kPosition:
            ++counts.positions;
            break;
        case ValueType::kQuaternion:
            ++counts.quaternions;
            break;
        case ValueType::kScale:
            ++counts.scales;
            break;
        default:
            break;
        }
    }
    return counts;
}

// Takes the next piece of a block for one group. An empty group takes nothing and yields null, and
// the size is computed in 64 bits so that a large count cannot wrap. The memory comes back
// unfilled, so the caller must write it before it is read.
template <class T> T* Carve(memory::InPlaceAllocator& allocator, uint32_t count, uint64_t alignment)
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(allocator.Allocate(uint64_t(count) * sizeof(T), alignment));
}

// A count of 0 never touches the pointer, so null is fine for an empty group.
template <class T> void Fill(T* values, uint32_t count, const T& value)
{
    for (uint32_t i = 0; i < count; ++i)
        values[i] = value;
}

// Copies up to the shorter of the two lengths. With 5 source values and 3 destination slots the
// first 3 are copied; with the sizes swapped, the destination's last 2 slots keep what they held.
template <class T> void CopyPrefix(const T* source, uint32_t sourceCount, T* destination, uint32_t destinationCount)
{
    const uint32_t count = sourceCount < destinationCount ? sourceCount : destinationCount;
    for (uint32_t i = 0; i < count; ++i)
        destination[i] = source[i];
}

// Whether an operation walks every blendable group or the floats alone.
enum class Groups
{
    // Positions, quaternions, scales, ints and floats. Bools belong to neither choice.
    kAll,
    kFloatsOnly,
};

// The sign that adds b to a along the same hemisphere: -1 when the dot product's sign bit is set.
float HemisphereSign(const float4& a, const float4& b)
{
    // A quaternion and its negation describe the same rotation, so flipping one before adding
    // loses nothing, while adding two from opposite hemispheres would make them cancel.
    return SignBitSet(Dot(a, b)) ? -1.0f : 1.0f;
}

// The argument only picks the overload, which lets AccumulateLinear reset a float4 or a float with
// the same line.
float4 Zero(const float4&)
{
    return {};
}
float Zero(float)
{
    return 0.0f;
}

// --- one value of each kind; the whole-array and single-transform forms share these ---

template <class T> void AccumulateLinear(const T& input, T& sum, bool& sumFlag, float& sumWeight, float weight)
{
    // The first contribution to a slot discards whatever sum and weight were left from before.
    // Clearing the sum's mask is therefore enough to start a new pass; the values and weights need
    // no reset.
    if (!sumFlag)
    {
        sumWeight = 0;
        sum = Zero(sum);
        sumFlag = true;
    }
    sumWeight += weight;
    // Nothing is divided by the total weight here. Inputs 2 at weight 0.25 and 4 at weight 0.5
    // leave a sum of 2.5 and a weight of 0.75, and CompleteLinear supplies the missing 0.25.
    sum = sum + weight * input;
}

// Sums weighted quaternions component by component. The running sum is not of unit length, so it
// is not usable as a rotation until CompleteQuaternion has normalized it.
void AccumulateQuaternion(const float4& input, float4& sum, bool& sumFlag, float& sumWeight, float weight)
{
    if (!sumFlag)
    {
        sumWeight = 0;
        sum = {};
        sumFlag = true;
    }
    sumWeight += weight;
    // The sign is taken against the running sum, not against the first input, so the order of
    // inputs can affect the result when they are far apart.
    sum = sum + (HemisphereSign(sum, input) * weight) * input;
}

// Ints cannot be mixed, so the input with the greatest weight wins and the weight slot holds that
// winning weight rather than a total.
void AccumulateInt(int32_t input, int32_t& sum, bool& sumFlag, float& sumWeight, float weight)
{
    if (!sumFlag)
    {
        // Starting below zero lets a first input of weight 0 still win the slot.
        sumWeight = -1;
        sum = 0;
        sumFlag = true;
    }
    // The strict comparison keeps the earlier input on a tie: 7 at 0.4, then 9 at 0.4, then 3 at
    // 0.6 gives 7, 7 and 3.
    if (weight > sumWeight)
    {
        sumWeight = weight;
        sum = input;
    }
}

// Gives the default whatever weight the inputs left unused: a sum of 2.5 at weight 0.75 with
// default 4 becomes 2.5 + 0.25 * 4 = 3.5. With a total of 1 or more, or with no defaults, the sum
// stays as it is and is not rescaled.
template <class T> void CompleteLinear(const T* defaults, uint32_t index, float weight, T& sum)
{
    if (defaults != nullptr && weight < 1.0f)
        sum = sum + (1.0f - weight) * defaults[index];
}

// Adds the default in the same way as CompleteLinear, but on the sum's side of the hemisphere.
void CompleteQuaternion(const float4* defaults, uint32_t index, float weight, float4& sum)
{
    if (defaults != nullptr && weight < 1.0f)
        sum = sum + (HemisphereSign(sum, defaults[index]) * (1.0f - weight)) * defaults[index];
    // Runs even when no default was added, because the accumulated sum still has to be brought to
    // unit length.
    sum = Normalize(sum);
}

// An additive layer holds a difference and is added in proportion; otherwise the result moves from
// source towards layer. For source 10, layer 20 and weight 0.25, additive gives 15 and override
// gives 12.5.
template <class T> T BlendLinear(const T& source, const T& layer, bool additive, float weight)
{
    if (additive)
        return source + weight * layer;
    // A weight of 1 or more returns the layer exactly, which avoids rounding and keeps an override
    // from overshooting. The additive branch has no such limit.
    if (weight < 1.0f)
        return source + weight * (layer - source);
    return layer;
}

// In additive mode the layer is a rotation relative to a reference; it is weighted and applied on
// the right of source, the side that QuaternionDelta's result expects. In override mode it is a
// normalized linear blend, not a spherical one.
float4 BlendQuaternion(const float4& source, const float4& layer, bool additive, float weight)
{
    if (additive)
        return QuaternionMultiply(source, WeightedQuaternion(layer, weight));
    if (weight < 1.0f)
    {
        // Brings the layer to the source's hemisphere so that the blend follows the shorter arc.
        // At full weight this is skipped and the layer is returned with its own sign.
        const float4 aligned = SignBitSet(Dot(layer, source)) ? -1.0f * layer : layer;
        return Normalize(source + weight * (aligned - source));
    }
    return layer;
}

// Gives the rotation d for which reference * d equals value. The conjugate stands in for the
// inverse, which holds only for a reference of unit length. The order of the factors must match
// the right-hand multiplication in BlendQuaternion.
float4 QuaternionDelta(const float4& reference, const float4& value)
{
    return Normalize(QuaternionMultiply(Conjugate(reference), value));
}

// Layer blend of group values at one index: src is the output where already written, else the base.
template <class T, class Blend>
void LayerBlendAt(const T* base, const T* layer, const bool* layerMask, T* output, bool* outputMask, uint32_t i,
                  Blend blend)
{
    // A slot the layer does not cover keeps both its output value and its flag, so it may still be
    // unwritten after the last layer.
    if (!layerMask[i])
        return;
    // This is what stacks layers: the first one to reach a slot blends over the base, and later
    // ones blend over the result so far. The output mask must be clear before the first layer, or
    // stale output would be taken as the source.
    const T& source = outputMask[i] ? output[i] : base[i];
    output[i] = blend(source, layer[i]);
    outputMask[i] = true;
}

// Chooses between source and layer instead of mixing them. The layer's int is taken only above
// half weight, so at exactly 0.5 the source stays. There is no additive form for ints.
void LayerBlendIntAt(const int32_t* base, const int32_t* layer, const bool* layerMask, int32_t* output,
                     bool* outputMask, uint32_t i, float weight)
{
    if (!layerMask[i])
        return;
    const int32_t source = outputMask[i] ? output[i] : base[i];
    if (weight > 0.5f)
    {
        output[i] = layer[i];
        outputMask[i] = true;
    }
    else
    {
        output[i] = source;
        outputMask[i] = false;
    }
}

// --- whole-array walks ---

void Accumulate(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& sum, ValueArrayMask& sumMask,
                ValueArrayWeight& weights, float weight, Groups groups)
{
    // The sum's counts bound these loops, so the input, both masks and the weights must hold at
    // least as many slots in each walked group.
    if (groups == Groups::kAll)
    {
        for (uint32_t i = 0; i < sum.m_PositionCount; ++i)
            if (inputMask.m_PositionValues[i])
                AccumulateLinear(input.m_PositionValues[i], sum.m_PositionValues[i], sumMask.m_PositionValues[i],
                                 weights.m_PositionValues[i], weight);
        for (uint32_t i = 0; i < sum.m_QuaternionCount; ++i)
            if (inputMask.m_QuaternionValues[i])
                AccumulateQuaternion(input.m_QuaternionValues[i], sum.m_QuaternionValues[i],
                                     sumMask.m_QuaternionValues[i], weights.m_QuaternionValues[i], weight);
        for (uint32_t i = 0; i < sum.m_ScaleCount; ++i)
            if (inputMask.m_ScaleValues[i])
                AccumulateLinear(input.m_ScaleValues[i], sum.m_ScaleValues[i], sumMask.m_ScaleValues[i],
                                 weights.m_ScaleValues[i], weight);
        for (uint32_t i = 0; i < sum.m_IntCount; ++i)
            if (inputMask.m_IntValues[i])
                AccumulateInt(input.m_IntValues[i], sum.m_IntValues[i], sumMask.m_IntValues[i], weights.m_IntValues[i],
                              weight);
    }
    // Floats are walked under either choice, so they stand outside the test. The other walks below
    // are built the same way.
    for (uint32_t i = 0; i < sum.m_FloatCount; ++i)
        if (inputMask.m_FloatValues[i])
            AccumulateLinear(input.m_FloatValues[i], sum.m_FloatValues[i], sumMask.m_FloatValues[i],
                             weights.m_FloatValues[i], weight);
}

// Finishes a sum, visiting only slots that received input; the rest keep their old contents. Ints
// are left out because accumulation already settled on a winner and there is no remainder to fill.
void Complete(const ValueArray* defaults, const ValueArrayMask& sumMask, const ValueArrayWeight& weights,
              ValueArray& sum, Groups groups)
{
    if (groups == Groups::kAll)
    {
        // Null defaults turn into null group pointers, which the per-value helpers read as having
        // no default. This keeps the null test out of the indexing.
        const float4* positions = defaults != nullptr ? defaults->m_PositionValues.Get() : nullptr;
        const float4* rotations = defaults != nullptr ? defaults->m_QuaternionValues.Get() : nullptr;
        const float4* scales = defaults != nullptr ? defaults->m_ScaleValues.Get() : nullptr;
        for (uint32_t i = 0; i < sum.m_PositionCount; ++i)
            if (sumMask.m_PositionValues[i])
                CompleteLinear(positions, i, weights.m_PositionValues[i], sum.m_PositionValues[i]);
        for (uint32_t i = 0; i < sum.m_QuaternionCount; ++i)
            if (sumMask.m_QuaternionValues[i])
                CompleteQuaternion(rotations, i, weights.m_QuaternionValues[i], sum.m_QuaternionValues[i]);
        for (uint32_t i = 0; i < sum.m_ScaleCount; ++i)
            if (sumMask.m_ScaleValues[i])
                CompleteLinear(scales, i, weights.m_ScaleValues[i], sum.m_ScaleValues[i]);
    }
    const float* floats = defaults != nullptr ? defaults->m_FloatValues.Get() : nullptr;
    for (uint32_t i = 0; i < sum.m_FloatCount; ++i)
        if (sumMask.m_FloatValues[i])
            CompleteLinear(floats, i, weights.m_FloatValues[i], sum.m_FloatValues[i]);
}

// Applies one layer, so it is called once per layer in stacking order with the same output and
// output mask. The output's counts bound the loops, and the base, layer and masks must reach as
// far.
void LayerBlend(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                ValueArray& output, ValueArrayMask& outputMask, float weight, Groups groups)
{
    // The lambdas bind the additive flag and the weight, leaving the (source, layer) shape that
    // LayerBlendAt calls for each kind of value.
    const auto linear4 = [&](const float4& source, const float4& value)
    { return BlendLinear(source, value, additive, weight); };
    const auto rotation = [&](const float4& source, const float4& value)
    { return BlendQuaternion(source, value, additive, weight); };
    const auto linear1 = [&](float source, float value) { return BlendLinear(source, value, additive, weight); };
    if (groups == Groups::kAll)
    {
        for (uint32_t i = 0; i < output.m_PositionCount; ++i)
            LayerBlendAt(base.m_PositionValues.Get(), layer.m_PositionValues.Get(), layerMask.m_PositionValues.Get(),
                         output.m_PositionValues.Get(), outputMask.m_PositionValues.Get(), i, linear4);
        for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
            LayerBlendAt(base.m_QuaternionValues.Get(), layer.m_QuaternionValues.Get(),
                         layerMask.m_QuaternionValues.Get(), output.m_QuaternionValues.Get(),
                         outputMask.m_QuaternionValues.Get(), i, rotation);
        for (uint32_t i = 0; i < output.m_ScaleCount; ++i)
            LayerBlendAt(base.m_ScaleValues.Get(), layer.m_ScaleValues.Get(), layerMask.m_ScaleValues.Get(),
                         output.m_ScaleValues.Get(), outputMask.m_ScaleValues.Get(), i, linear4);
        // The additive flag is not passed on: in an additive layer too, an int replaces the source
        // or leaves it alone.
        for (uint32_t i = 0; i < output.m_IntCount; ++i)
            LayerBlendIntAt(base.m_IntValues.Get(), layer.m_IntValues.Get(), layerMask.m_IntValues.Get(),
                            output.m_IntValues.Get(), outputMask.m_IntValues.Get(), i, weight);
    }
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
        LayerBlendAt(base.m_FloatValues.Get(), layer.m_FloatValues.Get(), layerMask.m_FloatValues.Get(),
                     output.m_FloatValues.Get(), outputMask.m_FloatValues.Get(), i, linear1);
}

// Turns masked values in place into differences from a reference, the form an additive layer blend
// takes. Value 5 with reference 3 becomes 2, and adding that over 10 at weight 0.5 gives 11. Ints
// are not changed. Running it twice would subtract the reference twice.
void SubtractReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values, Groups groups)
{
    if (groups == Groups::kAll)
    {
        for (uint32_t i = 0; i < values.m_PositionCount; ++i)
            if (mask.m_PositionValues[i])
                values.m_PositionValues[i] = values.m_PositionValues[i] - reference.m_PositionValues[i];
        for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
            if (mask.m_QuaternionValues[i])
                values.m_QuaternionValues[i] =
                    QuaternionDelta(reference.m_QuaternionValues[i], values.m_QuaternionValues[i]);
        // Scale is treated as a plain difference and not a ratio: 1.5 against a reference of 1
        // gives 0.5, which additive blending later adds back.
        for (uint32_t i = 0; i < values.m_ScaleCount; ++i)
            if (mask.m_ScaleValues[i])
                values.m_ScaleValues[i] = values.m_ScaleValues[i] - reference.m_ScaleValues[i];
    }
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        if (mask.m_FloatValues[i])
            values.m_FloatValues[i] -= reference.m_FloatValues[i];
}

// Weights the rotation from reference to value and applies it on the right of output. Only the
// final product is normalized, which keeps repeated additions from drifting away from unit length.
float4 AddWeightedRotationDelta(const float4& output, const float4& value, const float4& reference, float weight)
{
    return Normalize(
        QuaternionMultiply(output, WeightedQuaternion(QuaternionMultiply(Conjugate(reference), value), weight)));
}

// Does the subtraction and the weighted addition in one step, leaving both values and reference
// unchanged. The output must already hold the pose being added to, since there is no output mask
// to say whether a slot was written.
void AddWeightedDelta(const ValueArray& values, const ValueArray& reference, const ValueArrayMask& mask,
                      ValueArray& output, float weight, Groups groups)
{
    if (groups == Groups::kAll)
    {
        for (uint32_t i = 0; i < output.m_PositionCount; ++i)
            if (mask.m_PositionValues[i])
                output.m_PositionValues[i] =
                    output.m_PositionValues[i] + weight * (values.m_PositionValues[i] - reference.m_PositionValues[i]);
        for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
            if (mask.m_QuaternionValues[i])
                output.m_QuaternionValues[i] =
                    AddWeightedRotationDelta(output.m_QuaternionValues[i], values.m_QuaternionValues[i],
                                             reference.m_QuaternionValues[i], weight);
        for (uint32_t i = 0; i < output.m_ScaleCount; ++i)
            if (mask.m_ScaleValues[i])
                output.m_ScaleValues[i] =
                    output.m_ScaleValues[i] + weight * (values.m_ScaleValues[i] - reference.m_ScaleValues[i]);
    }
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
        if (mask.m_FloatValues[i])
            output.m_FloatValues[i] += weight * (values.m_FloatValues[i] - reference.m_FloatValues[i]);
}

// Applies op(flags, count) to each of the mask's five groups, or the floats alone.
template <class Op> void ForEachMaskGroup(ValueArrayMask& mask, Groups groups, Op op)
{
    // The last argument is the group's index in MaskGroup's table, so the two must change
    // together. Floats are 3 and ints 4, although the ints are visited first.
    if (groups == Groups::kAll)
    {
        op(mask.m_PositionValues.Get(), mask.m_PositionCount, 0);
        op(mask.m_QuaternionValues.Get(), mask.m_QuaternionCount, 1);
        op(mask.m_ScaleValues.Get(), mask.m_ScaleCount, 2);
        op(mask.m_IntValues.Get(), mask.m_IntCount, 4);
    }
    op(mask.m_FloatValues.Get(), mask.m_FloatCount, 3);
}

// Looks up a group by the index ForEachMaskGroup passes; it must lie from 0 to 4, as nothing
// checks it here.
const bool* MaskGroup(const ValueArrayMask& mask, int group)
{
    // This order is also the order of the groups within a mask's block.
    const bool* const groupsInOrder[] = {mask.m_PositionValues.Get(), mask.m_QuaternionValues.Get(),
                                         mask.m_ScaleValues.Get(), mask.m_FloatValues.Get(), mask.m_IntValues.Get()};
    return groupsInOrder[group];
}

// The mask's flags as one run when its groups lie one after another in the block's order (as a
// created mask's do), so a whole-mask operation is one loop; null when they do not.
bool* FlatFlags(const ValueArrayMask& mask, uint32_t& count)
{
    // The count is set even when null is returned, so a caller must test the pointer and not the
    // count. The run can start at the positions pointer even with no positions, because that
    // pointer still marks the start of the block.
    count = mask.m_PositionCount + mask.m_QuaternionCount + mask.m_ScaleCount + mask.m_FloatCount + mask.m_IntCount;
    return mask.m_OneBlock ? mask.m_PositionValues.Get() : nullptr;
}

// The source's flags as one run beside the destination's (count flags each), when both masks are flat
// with the same groups' counts; null otherwise.
const bool* FlatFlagsAlike(const ValueArrayMask& source, const ValueArrayMask& destination, bool*& to, uint32_t& count)
{
    uint32_t sourceCount = 0;
    to = FlatFlags(destination, count);
    // If the destination is not flat, the source is not examined and the result is null whatever
    // the counts say.
    const bool* const from = to != nullptr ? FlatFlags(source, sourceCount) : nullptr;
    // Equal totals alone would not do: 2 positions and 1 float would line up with 1 position and 2
    // floats, pairing flags of different groups. Ints need no test of their own, since the total
    // and the other four counts fix them.
    const bool alike = sourceCount == count && source.m_PositionCount == destination.m_PositionCount &&
                       source.m_QuaternionCount == destination.m_QuaternionCount &&
                       source.m_ScaleCount == destination.m_ScaleCount &&
                       source.m_FloatCount == destination.m_FloatCount;
    return alike ? from : nullptr;
}

// Every byte of a word of flags set.
constexpr uint64_t kEveryFlag = 0x0101010101010101ull;

// to = combine(to, from) over two runs of count flags, eight flags a word: combine works on flags
// as integers 0 and 1 (a byte's other bits are dropped).
template <class Combine> void CombineFlatFlags(bool* to, const bool* from, uint32_t count, Combine combine)
{
    // For 20 flags, two words cover 0 to 15 and the tail loop handles 16 to 19. The combine has to
    // be purely bitwise, because a carry or borrow in a word would spill into the neighbouring
    // flag.
    uint32_t i = 0;
    for (; i + sizeof(uint64_t) <= count; i += sizeof(uint64_t))
    {
        uint64_t a, b;
        // Flags are only byte-aligned, so the words are loaded and stored through memcpy rather
        // than through a cast pointer.
        std::memcpy(&a, to + i, sizeof(a));
        std::memcpy(&b, from + i, sizeof(b));
        // Leaves each byte as exactly 0 or 1 before it is stored, so the bytes remain valid bools
        // even when the combine inverts bits.
        a = combine(a, b) & kEveryFlag;
        std::memcpy(to + i, &a, sizeof(a));
    }
    for (; i < count; ++i)
        to[i] = (combine(uint64_t(to[i]), uint64_t(from[i])) & 1) != 0;
}

template <class Combine>
void CombineMasks(const ValueArrayMask& source, ValueArrayMask& destination, Groups groups, Combine combine)
{
    uint32_t count = 0;
    bool* to = nullptr;
    // The flat path covers the whole block, so a floats-only call must not take it, or the other
    // groups' flags would change too.
    const bool* const from = groups == Groups::kAll ? FlatFlagsAlike(source, destination, to, count) : nullptr;
    if (from != nullptr)
    {
        CombineFlatFlags(to, from, count, combine);
        return;
    }
    ForEachMaskGroup(destination, groups,
                     [&](bool* flags, uint32_t groupCount, int group)
                     {
                         const bool* groupFrom = MaskGroup(source, group);
                         // The destination's counts bound the loop, so each source group must be
                         // at least as long. Here the result is tested against zero without
                         // dropping higher bits, so the combine must return plain 0 or 1 for such
                         // inputs; an inverted operand would always read as true.
                         for (uint32_t i = 0; i < groupCount; ++i)
                             flags[i] = combine(uint64_t(flags[i]), uint64_t(groupFrom[i])) != 0;
                     });
}

void SetMask(ValueArrayMask& mask, bool flag, Groups groups)
{
    uint32_t count = 0;
    // A mask that is not flat, or a call for floats alone, goes group by group instead.
    if (bool* const flags = groups == Groups::kAll ? FlatFlags(mask, count) : nullptr)
    {
        // Filling by bytes relies on a bool taking one byte, as the word loop in CombineFlatFlags
        // does.
        std::memset(flags, flag ? 1 : 0, count);
        return;
    }
    ForEachMaskGroup(mask, groups, [&](bool* flags, uint32_t groupCount, int) { Fill(flags, groupCount, flag); });
}

// Copies flagged slots and leaves the others alone; the mask itself is not changed. Lengths are
// not clamped as in CopyPrefix: the source and mask must cover the destination's counts.
void MaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask, Groups groups)
{
    const auto copy = [](const auto* from, auto* to, const bool* flags, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (flags[i])
                to[i] = from[i];
    };
    if (groups == Groups::kAll)
    {
        copy(source.m_PositionValues.Get(), destination.m_PositionValues.Get(), mask.m_PositionValues.Get(),
             destination.m_PositionCount);
        copy(source.m_QuaternionValues.Get(), destination.m_QuaternionValues.Get(), mask.m_QuaternionValues.Get(),
             destination.m_QuaternionCount);
        copy(source.m_ScaleValues.Get(), destination.m_ScaleValues.Get(), mask.m_ScaleValues.Get(),
             destination.m_ScaleCount);
        copy(source.m_IntValues.Get(), destination.m_IntValues.Get(), mask.m_IntValues.Get(), destination.m_IntCount);
    }
    copy(source.m_FloatValues.Get(), destination.m_FloatValues.Get(), mask.m_FloatValues.Get(),
         destination.m_FloatCount);
}

// Copies one value between arrays whose layouts may differ. Each entry's index is a slot within
// its own type's group, so from and to can name different slots.
void CopyMappedValue(const ValueConstant& from, const ValueArray& source, const ValueConstant& to,
                     ValueArray& destination)
{
    // Types must match exactly. A bool is not copied to a trigger, even though both live in the
    // bool group.
    if (from.m_Type != to.m_Type)
        return;
    switch (static_cast<ValueType>(from.m_Type))
    {
    case ValueType::kFloat:
        destination.m_FloatValues[to.m_Index] = source.m_FloatValues[from.m_Index];
        break;
    case ValueType::kInt:
        destination.m_IntValues[to.m_Index] = source.m_IntValues[from.m_Index];
        break;
    case ValueType::kBool:
    case ValueType::kTrigger:
        destination.m_BoolValues[to.m_Index] = source.m_BoolValues[from.m_Index];
        break;
    case ValueType::kPosition:
        destination.m_PositionValues[to.m_Index] = source.m_PositionValues[from.m_Index];
        break;
    case ValueType::kQuaternion:
        destination.m_QuaternionValues[to.m_Index] = source.m_QuaternionValues[from.m_Index];
        break;
    case ValueType::kScale:
        destination.m_ScaleValues[to.m_Index] = source.m_ScaleValues[from.m_Index];
        break;
    default:
        break;
    }
}
// A mask or weight record: a header and one zeroed block of its five groups, laid out positions,
// quaternions, scales, floats, ints. Every group points into the block, empty ones included, so the
// first group's pointer is always the block to free.
template <class Record, class Element>
Record* CreateGroupRecord(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    const ValueCounts counts = CountValues(constant);
    Record* record = new (allocator.Allocate(sizeof(Record), 8)) Record;
    record->m_PositionCount = counts.positions;
    record->m_QuaternionCount = counts.quaternions;
    record->m_ScaleCount = counts.scales;
    record->m_FloatCount = counts.floats;
    record->m_IntCount = counts.ints;
    const uint32_t total = counts.positions + counts.quaternions + counts.scales + counts.floats + counts.ints;
    // With nothing to store there is no block, and the group pointers stay as the record's
    // constructor left them.
    if (total == 0)
        return record;
    Element* block = static_cast<Element*>(allocator.Allocate(uint64_t(total) * sizeof(Element), alignof(Element)));
    Fill(block, total, Element{});
    // Each group starts where the earlier ones end. Counts of 2, 0, 1, 3 and 1 give starts of 0,
    // 2, 2, 3 and 6 in a block of 7, so an empty group shares its address with the next one. Code
    // must go by the count and not by the pointer to tell whether a group is empty.
    record->m_PositionValues.Set(block);
    record->m_QuaternionValues.Set(block + counts.positions);
    record->m_ScaleValues.Set(block + counts.positions + counts.quaternions);
    record->m_FloatValues.Set(block + counts.positions + counts.quaternions + counts.scales);
    record->m_IntValues.Set(block + counts.positions + counts.quaternions + counts.scales + counts.floats);
    return record;
}

// Null is accepted. The other four group pointers lie inside the same block and must not be freed
// separately.
template <class Record> void DestroyGroupRecord(Record* record, RuntimeBaseAllocator& allocator)
{
    if (record == nullptr)
        return;
    // The block has to go first, because the pointer to it is stored in the record.
    allocator.Deallocate(record->m_PositionValues.Get());
    allocator.Deallocate(record);
}
} // namespace ValueArrayDetail

using namespace ValueArrayDetail;

// Makes a list in which each entry has the same type. The caller owns it and releases it with
// DestroyValueArrayConstant and the same allocator.
ValueArrayConstant* CreateValueArrayConstant(uint32_t count, ValueType type, RuntimeBaseAllocator& allocator)
{
    ValueArrayConstant* constant = new (allocator.Construct<ValueArrayConstant>()) ValueArrayConstant;
    constant->m_Count = count;
    if (count == 0)
        return constant;
    ValueConstant* entries = allocator.Construct<ValueConstant>(count);
    // With a single type, an entry's place in the list is also its slot in that type's group, so
    // the index simply counts up. A list that mixes types needs its indices set per type.
    for (uint32_t i = 0; i < count; ++i)
        new (&entries[i]) ValueConstant{0, static_cast<uint32_t>(type), i};
    constant->m_ValueArray.Set(entries);
    return constant;
}

// Copies the first entries, at most as many as exist: asking for 10 of 4 yields 4. Entries are
// taken over whole, so the copy refers to the same slots as the original.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& constant, uint32_t count,
                                           RuntimeBaseAllocator& allocator)
{
    const uint32_t copied = count < constant.m_Count ? count : constant.m_Count;
    ValueArrayConstant* copy = CreateValueArrayConstant(copied, ValueType::kUnset, allocator);
    // Overwrites each placeholder entry completely, so the kUnset type given above does not
    // remain.
    for (uint32_t i = 0; i < copied; ++i)
        copy->m_ValueArray[i] = constant.m_ValueArray[i];
    return copy;
}

// Accepts null. The entries are freed before the list because the list holds their pointer.
void DestroyValueArrayConstant(ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_ValueArray.Get());
    allocator.Deallocate(constant);
}

// Returns the entry's position in the list, not its slot in a value group; the entry's own index
// gives that. If an id occurs twice the first is found, and -1 stands for no match or a null list.
// The search is linear.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (constant->m_ValueArray[i].m_ID == id)
            return static_cast<int32_t>(i);
    return -1;
}

// Header and groups share a single allocation, so nothing in the array may be freed on its own.
// Returns null if the block cannot be had.
ValueArray* CreateValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    const ValueCounts counts = CountValues(constant);
    // Must agree with the carving below. Groups run from 16-byte elements through 4-byte ones to
    // single bytes, and the sum allows for no padding between them. Two positions, one quaternion,
    // one scale, three floats, one int and five bools need 64 + 16 + 5 = 85 bytes after the
    // header.
    const uint64_t size = sizeof(ValueArray) + 16 * (uint64_t(counts.positions) + counts.quaternions + counts.scales) +
                          4 * (uint64_t(counts.floats) + counts.ints) + counts.bools;
    void* block = allocator.Allocate(size, 64);
    if (block == nullptr)
        return nullptr;
    memory::InPlaceAllocator carver(block, size);
    void* header = carver.Allocate(sizeof(ValueArray), alignof(ValueArray));
    if (header == nullptr)
        return nullptr;
    ValueArray* array = new (header) ValueArray;
    array->m_PositionCount = counts.positions;
    // The carver hands out memory in call order, so moving these lines changes the layout and
    // could bring in padding that the size does not include.
    array->m_PositionValues.Set(Carve<float4>(carver, counts.positions, 16));
    array->m_QuaternionCount = counts.quaternions;
    array->m_QuaternionValues.Set(Carve<float4>(carver, counts.quaternions, 16));
    array->m_ScaleCount = counts.scales;
    array->m_ScaleValues.Set(Carve<float4>(carver, counts.scales, 16));
    array->m_FloatCount = counts.floats;
    array->m_FloatValues.Set(Carve<float>(carver, counts.floats, 4));
    array->m_IntCount = counts.ints;
    array->m_IntValues.Set(Carve<int32_t>(carver, counts.ints, 4));
    array->m_BoolCount = counts.bools;
    array->m_BoolValues.Set(Carve<bool>(carver, counts.bools, 1));

    // A new array holds neutral values: no offset, no rotation and unit scale. Zeros throughout
    // would give an invalid rotation and a collapsed scale.
    Fill(array->m_PositionValues.Get(), counts.positions, float4{0, 0, 0, 0});
    Fill(array->m_QuaternionValues.Get(), counts.quaternions, QuaternionIdentity());
    Fill(array->m_ScaleValues.Get(), counts.scales, float4{1, 1, 1, 0});
    Fill(array->m_FloatValues.Get(), counts.floats, 0.0f);
    Fill(array->m_IntValues.Get(), counts.ints, 0);
    Fill(array->m_BoolValues.Get(), counts.bools, false);
    return array;
}

// Makes an array with storage for floats alone, whatever other types the list holds. It is meant
// for the Float functions, since the other groups are given no storage here.
ValueArray* CreateFloatValueArray(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    const uint32_t floats = CountValues(constant).floats;
    const uint64_t size = sizeof(ValueArray) + 4 * uint64_t(floats);
    void* block = allocator.Allocate(size, 64);
    if (block == nullptr)
        return nullptr;
    ValueArray* array = new (block) ValueArray;
    array->m_FloatCount = floats;
    // The floats begin directly after the header, which is the layout the size above accounts for.
    // With no floats the pointer is not set, and the fill below does nothing.
    if (floats != 0)
        array->m_FloatValues.Set(reinterpret_cast<float*>(array + 1));
    Fill(array->m_FloatValues.Get(), floats, 0.0f);
    return array;
}

// One release is enough for arrays from either create function, as the groups are part of the
// header's allocation.
void DestroyValueArray(ValueArray* array, RuntimeBaseAllocator& allocator)
{
    if (array != nullptr)
        allocator.Deallocate(array);
}

// The flags start out false, meaning nothing is written yet.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    ValueArrayMask* mask = CreateGroupRecord<ValueArrayMask, bool>(constant, allocator);
    // Marks the mask as flat only if a block exists. An empty mask takes the group-by-group path,
    // where its zero counts make each loop do nothing.
    mask->m_OneBlock = mask->m_PositionValues.Get() != nullptr;
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, RuntimeBaseAllocator& allocator)
{
    DestroyGroupRecord(mask, allocator);
}

// Weights share the mask's layout, so one slot number addresses a value, its flag and its weight.
ValueArrayWeight* CreateValueArrayWeight(const ValueArrayConstant* constant, RuntimeBaseAllocator& allocator)
{
    return CreateGroupRecord<ValueArrayWeight, float>(constant, allocator);
}

void DestroyValueArrayWeight(ValueArrayWeight* weight, RuntimeBaseAllocator& allocator)
{
    DestroyGroupRecord(weight, allocator);
}

// Accumulation does not depend on this, as the first input to a slot resets its weight. It matters
// to code that reads the weights of slots no input has reached.
void ClearValueArrayWeight(ValueArrayWeight& weight)
{
    Fill(weight.m_PositionValues.Get(), weight.m_PositionCount, 0.0f);
    Fill(weight.m_QuaternionValues.Get(), weight.m_QuaternionCount, 0.0f);
    Fill(weight.m_ScaleValues.Get(), weight.m_ScaleCount, 0.0f);
    Fill(weight.m_IntValues.Get(), weight.m_IntCount, 0.0f);
    Fill(weight.m_FloatValues.Get(), weight.m_FloatCount, 0.0f);
}

void SetValueArrayMask(ValueArrayMask& mask, bool flag)
{
    SetMask(mask, flag, Groups::kAll);
}
// Leaves the flags of positions, quaternions, scales and ints as they were.
void SetFloatValueArrayMask(ValueArrayMask& mask, bool flag)
{
    SetMask(mask, flag, Groups::kFloatsOnly);
}
// The destination's old flags are ignored by the combine. The source needs at least the
// destination's count in each group.
void CopyValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    CombineMasks(source, destination, Groups::kAll, [](uint64_t, uint64_t from) { return from; });
}
void CopyFloatValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    CombineMasks(source, destination, Groups::kFloatsOnly, [](uint64_t, uint64_t from) { return from; });
}
void OrValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    CombineMasks(source, destination, Groups::kAll, [](uint64_t to, uint64_t from) { return to | from; });
}
void OrFloatValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    CombineMasks(source, destination, Groups::kFloatsOnly, [](uint64_t to, uint64_t from) { return to | from; });
}
// Narrows the destination to the slots set in both masks; a slot clear in either ends up clear.
void AndValueArrayMask(const ValueArrayMask& source, ValueArrayMask& destination)
{
    CombineMasks(source, destination, Groups::kAll, [](uint64_t to, uint64_t from) { return to & from; });
}
// Works group by group even on a flat mask, so it needs no particular memory layout.
void InvertValueArrayMask(ValueArrayMask& mask)
{
    ForEachMaskGroup(mask, Groups::kAll,
                     [](bool* flags, uint32_t count, int)
                     {
                         for (uint32_t i = 0; i < count; ++i)
                             flags[i] = !flags[i];
                     });
}

// Copies without a mask and includes the bools. Each group is clamped separately, so arrays of
// different sizes are accepted, but values pair up by slot and not by id; ValueArrayCopyByMap is
// for layouts that differ.
void ValueArrayCopy(const ValueArray& source, ValueArray& destination)
{
    CopyPrefix(source.m_PositionValues.Get(), source.m_PositionCount, destination.m_PositionValues.Get(),
               destination.m_PositionCount);
    CopyPrefix(source.m_QuaternionValues.Get(), source.m_QuaternionCount, destination.m_QuaternionValues.Get(),
               destination.m_QuaternionCount);
    CopyPrefix(source.m_ScaleValues.Get(), source.m_ScaleCount, destination.m_ScaleValues.Get(),
               destination.m_ScaleCount);
    CopyPrefix(source.m_FloatValues.Get(), source.m_FloatCount, destination.m_FloatValues.Get(),
               destination.m_FloatCount);
    CopyPrefix(source.m_IntValues.Get(), source.m_IntCount, destination.m_IntValues.Get(), destination.m_IntCount);
    CopyPrefix(source.m_BoolValues.Get(), source.m_BoolCount, destination.m_BoolValues.Get(), destination.m_BoolCount);
}

// The destination's bools are not touched, unlike in ValueArrayCopy.
void ValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    MaskedCopy(source, destination, mask, Groups::kAll);
}
void FloatValueArrayMaskedCopy(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    MaskedCopy(source, destination, mask, Groups::kFloatsOnly);
}

void FillUnwrittenValues(const ValueArray* defaults, const ValueArrayMask& requested, ValueArray& values,
                         ValueArrayMask& written)
{
    // Most passes write every requested value: one look over the flat flags settles it then.
    uint32_t count = 0;
    // Set to the written mask's flags by the call below, and to be used only when that call
    // returns a run.
    bool* have = nullptr;
    if (const bool* const want = FlatFlagsAlike(requested, written, have, count))
    {
        // The unrequested flags are set in the same pass: the wanted ones, which the fill below
        // reads, keep their values.
        uint64_t missing = 0;
        // Per flag: written or unrequested ends as 1, while requested but unwritten stays 0 and is
        // noted in missing. So for (written, requested), (0,0) becomes 1, (0,1) stays 0, and (1,0)
        // and (1,1) stay 1.
        CombineFlatFlags(have, want, count,
                         [&missing](uint64_t flags, uint64_t wanted)
                         {
                             missing |= wanted & ~flags;
                             return flags | (wanted ^ kEveryFlag);
                         });
        // The flags are already final at this point, so with nothing missing, or no defaults to
        // copy from, no work remains. The mask drops bits the combine may have left outside the
        // flag positions.
        if ((missing & kEveryFlag) == 0 || defaults == nullptr)
            return;
    }
    const auto fill = [defaults](const bool* wanted, bool* flags, uint32_t groupCount, auto copy)
    {
        for (uint32_t i = 0; i < groupCount; ++i)
        {
            // Only a slot that was requested and is still unwritten takes the default. Its flag
            // stays clear afterwards, so the caller can still tell a filled slot from one the pass
            // wrote.
            if (wanted[i] && !flags[i] && defaults != nullptr)
                copy(i);
            // After the flat pass this changes nothing, because the unrequested flags are set
            // already. It does the real work when the masks were not alike.
            flags[i] = flags[i] || !wanted[i];
        }
    };
    fill(requested.m_PositionValues.Get(), written.m_PositionValues.Get(), written.m_PositionCount,
         [&](uint32_t i) { values.m_PositionValues[i] = defaults->m_PositionValues[i]; });
    fill(requested.m_QuaternionValues.Get(), written.m_QuaternionValues.Get(), written.m_QuaternionCount,
         [&](uint32_t i) { values.m_QuaternionValues[i] = defaults->m_QuaternionValues[i]; });
    fill(requested.m_ScaleValues.Get(), written.m_ScaleValues.Get(), written.m_ScaleCount,
         [&](uint32_t i) { values.m_ScaleValues[i] = defaults->m_ScaleValues[i]; });
    fill(requested.m_FloatValues.Get(), written.m_FloatValues.Get(), written.m_FloatCount,
         [&](uint32_t i) { values.m_FloatValues[i] = defaults->m_FloatValues[i]; });
    fill(requested.m_IntValues.Get(), written.m_IntValues.Get(), written.m_IntCount,
         [&](uint32_t i) { values.m_IntValues[i] = defaults->m_IntValues[i]; });
}

void ValueArrayCopyByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                         const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map,
                         ValueMapIndexedBy indexedBy)
{
    // The map has one entry for each entry of the walked list, and its values are positions in the
    // other list.
    const bool byDestination = indexedBy == ValueMapIndexedBy::kDestination;
    const ValueArrayConstant& walked = byDestination ? destinationConstant : sourceConstant;
    const ValueArrayConstant& named = byDestination ? sourceConstant : destinationConstant;
    for (uint32_t i = 0; i < walked.m_Count; ++i)
    {
        // Positions in the lists, not value slots; CopyMappedValue turns them into slots. Indexed
        // by destination, map[2] = 0 gives the destination's third entry the source's first value.
        // Indexed by source, if two entries name the same destination, the later one wins.
        const int32_t j = map[i];
        // A map entry past the other constant is as unmapped as -1.
        if (j < 0 || static_cast<uint32_t>(j) >= named.m_Count)
            continue;
        // The copy always runs from source to destination; the map's direction only decides which
        // list i and j refer to.
        if (byDestination)
            CopyMappedValue(sourceConstant.m_ValueArray[j], source, destinationConstant.m_ValueArray[i], destination);
        else
            CopyMappedValue(sourceConstant.m_ValueArray[i], source, destinationConstant.m_ValueArray[j], destination);
    }
}

// Adds one input to the sum. A pass clears sumMask, calls this for each input, and then calls
// ValueArrayCompleteWithDefaults.
void ValueArrayAccumulate(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& sum,
                          ValueArrayMask& sumMask, ValueArrayWeight& weights, float weight)
{
    Accumulate(input, inputMask, sum, sumMask, weights, weight, Groups::kAll);
}
void FloatValueArrayAccumulate(const ValueArray& input, const ValueArrayMask& inputMask, ValueArray& sum,
                               ValueArrayMask& sumMask, ValueArrayWeight& weights, float weight)
{
    Accumulate(input, inputMask, sum, sumMask, weights, weight, Groups::kFloatsOnly);
}
// Call it once, after the last input. The weights are not updated, so a second call would add the
// defaults' share again.
void ValueArrayCompleteWithDefaults(const ValueArray* defaults, const ValueArrayMask& sumMask,
                                    const ValueArrayWeight& weights, ValueArray& sum)
{
    Complete(defaults, sumMask, weights, sum, Groups::kAll);
}
void FloatValueArrayCompleteWithDefaults(const ValueArray* defaults, const ValueArrayMask& sumMask,
                                         const ValueArrayWeight& weights, ValueArray& sum)
{
    Complete(defaults, sumMask, weights, sum, Groups::kFloatsOnly);
}
// Slots that no layer covers are left unwritten in output; outputMask shows which ones they are.
void ValueArrayLayerBlend(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& outputMask, float weight)
{
    LayerBlend(base, layer, layerMask, additive, output, outputMask, weight, Groups::kAll);
}
void FloatValueArrayLayerBlend(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask,
                               bool additive, ValueArray& output, ValueArrayMask& outputMask, float weight)
{
    LayerBlend(base, layer, layerMask, additive, output, outputMask, weight, Groups::kFloatsOnly);
}
// The values then hold differences, so they suit an additive layer blend and not an override.
void ValueArraySubtractReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values)
{
    SubtractReference(reference, mask, values, Groups::kAll);
}
void FloatValueArraySubtractReference(const ValueArray& reference, const ValueArrayMask& mask, ValueArray& values)
{
    SubtractReference(reference, mask, values, Groups::kFloatsOnly);
}
// Takes full values, not ones already passed through ValueArraySubtractReference, since it
// subtracts the reference itself.
void ValueArrayAddWeightedDelta(const ValueArray& values, const ValueArray& reference, const ValueArrayMask& mask,
                                ValueArray& output, float weight)
{
    AddWeightedDelta(values, reference, mask, output, weight, Groups::kAll);
}
void FloatValueArrayAddWeightedDelta(const ValueArray& values, const ValueArray& reference, const ValueArrayMask& mask,
                                     ValueArray& output, float weight)
{
    AddWeightedDelta(values, reference, mask, output, weight, Groups::kFloatsOnly);
}

// --- single transforms ---

void ValueArrayTransformCopy(const ValueTransformIndices& indices, const ValueArray& source, ValueArray& destination)
{
    // An index of -1 means that the transform has no such part, and it is skipped. The same slot
    // is used in both arrays, so they must share a layout.
    if (indices.position != -1)
        destination.m_PositionValues[indices.position] = source.m_PositionValues[indices.position];
    if (indices.rotation != -1)
        destination.m_QuaternionValues[indices.rotation] = source.m_QuaternionValues[indices.rotation];
    if (indices.scale != -1)
        destination.m_ScaleValues[indices.scale] = source.m_ScaleValues[indices.scale];
}

void ClearValueArrayTransformMask(const ValueTransformIndices& indices, ValueArrayMask& mask)
{
    SetValueArrayTransformMask(indices, mask, false);
}

// Touches at most three flags. The blending functions below read the same slots, so this is how a
// single transform is included in or left out of a pass.
void SetValueArrayTransformMask(const ValueTransformIndices& indices, ValueArrayMask& mask, bool flag)
{
    if (indices.position != -1)
        mask.m_PositionValues[indices.position] = flag;
    if (indices.rotation != -1)
        mask.m_QuaternionValues[indices.rotation] = flag;
    if (indices.scale != -1)
        mask.m_ScaleValues[indices.scale] = flag;
}

// Copies the flags' state, clear ones included, so it can unset a destination flag as well as set
// one.
void CopyValueArrayTransformMask(const ValueTransformIndices& indices, const ValueArrayMask& source,
                                 ValueArrayMask& destination)
{
    if (indices.position != -1)
        destination.m_PositionValues[indices.position] = source.m_PositionValues[indices.position];
    if (indices.rotation != -1)
        destination.m_QuaternionValues[indices.rotation] = source.m_QuaternionValues[indices.rotation];
    if (indices.scale != -1)
        destination.m_ScaleValues[indices.scale] = source.m_ScaleValues[indices.scale];
}

void ValueArrayTransformAccumulate(const ValueTransformIndices& indices, const ValueArray& input,
                                   const ValueArrayMask& inputMask, ValueArray& sum, ValueArrayMask& sumMask,
                                   ValueArrayWeight& weights, float weight)
{
    const int32_t p = indices.position, r = indices.rotation, s = indices.scale;
    // The test for -1 has to come first, since it keeps the mask from being read at a negative
    // index.
    if (p != -1 && inputMask.m_PositionValues[p])
        AccumulateLinear(input.m_PositionValues[p], sum.m_PositionValues[p], sumMask.m_PositionValues[p],
                         weights.m_PositionValues[p], weight);
    if (r != -1 && inputMask.m_QuaternionValues[r])
        AccumulateQuaternion(input.m_QuaternionValues[r], sum.m_QuaternionValues[r], sumMask.m_QuaternionValues[r],
                             weights.m_QuaternionValues[r], weight);
    if (s != -1 && inputMask.m_ScaleValues[s])
        AccumulateLinear(input.m_ScaleValues[s], sum.m_ScaleValues[s], sumMask.m_ScaleValues[s],
                         weights.m_ScaleValues[s], weight);
}

// Follows the whole-array form, including the normalization of a rotation that needs no default.
// Here too, one call per pass is the limit.
void ValueArrayTransformCompleteWithDefaults(const ValueTransformIndices& indices, const ValueArray* defaults,
                                             const ValueArrayMask& sumMask, const ValueArrayWeight& weights,
                                             ValueArray& sum)
{
    const int32_t p = indices.position, r = indices.rotation, s = indices.scale;
    if (p != -1 && sumMask.m_PositionValues[p])
        CompleteLinear(defaults != nullptr ? defaults->m_PositionValues.Get() : nullptr, p, weights.m_PositionValues[p],
                       sum.m_PositionValues[p]);
    if (r != -1 && sumMask.m_QuaternionValues[r])
        CompleteQuaternion(defaults != nullptr ? defaults->m_QuaternionValues.Get() : nullptr, r,
                           weights.m_QuaternionValues[r], sum.m_QuaternionValues[r]);
    if (s != -1 && sumMask.m_ScaleValues[s])
        CompleteLinear(defaults != nullptr ? defaults->m_ScaleValues.Get() : nullptr, s, weights.m_ScaleValues[s],
                       sum.m_ScaleValues[s]);
}

void ValueArrayTransformLayerBlend(const ValueTransformIndices& indices, const ValueArray& base,
                                   const ValueArray& layer, const ValueArrayMask& layerMask, bool additive,
                                   ValueArray& output, ValueArrayMask& outputMask, float weight)
{
    // The same bindings as in LayerBlend, so a transform blended alone matches the result of a
    // whole-array blend.
    const auto linear = [&](const float4& source, const float4& value)
    { return BlendLinear(source, value, additive, weight); };
    const auto rotation = [&](const float4& source, const float4& value)
    { return BlendQuaternion(source, value, additive, weight); };
    if (indices.position != -1)
        LayerBlendAt(base.m_PositionValues.Get(), layer.m_PositionValues.Get(), layerMask.m_PositionValues.Get(),
                     output.m_PositionValues.Get(), outputMask.m_PositionValues.Get(), indices.position, linear);
    if (indices.rotation != -1)
        LayerBlendAt(base.m_QuaternionValues.Get(), layer.m_QuaternionValues.Get(), layerMask.m_QuaternionValues.Get(),
                     output.m_QuaternionValues.Get(), outputMask.m_QuaternionValues.Get(), indices.rotation, rotation);
    if (indices.scale != -1)
        LayerBlendAt(base.m_ScaleValues.Get(), layer.m_ScaleValues.Get(), layerMask.m_ScaleValues.Get(),
                     output.m_ScaleValues.Get(), outputMask.m_ScaleValues.Get(), indices.scale, linear);
}

// Output, values and reference are addressed by the same slots, and parts whose mask flag is clear
// are left as they are.
void ValueArrayTransformAddWeightedDelta(const ValueTransformIndices& indices, const ValueArray& values,
                                         const ValueArray& reference, const ValueArrayMask& mask, ValueArray& output,
                                         float weight)
{
    const int32_t p = indices.position, r = indices.rotation, s = indices.scale;
    if (p != -1 && mask.m_PositionValues[p])
        output.m_PositionValues[p] =
            output.m_PositionValues[p] + weight * (values.m_PositionValues[p] - reference.m_PositionValues[p]);
    if (r != -1 && mask.m_QuaternionValues[r])
        output.m_QuaternionValues[r] = AddWeightedRotationDelta(
            output.m_QuaternionValues[r], values.m_QuaternionValues[r], reference.m_QuaternionValues[r], weight);
    if (s != -1 && mask.m_ScaleValues[s])
        output.m_ScaleValues[s] =
            output.m_ScaleValues[s] + weight * (values.m_ScaleValues[s] - reference.m_ScaleValues[s]);
}

// Makes a transform's values relative to a single given transform instead of a reference array. No
// mask is consulted, so each part with an index other than -1 is changed.
void ValueArrayTransformSubtract(const ValueTransformIndices& indices, const xform& transform, ValueArray& values)
{
    if (indices.position != -1)
        values.m_PositionValues[indices.position] = values.m_PositionValues[indices.position] - transform.t;
    if (indices.rotation != -1)
        values.m_QuaternionValues[indices.rotation] =
            QuaternionDelta(transform.q, values.m_QuaternionValues[indices.rotation]);
    if (indices.scale != -1)
        values.m_ScaleValues[indices.scale] = values.m_ScaleValues[indices.scale] - transform.s;
}
} // namespace kinetra
