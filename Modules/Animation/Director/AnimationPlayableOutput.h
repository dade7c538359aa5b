#pragma once
// The output that connects a subtree of a playable graph to one animator, its target. The graph does
// not evaluate animation: the output registers two batch steps (the animator's first and second
// batch update), and the animator evaluates the subtree of every output bound to it from the output's
// animation root (its source, or the first animation playable behind script playables). It stays in
// its target's list of bound outputs while it has that target, whatever its source. Main thread.
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableOutput.h"

class AnimationPlayable;
class IPlayableAnimator;

class AnimationPlayableOutput final : public PlayableOutput
{
public:
    explicit AnimationPlayableOutput(PlayableGraph& graph);
    ~AnimationPlayableOutput() override;

    // A new output of the graph (the graph owns it); the name is not stored.
    static AnimationPlayableOutput* Create(PlayableGraph& graph);

    IPlayableAnimator* GetTarget() const { return m_Target; }
    // The old target lets go of the output, the new one takes it in.
    void SetTarget(IPlayableAnimator* animator);
    AnimationPlayable* GetAnimationRoot() const { return m_AnimationRoot; }
    // Resolves the animation root; a target takes the output in.
    void Refresh();

    bool SetSourcePlayable(Playable* playable) override;
    void SetSourceOutputPort(int32_t port) override;
    void OnSourceChanged() override;
    // The graph destroys the output: the target lets go of it.
    void OnDestroy() override;
    void AddStageCallbacks(dynamic_array<PlayableStageCallbackRequest>& requests) override;
    // The target is going away.
    void OnTargetDestroyed(IPlayableAnimator& animator);

    // The two batch steps every animation output registers; the animation share's batch update
    // fills them in (until then they do nothing).
    using BatchStep = PlayableOutputStageCallback;
    static void SetBatchSteps(BatchStep first, BatchStep second);
    static BatchStep GetFirstBatchStep();
    static BatchStep GetSecondBatchStep();

private:
    void ResolveAnimationRoot();

    IPlayableAnimator* m_Target = nullptr;
    AnimationPlayable* m_AnimationRoot = nullptr;
};
