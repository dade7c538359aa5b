#pragma once
// Lays its inputs over one another as layers: input 0 is the base, each further input is blended
// over what the inputs before it produced, overriding or adding, restricted to the body parts of its
// human body mask and the transforms of its skeleton mask. A layer's weight gates its animation
// events; the blend itself uses the input weight (setting the input weight sets both). One
// non-additive layer evaluates straight into the output. The layer records follow the input count;
// every array a pass uses is made when the animator binds. Main thread, except the passes, which run
// in the animator's evaluation.
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AvatarMask;

struct AnimationLayerRecord
{
    kinetra::SkeletonMask* skeletonMask = nullptr; // owned; null for none
    kinetra::HumanPoseMask bodyMask{~0u, ~0u, ~0u};
    float weight = 0.0f;
    bool additive = false;
};

// What a controller sets for one layer at every update.
struct AnimationLayerSettings
{
    float inputWeight = 0.0f;
    float layerWeight = 0.0f;
    bool additive = false;
};

class AnimationLayerMixerPlayable final : public AnimationPlayable
{
public:
    explicit AnimationLayerMixerPlayable(PlayableGraph& graph);
    ~AnimationLayerMixerPlayable() override;

    // A new layer mixer of the graph (the graph owns it).
    static AnimationLayerMixerPlayable* Create(PlayableGraph& graph);

    void SetInputCount(int32_t count) override;
    void SetInputWeight(int32_t index, float weight) override;
    bool ConnectInput(Playable* source, int32_t index, int32_t sourcePort) override;
    void DestroyCleanup() override;
    bool MayMoveRoot() const override { return false; }
    void ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                           AnimationPassOutput& output) override;
    void ProcessAnimation(const AnimationBindingContext& context, const AnimationPassInput& input,
                          AnimationPassOutput& output) override;
    void CollectAnimationEvents(dynamic_array<AnimationClipEventInfo>& events, float weight) override;
    void AllocateBindings(const AnimationBindingContext& context) override;
    void DeallocateBindings() override;

    // One record per input; a change of the count asks for a rebind.
    void EnsureLayers();
    // Index checks: an index not below the layer count does nothing (or reads 0).
    void SetLayerWeight(int32_t index, float weight);
    float GetLayerWeight(int32_t index) const;
    void SetLayerAdditive(int32_t index, bool additive);
    // The input weight, then the layer weight and additive flag; nothing is written when the layer holds
    // all three already, as it does at most updates.
    void SetLayerSettings(int32_t index, const AnimationLayerSettings& settings);
    // The body mask and a copy of the skeleton mask (null: none).
    void SetLayerMask(int32_t index, const kinetra::HumanPoseMask& bodyMask, const kinetra::SkeletonMask* skeletonMask);
    // Both masks built from the asset's body parts and transform elements.
    void SetLayerMaskFromAvatarMask(int32_t index, const AvatarMask& mask);
    const AnimationLayerRecord* GetLayer(int32_t index) const;
    // Layer i's result of the last pass; null while not bound.
    kinetra::AnimationPassResult* GetLayerResult(int32_t index) const;
    // The values layer i may write (null before a binding); whether it may give root motion.
    const kinetra::ValueArrayMask* GetLayerValueMask(int32_t index) const;
    bool GetLayerRootMotion(int32_t index) const;

private:
    enum class Pass
    {
        kRootMotion,
        kAnimation,
    };
    void Evaluate(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
                  AnimationPassOutput& output);
    void FinishSingleLayer(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
                           AnimationPassOutput& output);
    void PrepareBlend(Pass pass, const AnimationBindingContext& context, AnimationPassOutput& output);
    void BlendLayer(Pass pass, size_t layer, const AnimationBindingContext& context, const AnimationPassInput& input,
                    AnimationPassOutput& output, float weight);
    void FreeSkeletonMask(AnimationLayerRecord& layer);
    void DestroyLayerResults();
    bool IsLayer(int32_t index) const { return index >= 0 && static_cast<size_t>(index) < m_Layers.size(); }
    // The three lists of a binding in one paged block beside the playables: lists of their own, made
    // when an animator binds again after others freed theirs all over the heap, land in those holes,
    // and every pass reads them. The lists must be empty.
    void PlaceLayerLists(size_t count);

    dynamic_array<kinetra::AnimationPassResult*> m_LayerResults;
    dynamic_array<kinetra::ValueArrayMask*> m_LayerValueMasks;
    dynamic_array<bool> m_LayerRootMotion;
    // The first layer's value mask passes every value (the layer has no skeleton mask): a single
    // layer's pass need not apply it. Set with the masks when bindings are made.
    bool m_FirstLayerMaskFull = false;
    kinetra::ValueArray* m_BaseValues = nullptr;
    dynamic_array<AnimationLayerRecord> m_Layers;
    void* m_LayerRecordBlock = nullptr; // paged blocks (kMemDirector) holding m_Layers and the three lists
    void* m_LayerListBlock = nullptr;
    size_t m_LayerListCapacity = 0;
};
