/*
 * Keeps an animation output, its animation root and its target animator in step. The setters share
 * one order: the output leaves the target's list while the old state still holds, the state
 * changes, then Refresh resolves the root and adds the output again. The graph is given two fixed
 * batch functions, which forward to steps held in file-wide pointers; the first also has the
 * targets rebind their changed subtrees.
 */
#include "Modules/Animation/Director/AnimationPlayableOutput.h"

#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/IPlayableAnimator.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/Director/Core/PlayableGraph.h"

namespace AnimationPlayableOutputCpp
{
// Shared by the animation outputs of all graphs. While a pointer is null, its forwarding function
// skips the call.
AnimationPlayableOutput::BatchStep s_FirstStep = nullptr;
AnimationPlayableOutput::BatchStep s_SecondStep = nullptr;

// The steps the graph calls: stable functions, so the director groups every animation output of a
// stage under one callback.
void FirstBatchStep(PlayableOutput* const* outputs, size_t count)
{
    // Rebinding finishes for the whole batch before the installed step runs, so that step meets no
    // target still waiting for it. An output without a target is passed over here but still handed
    // to the step.
    for (size_t i = 0; i < count; ++i)
        if (IPlayableAnimator* target = static_cast<AnimationPlayableOutput*>(outputs[i])->GetTarget())
            target->RebindChangedSubtrees();
    if (s_FirstStep != nullptr)
        s_FirstStep(outputs, count);
}

void SecondBatchStep(PlayableOutput* const* outputs, size_t count)
{
    if (s_SecondStep != nullptr)
        s_SecondStep(outputs, count);
}
} // namespace AnimationPlayableOutputCpp

AnimationPlayableOutput::AnimationPlayableOutput(PlayableGraph& graph) : PlayableOutput(graph, kPlayableOutputAnimation)
{
}

AnimationPlayableOutput::~AnimationPlayableOutput() = default;

AnimationPlayableOutput* AnimationPlayableOutput::Create(PlayableGraph& graph)
{
    AnimationPlayableOutput* output = NewPagedObject<AnimationPlayableOutput>(kMemDirector, graph);
    graph.AddOutput(output);
    return output;
}

void AnimationPlayableOutput::SetBatchSteps(BatchStep first, BatchStep second)
{
    AnimationPlayableOutputCpp::s_FirstStep = first;
    AnimationPlayableOutputCpp::s_SecondStep = second;
}

AnimationPlayableOutput::BatchStep AnimationPlayableOutput::GetFirstBatchStep()
{
    return &AnimationPlayableOutputCpp::FirstBatchStep;
}

AnimationPlayableOutput::BatchStep AnimationPlayableOutput::GetSecondBatchStep()
{
    return &AnimationPlayableOutputCpp::SecondBatchStep;
}

void AnimationPlayableOutput::ResolveAnimationRoot()
{
    Playable* source = GetValidSource();
    // A negative port counts as port 0. The port matters only for a source of another kind, since
    // an animation playable is its own root.
    const int32_t port = GetSourceOutputPort() < 0 ? 0 : GetSourceOutputPort();
    m_AnimationRoot = source != nullptr && source->GetKind() == kPlayableKindAnimation
                          ? static_cast<AnimationPlayable*>(source)
                          : ResolveAnimationPlayable(source, port);
}

void AnimationPlayableOutput::SetTarget(IPlayableAnimator* animator)
{
    // The old target is told before m_Target changes. Setting the same animator again removes the
    // output and adds it back.
    if (m_Target != nullptr)
        m_Target->RemoveBoundOutput(*this);
    m_Target = animator;
    Refresh();
}

void AnimationPlayableOutput::Refresh()
{
    ResolveAnimationRoot();
    if (m_Target != nullptr)
        m_Target->AddBoundOutput(*this);
}

bool AnimationPlayableOutput::SetSourcePlayable(Playable* playable)
{
    // Refresh puts the output back even when the base class refuses the playable, so a refusal
    // does not unbind it from its target.
    if (m_Target != nullptr)
        m_Target->RemoveBoundOutput(*this);
    const bool accepted = PlayableOutput::SetSourcePlayable(playable);
    Refresh();
    return accepted;
}

void AnimationPlayableOutput::SetSourceOutputPort(int32_t port)
{
    if (m_Target != nullptr)
        m_Target->RemoveBoundOutput(*this);
    PlayableOutput::SetSourceOutputPort(port);
    Refresh();
}

void AnimationPlayableOutput::OnSourceChanged()
{
    // The root is resolved before the target is told, so the target reads the new one. The binding
    // itself stays.
    ResolveAnimationRoot();
    if (m_Target != nullptr)
        m_Target->OnBoundOutputSourceChanged(*this);
}

void AnimationPlayableOutput::OnDestroy()
{
    if (m_Target != nullptr)
        m_Target->RemoveBoundOutput(*this);
    // With the target cleared, a later OnTargetDestroyed from that animator does nothing.
    m_Target = nullptr;
    m_AnimationRoot = nullptr;
}

void AnimationPlayableOutput::AddStageCallbacks(dynamic_array<PlayableStageCallbackRequest>& requests)
{
    // The phases follow the target's update mode at the moment of this call. Without a target the
    // ordinary animation phases are asked for.
    const bool physics = m_Target != nullptr && m_Target->GetUpdateMode() == AnimatorUpdateTiming::kAnimatePhysics;
    requests.push_back(PlayableStageCallbackRequest{
        GetFirstBatchStep(), physics ? DirectorPhase::kFixedUpdate : DirectorPhase::kUpdateAnimationBegin});
    requests.push_back(PlayableStageCallbackRequest{
        GetSecondBatchStep(), physics ? DirectorPhase::kFixedUpdatePostPhysics : DirectorPhase::kUpdateAnimationEnd});
}

void AnimationPlayableOutput::OnTargetDestroyed(IPlayableAnimator& animator)
{
    // SetTarget still calls RemoveBoundOutput on the departing animator, so this has to run while
    // the animator can take that call.
    if (m_Target == &animator)
        SetTarget(nullptr);
}
