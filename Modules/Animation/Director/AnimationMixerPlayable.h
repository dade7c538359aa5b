#pragma once
// Blends any number of animation inputs by their input weights: every pass evaluates each weighted,
// undelayed input into a scratch result and accumulates it value by value into its own output. One
// fully weighted input is forwarded without blending; what the weights leave below 1 is completed
// with the defaults (none for an additive pass). The contribution lists are reserved as inputs are
// connected, so a pass allocates nothing. Passes run in the animator's evaluation, one thread at a
// time; the records are made and freed on the main thread when the animator rebinds.
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    explicit AnimationMixerPlayable(PlayableGraph& graph);
    ~AnimationMixerPlayable() override;

    // A new mixer of the graph (the graph owns it).
    static AnimationMixerPlayable* Create(PlayableGraph& graph);

    void SetInputCount(int32_t count) override;
    bool ConnectInput(Playable* source, int32_t index, int32_t sourcePort) override;
    bool MayMoveRoot() const override { return false; }
    void ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                           AnimationPassOutput& output) override;
    void ProcessAnimation(const AnimationBindingContext& context, const AnimationPassInput& input,
                          AnimationPassOutput& output) override;
    void AllocateBindings(const AnimationBindingContext& context) override;
    void DeallocateBindings() override;

    // The contributions of the last pass (inputs and their weights, in input order).
    const dynamic_array<AnimationPlayable*>& GetActiveInputs() const { return m_ActiveInputs; }
    size_t GetContributionCapacity() const { return m_ActiveInputs.capacity(); }

private:
    enum class Pass
    {
        kRootMotion,
        kAnimation,
    };
    void Blend(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
               AnimationPassOutput& output);
    void ReserveContributions();
    void ProcessEmpty(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
                      AnimationPassOutput& output);
    void BeginBlend(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
                    AnimationPassOutput& output);
    void AccumulateInput(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
                         const AnimationPassOutput& scratch, AnimationPassOutput& output, float weight);
    void EndBlend(Pass pass, const AnimationBindingContext& context, const AnimationPassInput& input,
                  AnimationPassOutput& output, float weightSum);

    kinetra::ValueArrayWeight* m_Weights = nullptr;
    kinetra::ValueArrayMask* m_RootMotionMask = nullptr;
    kinetra::AnimationPassResult* m_InputState = nullptr;
    dynamic_array<float> m_ActiveWeights; // both in m_ContributionBlock once inputs are connected
    dynamic_array<AnimationPlayable*> m_ActiveInputs;
    void* m_ContributionBlock = nullptr; // a paged block (kMemDirector)
};
