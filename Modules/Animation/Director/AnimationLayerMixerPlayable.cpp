/*
 * Evaluates stacked animation inputs in two passes, root motion and animation, through one
 * routine, Evaluate. AllocateBindings makes a result, a value mask and a root motion flag for each
 * layer, plus one shared array of base values; Evaluate then runs each child into its own layer
 * result and BlendLayer lays that over the output. The layer records outlive a binding, while
 * results and masks are remade with it, which is why a new skeleton mask or a changed input count
 * asks for a rebind. Before a binding, only the path for a single override layer can write values.
 */
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"

#include "Modules/Animation/Assets/AvatarMask.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <algorithm>
#include <new>

using namespace kinetra;

namespace AnimationLayerMixerPlayableDetail
{
// Defaults handed in with the pass win over those of the binding. Both may be null, so BlendLayer
// tests the result before it blends values.
const ValueArray* LayerDefaults(const AnimationBindingContext& context, const AnimationPassInput& input)
{
    return input.defaultValues != nullptr ? input.defaultValues : context.defaultValues;
}

// Returns the flag array for one value type and sets count to its length, so the caller can check
// an index before writing. A type outside the five gives null and a count of 0.
bool* MaskGroup(ValueArrayMask& mask, ValueType type, uint32_t& count)
{
    switch (type)
    {
    case ValueType::kFloat: count = mask.m_FloatCount; return mask.m_FloatValues.Get();
    case ValueType::kInt: count = mask.m_IntCount; return mask.m_IntValues.Get();
    case ValueType::kPosition: count = mask.m_PositionCount; return mask.m_PositionValues.Get();
    case ValueType::kQuaternion: count = mask.m_QuaternionCount; return mask.m_QuaternionValues.Get();
    case ValueType::kScale: count = mask.m_ScaleCount; return mask.m_ScaleValues.Get();
    default: count = 0; return nullptr;
    }
}

// A transform value passes a skeleton mask when some element of positive weight names it (or it is the
// root's, of ID 0); floats always pass.
void ApplySkeletonMask(const ValueArrayConstant& constant, const SkeletonMask& skeleton, ValueArrayMask& mask)
{
    // Expects a mask whose flags are already true, as AllocateBindings prepares it: values skipped
    // here, such as floats or those whose index lies beyond their group, keep the flag they came
    // with.
    for (uint32_t v = 0; v < constant.m_Count; ++v)
    {
        const ValueConstant& value = constant.m_ValueArray[v];
        const ValueType type = static_cast<ValueType>(value.m_Type);
        if (type == ValueType::kFloat)
            continue;
        uint32_t count = 0;
        bool* group = MaskGroup(mask, type, count);
        if (group == nullptr || value.m_Index >= count)
            continue;
        bool pass = false;
        for (uint32_t e = 0; e < skeleton.m_Count && !pass; ++e)
        {
            const SkeletonMaskElement& element = skeleton.m_Data[e];
            // With elements (hash 7, weight 0) and (hash 9, weight 1), a value of ID 7 is blocked
            // and one of ID 9 passes. ID 0 passes too, thanks to the second element; if all
            // weights were 0, even ID 0 would be blocked.
            pass = element.m_Weight > 0.0f && (value.m_ID == 0 || element.m_PathHash == value.m_ID);
        }
        group[value.m_Index] = pass;
    }
}

// Looks up the ID of the avatar's root motion bone and searches the mask for an element with that
// hash and a positive weight. Without an avatar, with a human one, or with a bone index that is -1
// or out of range, the answer is false. AllocateBindings asks this only for masked layers above
// the first.
bool SkeletonMaskAllowsRootMotion(const AnimationBindingContext& context, const SkeletonMask& skeleton)
{
    const AvatarConstant* avatar = context.avatar;
    if (avatar == nullptr || IsHumanConstant(avatar) || avatar->m_RootMotionBoneIndex == -1)
        return false;
    const Skeleton* bones = avatar->m_AvatarSkeleton.Get();
    const int32_t bone = avatar->m_RootMotionBoneIndex;
    if (bones == nullptr || bone < 0 || static_cast<uint32_t>(bone) >= bones->m_Count)
        return false;
    const uint32_t id = bones->m_ID[bone];
    for (uint32_t e = 0; e < skeleton.m_Count; ++e)
        if (skeleton.m_Data[e].m_PathHash == id && skeleton.m_Data[e].m_Weight > 0.0f)
            return true;
    return false;
}
} // namespace AnimationLayerMixerPlayableDetail

using namespace AnimationLayerMixerPlayableDetail;

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable(PlayableGraph& graph)
    : AnimationPlayable(graph), m_LayerResults(kMemAnimation), m_LayerValueMasks(kMemAnimation),
      m_LayerRootMotion(kMemAnimation), m_Layers(kMemAnimation)
{
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    // Returns at once when nothing is bound, so the layer results are destroyed again separately
    // below; a second call on an emptied list does nothing.
    DeallocateBindings();
    DestroyLayerResults();
    for (AnimationLayerRecord& layer : m_Layers)
        FreeSkeletonMask(layer);
    // The lists may be wrapped around the paged blocks, so they let go of their storage before the
    // blocks are given back.
    m_Layers.clear_dealloc();
    PagedBlocks::Deallocate(m_LayerRecordBlock, kMemDirector);
    PagedBlocks::Deallocate(m_LayerListBlock, kMemDirector);
}

AnimationLayerMixerPlayable* AnimationLayerMixerPlayable::Create(PlayableGraph& graph)
{
    AnimationLayerMixerPlayable* playable = NewPagedObject<AnimationLayerMixerPlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    return playable;
}

// Brings the records into step with the input count, and returns early when they already match, so
// the setters can call it freely. A new record starts with weight 0, a full body mask, no skeleton
// mask and override blending.
void AnimationLayerMixerPlayable::EnsureLayers()
{
    const size_t count = static_cast<size_t>(GetInputCount());
    if (m_Layers.size() == count)
        return;
    // The records hold raw owning pointers, so the masks of layers about to be cut off must be
    // freed before the list shrinks.
    for (size_t i = count; i < m_Layers.size(); ++i)
        FreeSkeletonMask(m_Layers[i]);
    if (count > m_Layers.capacity())
        if (void* block = PagedBlocks::Allocate(count * sizeof(AnimationLayerRecord), alignof(AnimationLayerRecord),
                                                kMemDirector))
        {
            // In a paged block beside the playables, as the layers' lists (PlaceLayerLists).
            AnimationLayerRecord* records = static_cast<AnimationLayerRecord*>(block);
            const size_t kept = m_Layers.size();
            // The order matters: the old records may live in the previous block, so they are
            // copied first, the list is wrapped around the new block next, and only then is the
            // old block released. Ownership of the skeleton masks moves with the copied pointers.
            // If no block could be had, the resize below grows the list in its own memory.
            std::copy(m_Layers.begin(), m_Layers.end(), records);
            m_Layers.wrap_external(records, records + count);
            m_Layers.resize_uninitialized(kept);
            PagedBlocks::Deallocate(m_LayerRecordBlock, kMemDirector);
            m_LayerRecordBlock = block;
        }
    m_Layers.resize_initialized(count, AnimationLayerRecord());
    RequestRebind();
}

// Lays out result pointers, then mask pointers, then the flags, largest alignment first so that no
// padding is needed. With 8-byte pointers and a capacity of 4 the block takes 68 bytes: results at
// 0, masks at 32, flags at 64.
void AnimationLayerMixerPlayable::PlaceLayerLists(size_t count)
{
    if (count > m_LayerListCapacity)
    {
        void* block = PagedBlocks::Allocate(count * (2 * sizeof(void*) + sizeof(bool)), alignof(void*), kMemDirector);
        // The lists stay unwrapped and grow in their own memory when AllocateBindings fills them.
        if (block == nullptr)
            return;
        PagedBlocks::Deallocate(m_LayerListBlock, kMemDirector);
        m_LayerListBlock = block;
        m_LayerListCapacity = count;
    }
    // The offsets come from the block's capacity, not from count. A block made for 4 layers and
    // reused for 3 keeps its masks at the fourth pointer's end, and all three lists can still grow
    // to 4.
    const size_t capacity = m_LayerListCapacity;
    AnimationPassResult** results = static_cast<AnimationPassResult**>(m_LayerListBlock);
    ValueArrayMask** masks = reinterpret_cast<ValueArrayMask**>(results + capacity);
    bool* rootMotion = reinterpret_cast<bool*>(masks + capacity);
    m_LayerResults.wrap_external(results, results + capacity);
    // Wrapping makes the list span the whole capacity, whose contents are not yet valid pointers;
    // clearing leaves it empty with the storage kept.
    m_LayerResults.clear();
    m_LayerValueMasks.wrap_external(masks, masks + capacity);
    m_LayerValueMasks.clear();
    m_LayerRootMotion.wrap_external(rootMotion, rootMotion + capacity);
    m_LayerRootMotion.clear();
}

void AnimationLayerMixerPlayable::SetInputCount(int32_t count)
{
    AnimationPlayable::SetInputCount(count);
    EnsureLayers();
}

void AnimationLayerMixerPlayable::SetInputWeight(int32_t index, float weight)
{
    EnsureLayers();
    AnimationPlayable::SetInputWeight(index, weight);
    // Checked again so that a count changed by the base call is followed before the index is
    // tested against the records.
    EnsureLayers();
    if (IsLayer(index))
        m_Layers[static_cast<size_t>(index)].weight = weight;
}

bool AnimationLayerMixerPlayable::ConnectInput(Playable* source, int32_t index, int32_t sourcePort)
{
    const bool connected = AnimationPlayable::ConnectInput(source, index, sourcePort);
    if (connected)
        EnsureLayers();
    return connected;
}

// Frees what the layers own ahead of the base cleanup. The records themselves stay, with their
// mask pointers set to null, so the destructor can walk them again without a double free.
void AnimationLayerMixerPlayable::DestroyCleanup()
{
    for (AnimationLayerRecord& layer : m_Layers)
        FreeSkeletonMask(layer);
    DeallocateBindings();
    DestroyLayerResults();
    AnimationPlayable::DestroyCleanup();
}

// Changes the record only. The input weight, which the blend reads, stays as it was, so this alone
// decides whether the layer's events are collected.
void AnimationLayerMixerPlayable::SetLayerWeight(int32_t index, float weight)
{
    EnsureLayers();
    if (IsLayer(index))
        m_Layers[static_cast<size_t>(index)].weight = weight;
}

float AnimationLayerMixerPlayable::GetLayerWeight(int32_t index) const
{
    return IsLayer(index) ? m_Layers[static_cast<size_t>(index)].weight : 0.0f;
}

void AnimationLayerMixerPlayable::SetLayerAdditive(int32_t index, bool additive)
{
    EnsureLayers();
    if (IsLayer(index))
        m_Layers[static_cast<size_t>(index)].additive = additive;
}

void AnimationLayerMixerPlayable::SetLayerSettings(int32_t index, const AnimationLayerSettings& settings)
{
    EnsureLayers();
    if (IsLayer(index) && GetInputWeight(index) == settings.inputWeight &&
        m_Layers[static_cast<size_t>(index)].weight == settings.layerWeight &&
        m_Layers[static_cast<size_t>(index)].additive == settings.additive)
        return;
    // The input weight has to go first, because SetInputWeight also overwrites the layer weight.
    // For an input weight of 0.5 and a layer weight of 1 the record holds 0.5 after this call and
    // 1 after the next; in the other order it would end at 0.5.
    SetInputWeight(index, settings.inputWeight);
    SetLayerWeight(index, settings.layerWeight);
    SetLayerAdditive(index, settings.additive);
}

void AnimationLayerMixerPlayable::SetLayerMask(int32_t index, const HumanPoseMask& bodyMask,
                                               const SkeletonMask* skeletonMask)
{
    EnsureLayers();
    if (!IsLayer(index))
        return;
    AnimationLayerRecord& layer = m_Layers[static_cast<size_t>(index)];
    layer.bodyMask = bodyMask;
    // The old mask is freed before the new one is copied, so skeletonMask must not point at the
    // mask this layer already holds.
    FreeSkeletonMask(layer);
    if (skeletonMask != nullptr)
    {
        // One block: the record, then its elements.
        const size_t bytes = sizeof(SkeletonMask) + sizeof(SkeletonMaskElement) * skeletonMask->m_Count;
        void* block = QUARN_MALLOC_ALIGNED(kMemAnimation, bytes, alignof(SkeletonMask));
        SkeletonMask* copy = new (block) SkeletonMask();
        // The elements start right behind the record in the same block, which lets
        // FreeSkeletonMask release both with one free.
        SkeletonMaskElement* elements = reinterpret_cast<SkeletonMaskElement*>(copy + 1);
        for (uint32_t e = 0; e < skeletonMask->m_Count; ++e)
            elements[e] = skeletonMask->m_Data[e];
        copy->m_Count = skeletonMask->m_Count;
        copy->m_Data.Set(skeletonMask->m_Count != 0 ? elements : nullptr);
        layer.skeletonMask = copy;
    }
    // The skeleton mask takes effect through the value masks, which are built only in
    // AllocateBindings. The body mask needs no rebind, since each pass reads it from the record.
    RequestRebind();
}

void AnimationLayerMixerPlayable::SetLayerMaskFromAvatarMask(int32_t index, const AvatarMask& mask)
{
    memory::HeapAllocator scratch(kMemTempAlloc);
    SkeletonMask* skeletonMask = mask.CreateSkeletonMask(scratch);
    // SetLayerMask takes its own copy of the skeleton mask, so the temporary one can be released
    // straight after, through the allocator that made it.
    SetLayerMask(index, mask.GetHumanPoseMask(), skeletonMask);
    if (skeletonMask != nullptr)
        ReleaseSkeletonMask(skeletonMask, scratch);
}

const AnimationLayerRecord* AnimationLayerMixerPlayable::GetLayer(int32_t index) const
{
    return IsLayer(index) ? &m_Layers[static_cast<size_t>(index)] : nullptr;
}

AnimationPassResult* AnimationLayerMixerPlayable::GetLayerResult(int32_t index) const
{
    // Tested against the result list rather than the records: before a binding the records may
    // exist while this list is empty.
    return index >= 0 && static_cast<size_t>(index) < m_LayerResults.size() ? m_LayerResults[static_cast<size_t>(index)]
                                                                             : nullptr;
}

const ValueArrayMask* AnimationLayerMixerPlayable::GetLayerValueMask(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_LayerValueMasks.size()
               ? m_LayerValueMasks[static_cast<size_t>(index)]
               : nullptr;
}

bool AnimationLayerMixerPlayable::GetLayerRootMotion(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_LayerRootMotion.size() &&
           m_LayerRootMotion[static_cast<size_t>(index)];
}

void AnimationLayerMixerPlayable::FreeSkeletonMask(AnimationLayerRecord& layer)
{
    if (layer.skeletonMask != nullptr)
    {
        layer.skeletonMask->~SkeletonMask();
        QUARN_FREE(kMemAnimation, layer.skeletonMask);
    }
    layer.skeletonMask = nullptr;
}

// The results go back to m_Allocator, which also created them. The list then drops its storage,
// but a paged block it was wrapped around stays held for the next binding.
void AnimationLayerMixerPlayable::DestroyLayerResults()
{
    for (AnimationPassResult*& result : m_LayerResults)
        DestroyAnimationPassResult(result, m_Allocator);
    m_LayerResults.clear_dealloc();
}

// Builds the per-layer state the passes use. The records are brought up to date first, because
// their skeleton masks are read here to make the value masks. A second call while bound does
// nothing.
void AnimationLayerMixerPlayable::AllocateBindings(const AnimationBindingContext& context)
{
    if (GetBindingsAllocated())
        return;
    EnsureLayers();
    const size_t count = static_cast<size_t>(GetInputCount());
    // With no value layout there is nothing to make arrays from. m_BaseValues stays null, so
    // Evaluate treats the mixer as not bound even after the base call.
    if (context.valueConstant == nullptr)
    {
        AnimationPlayable::AllocateBindings(context);
        return;
    }
    if (m_LayerResults.size() != count)
    {
        DestroyLayerResults();
        // The three lists share one block and must be placed together, so this happens only while
        // the other two are empty as well.
        if (m_LayerValueMasks.empty() && m_LayerRootMotion.empty())
            PlaceLayerLists(count);
        for (size_t i = 0; i < count; ++i)
            m_LayerResults.push_back(
                CreateAnimationPassResult(context.valueConstant, context.human, context.singleHumanPose, m_Allocator));
    }
    m_BaseValues = CreateValueArray(context.valueConstant, m_Allocator);
    m_LayerValueMasks.resize_initialized(count, nullptr);
    m_LayerRootMotion.resize_initialized(count, true);
    for (size_t i = 0; i < count; ++i)
    {
        if (context.defaultValues != nullptr)
            ValueArrayCopy(*context.defaultValues, *m_LayerResults[i]->m_Values);
        ValueArrayMask* mask = CreateValueArrayMask(context.valueConstant, m_Allocator);
        // Starts with every value allowed; the skeleton mask then takes away what it does not
        // name.
        SetValueArrayMask(*mask, true);
        m_LayerValueMasks[i] = mask;
        const SkeletonMask* skeleton = m_Layers[i].skeletonMask;
        // A mask with no elements counts as no mask. Applied as it is, it would match nothing and
        // block the values of the layer other than floats.
        const bool masked = skeleton != nullptr && skeleton->m_Count > 0;
        if (masked)
            ApplySkeletonMask(*context.valueConstant, *skeleton, *mask);
        // The base layer may give root motion whatever its mask says, and so may an unmasked
        // layer; a masked layer above it must name the root motion bone.
        m_LayerRootMotion[i] = i == 0 || !masked || SkeletonMaskAllowsRootMotion(context, *skeleton);
        if (i == 0)
            m_FirstLayerMaskFull = !masked;
    }
    AnimationPlayable::AllocateBindings(context);
}

// Undoes AllocateBindings, and does nothing when not bound. The masks are destroyed before their
// list is dropped, as it holds the only pointers to them. The list block and its capacity are
// kept, so binding again with as many layers or fewer allocates no new block.
void AnimationLayerMixerPlayable::DeallocateBindings()
{
    if (!GetBindingsAllocated())
        return;
    for (ValueArrayMask*& mask : m_LayerValueMasks)
        if (mask != nullptr)
            DestroyValueArrayMask(mask, m_Allocator);
    m_LayerValueMasks.clear_dealloc();
    m_LayerRootMotion.clear_dealloc();
    m_FirstLayerMaskFull = false;
    if (m_BaseValues != nullptr)
        DestroyValueArray(m_BaseValues, m_Allocator);
    m_BaseValues = nullptr;
    DestroyLayerResults();
    AnimationPlayable::DeallocateBindings();
}

void AnimationLayerMixerPlayable::ProcessRootMotion(const AnimationBindingContext& context,
                                                    const AnimationPassInput& input, AnimationPassOutput& output)
{
    Evaluate(Pass::kRootMotion, context, input, output);
}

void AnimationLayerMixerPlayable::ProcessAnimation(const AnimationBindingContext& context,
                                                   const AnimationPassInput& input, AnimationPassOutput& output)
{
    Evaluate(Pass::kAnimation, context, input, output);
}

void AnimationLayerMixerPlayable::CollectAnimationEvents(dynamic_array<AnimationClipEventInfo>& events, float weight)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* child = GetAnimationInput(i);
        // The layer weight only opens or closes the gate; the events are scaled by the input
        // weight. With an input weight of 0.8 and an incoming weight of 0.5 the child gets 0.4,
        // whether the layer weight is 0.1 or 1.
        if (child != nullptr && GetLayerWeight(i) > 0.0f)
            child->CollectAnimationEvents(events, GetInputWeight(i) * weight);
    }
}

// Takes one of two routes. A lone override layer runs its child on the output itself, and
// FinishSingleLayer then stores a copy as layer 0's result. Otherwise the output is cleared and
// the layers are run and blended from the lowest index up, so a later input lies over an earlier
// one.
void AnimationLayerMixerPlayable::Evaluate(Pass pass, const AnimationBindingContext& context,
                                           const AnimationPassInput& input, AnimationPassOutput& output)
{
    if (output.result == nullptr || output.result->m_Values == nullptr || output.result->m_Mask == nullptr)
        return;
    // Before a binding there are no layer results to blend through.
    const bool bound = GetBindingsAllocated() && m_LayerResults.size() == m_Layers.size() && m_BaseValues != nullptr;
    auto run = [pass, &context](AnimationPlayable& child, const AnimationPassInput& layerInput,
                                AnimationPassOutput& into) {
        if (pass == Pass::kRootMotion)
            child.ProcessRootMotion(context, layerInput, into);
        else
            child.ProcessAnimation(context, layerInput, into);
    };
    if (GetInputCount() == 1 && !m_Layers.empty() && !m_Layers[0].additive)
    {
        AnimationPlayable* child = GetAnimationInput(0);
        if (child == nullptr)
            return;
        // A copy, since additive, body mask and current values differ for each layer while the
        // caller's input must stay unchanged.
        AnimationPassInput layerInput = input;
        layerInput.additive = false;
        layerInput.bodyMask = &m_Layers[0].bodyMask;
        if (bound)
            layerInput.currentValues = m_LayerResults[0]->m_Values;
        run(*child, layerInput, output);
        if (bound)
            FinishSingleLayer(pass, context, input, output);
        return;
    }
    // Runs before the test for inputs and a binding, so that an output nobody blends into still
    // leaves with its value mask cleared.
    PrepareBlend(pass, context, output);
    if (GetInputCount() == 0 || !bound)
        return;
    AnimationPassResult& result = *output.result;
    // Gives the base values a full set to start from, so a value that no lower layer has written
    // can still be read by a child.
    ValueArrayCopy(*result.m_Values, *m_BaseValues);
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float weight = GetInputWeight(i);
        AnimationPlayable* child = GetAnimationInput(i);
        // Written as a negation so that a NaN weight is skipped too. A child still waiting out its
        // delay adds nothing.
        if (!(weight > 0.0f) || child == nullptr || child->GetDelay() > 0.0)
            continue;
        AnimationLayerRecord& layer = m_Layers[static_cast<size_t>(i)];
        AnimationPassInput layerInput = input;
        layerInput.additive = layer.additive;
        layerInput.bodyMask = &layer.bodyMask;
        layerInput.currentValues = m_BaseValues;
        // Brings the base values up to what the layers below produced, taking only values flagged
        // in the result's mask. For the first layer run the mask is all false and nothing is
        // copied. It must come before the child runs, since the child reads these as its current
        // values.
        ValueArrayMaskedCopy(*result.m_Values, *m_BaseValues, *result.m_Mask);
        AnimationPassOutput layerOutput;
        layerOutput.result = m_LayerResults[static_cast<size_t>(i)];
        run(*child, layerInput, layerOutput);
        BlendLayer(pass, static_cast<size_t>(i), context, layerInput, output, weight);
    }
}

// Works on output the child has already written: narrows its mask to what layer 0 may write, then
// copies from the output into layer 0's result. GetLayerResult and the child's next current values
// therefore see the same data as they would on the blending path.
void AnimationLayerMixerPlayable::FinishSingleLayer(Pass pass, const AnimationBindingContext& context,
                                                    const AnimationPassInput& input, AnimationPassOutput& output)
{
    AnimationPassResult& result = *output.result;
    AnimationPassResult& layer = *m_LayerResults[0];
    // Null stands for no restriction, which spares an unmasked layer the And over the whole mask.
    const ValueArrayMask* valueMask =
        m_LayerValueMasks.empty() || m_FirstLayerMaskFull ? nullptr : m_LayerValueMasks[0];
    if (pass == Pass::kRootMotion)
    {
        if (input.rootMotionWanted && result.m_Motion != nullptr && layer.m_Motion != nullptr)
            CopyAnimationPassMotion(result, layer, context.human, m_Layers[0].bodyMask);
        // This pass deals only with the root transform and the generic floats; when neither is
        // called for, the masks are left alone.
        if (!context.hasRootBindings && !input.genericValuesWanted)
            return;
        if (valueMask != nullptr)
            AndValueArrayMask(*valueMask, *result.m_Mask);
        if (context.hasRootBindings)
        {
            ValueArrayTransformCopy(RootIndices(context), *result.m_Values, *layer.m_Values);
            CopyValueArrayTransformMask(RootIndices(context), *result.m_Mask, *layer.m_Mask);
        }
        if (input.genericValuesWanted)
        {
            FloatValueArrayMaskedCopy(*result.m_Values, *layer.m_Values, *result.m_Mask);
            CopyFloatValueArrayMask(*result.m_Mask, *layer.m_Mask);
        }
        return;
    }
    // Must precede the copy, which takes only the values still flagged.
    if (valueMask != nullptr)
        AndValueArrayMask(*valueMask, *result.m_Mask);
    ValueArrayMaskedCopy(*result.m_Values, *layer.m_Values, *result.m_Mask);
    OrValueArrayMask(*result.m_Mask, *layer.m_Mask);
    if (context.human)
        CopyAnimationPassHumanPoses(result, layer, m_Layers[0].bodyMask);
}

void AnimationLayerMixerPlayable::PrepareBlend(Pass pass, const AnimationBindingContext& context,
                                               AnimationPassOutput& output)
{
    AnimationPassResult& result = *output.result;
    // BlendLayer raises flags as layers contribute, so a flag left from an earlier run would pass
    // for a written value.
    SetValueArrayMask(*result.m_Mask, false);
    if (pass == Pass::kRootMotion)
    {
        if (result.m_Motion != nullptr)
            ResetAnimationPassMotion(result);
        // Cleared so that BlendLayer can tell whether a lower layer has already given root motion.
        // The animation pass does not come here and leaves the motion of the earlier pass in
        // place.
        result.m_RootMotion = false;
        return;
    }
    if (context.human)
    {
        ResetAnimationPassHumanPoses(result);
        result.m_HumanPoseValid = false;
    }
}

// Narrows the layer's mask first and blends second, so values the layer may not write keep what
// the layers below gave them. The root motion pass touches only the root transform, the floats and
// the motion; the animation pass blends the whole value array.
void AnimationLayerMixerPlayable::BlendLayer(Pass pass, size_t index, const AnimationBindingContext& context,
                                             const AnimationPassInput& input, AnimationPassOutput& output, float weight)
{
    AnimationPassResult& result = *output.result;
    AnimationPassResult& layer = *m_LayerResults[index];
    const ValueArrayMask* valueMask = m_LayerValueMasks[index];
    const ValueArray* defaults = LayerDefaults(context, input);
    const bool layerRootMotion = m_LayerRootMotion[index];
    if (pass == Pass::kRootMotion)
    {
        if (context.hasRootBindings || input.genericValuesWanted)
        {
            if (valueMask != nullptr)
                AndValueArrayMask(*valueMask, *layer.m_Mask);
            // The root transform is held back only when motionToValues is set and the layer is
            // barred, either by a human body mask whose lowest bit in word0 is clear or by its
            // root motion flag. A word0 of 0xFFFFFFFE bars a human layer, the default ~0u does
            // not; without motionToValues neither matters.
            const bool blendRoot =
                !(input.motionToValues &&
                  ((context.human && input.bodyMask != nullptr && (input.bodyMask->word0 & 1u) == 0) ||
                   !layerRootMotion));
            if (context.hasRootBindings && blendRoot && defaults != nullptr)
                ValueArrayTransformLayerBlend(RootIndices(context), *defaults, *layer.m_Values, *layer.m_Mask,
                                              input.additive, *result.m_Values, *result.m_Mask, weight);
            if (input.genericValuesWanted && defaults != nullptr)
                FloatValueArrayLayerBlend(*defaults, *layer.m_Values, *layer.m_Mask, input.additive, *result.m_Values,
                                          *result.m_Mask, weight);
        }
        if (layer.m_RootMotion)
        {
            // An override layer's motion replaces the motion below it by its weight.
            if (input.rootMotionWanted && !input.additive && layerRootMotion && layer.m_Motion != nullptr &&
                result.m_Motion != nullptr)
            {
                if (!result.m_RootMotion || weight >= 1.0f)
                    CopyAnimationPassMotion(layer, result, context.human, m_Layers[index].bodyMask);
            }
            result.m_RootMotion = result.m_RootMotion || layer.m_RootMotion;
        }
        return;
    }
    if (valueMask != nullptr)
        AndValueArrayMask(*valueMask, *layer.m_Mask);
    // Without defaults from the pass or the binding the values are not blended, and the result
    // keeps those of the lower layers.
    if (defaults != nullptr)
        ValueArrayLayerBlend(*defaults, *layer.m_Values, *layer.m_Mask, input.additive, *result.m_Values,
                             *result.m_Mask, weight);
    if (context.human)
        result.m_HumanPoseValid = result.m_HumanPoseValid || layer.m_HumanPoseValid;
}
