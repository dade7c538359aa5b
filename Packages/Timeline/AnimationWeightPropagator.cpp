/*
 * Walks the playables under an animation output once, records which mixer feeds which parent
 * input, and then replays that list on each evaluation to carry weights upwards. The list is
 * ordered children first, so one forward pass is enough. The sum that reaches the top layer mixer
 * becomes either the output's weight or, when absolute motion is previewed outside play mode, the
 * split between the two inputs of the pose mixer. The recorded handles describe the graph as it
 * was at construction; later changes to its shape are not picked up.
 */
#include "Packages/Timeline/AnimationWeightPropagator.h"

#include "Packages/Timeline/WeightUtility.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Application.h"

namespace QuarnEngine::Timeline
{
namespace
{
template <class T> bool IsA(const Playables::PlayableHandle& handle)
{
    // Exact type comparison; validity is tested first because an invalid handle has no type to ask
    // for.
    return handle.IsValid() && handle.GetPlayableType().Get() == ScriptRuntime::TypeOf<T>().Get();
}

bool IsMixerNode(const Playables::PlayableHandle& handle)
{
    return IsA<Animations::AnimationMixerPlayable>(handle) || IsA<Animations::AnimationLayerMixerPlayable>(handle);
}

Playables::Playable Wrap(Playables::PlayableHandle handle)
{
    Playables::Playable playable{};
    playable.Ctor(handle);
    return playable;
}
} // namespace

void AnimationWeightPropagator::Ctor(Animations::AnimationPlayableOutput output)
{
    m_Links = ScriptRuntime::New<System::Collections::Generic::List<MixerWeightLink>>();
    m_Output = output;
    // The output contributes nothing until the first Evaluate.
    m_Output.GetHandle().SetWeight(0.0f);
    FindMixers();
}

Playables::Playable AnimationWeightPropagator::FindFirstAnimationNode(Playables::Playable playable)
{
    Playables::PlayableHandle node = playable.GetHandle();
    if (!node.IsValid())
        return playable;
    while (node.GetInputCount() > 0 && !IsMixerNode(node) && !IsA<Animations::AnimationMotionXToDeltaPlayable>(node))
    {
        const Playables::PlayableHandle input = node.GetInput(0);
        if (!input.IsValid())
            break;
        node = input;
    }
    return Wrap(node);
}

void AnimationWeightPropagator::FindMixers()
{
    const Playables::PlayableOutputHandle output = m_Output.GetHandle();
    const Playables::PlayableHandle source = output.GetSourcePlayable();
    const int32_t port = output.GetSourceOutputPort();
    m_DeltaPlayable = Animations::AnimationMotionXToDeltaPlayable::get_Null();
    m_PoseMixer = Animations::AnimationMixerPlayable::get_Null();
    m_LayerMixer = Animations::AnimationLayerMixerPlayable::get_Null();
    m_Links->Clear();
    // The output's source port is used as an input index of the source playable, so it must lie
    // within that playable's inputs. If not, the links stay empty and the mixers null.
    if (port < 0 || !source.IsValid() || port >= source.GetInputCount())
        return;
    Playables::PlayableHandle node = FindFirstAnimationNode(Wrap(source.GetInput(port))).GetHandle();
    // Accepts an optional delta playable, then either a pose mixer with the layer mixer on its
    // input 0, or the layer mixer directly.
    if (IsA<Animations::AnimationMotionXToDeltaPlayable>(node))
    {
        m_DeltaPlayable.Ctor(node);
        node = node.GetInput(0);
    }
    if (IsA<Animations::AnimationMixerPlayable>(node))
    {
        m_PoseMixer.Ctor(node);
        if (const Playables::PlayableHandle first = node.GetInput(0); IsA<Animations::AnimationLayerMixerPlayable>(first))
            m_LayerMixer.Ctor(first);
    }
    else if (IsA<Animations::AnimationLayerMixerPlayable>(node))
        m_LayerMixer.Ctor(node);
    const Playables::PlayableHandle layers = m_LayerMixer.GetHandle();
    if (!layers.IsValid())
        return;
    for (int32_t i = 0; i < layers.GetInputCount(); ++i)
        CollectLinks(Wrap(layers), i, Wrap(layers.GetInput(i)));
}

// Depth-first search that adds a mixer after everything below it. Nodes that are not mixers, such
// as offset playables, get no link: the mixers beneath them are recorded against the nearest mixer
// above.
void AnimationWeightPropagator::CollectLinks(Playables::Playable parent, int32_t port, Playables::Playable node)
{
    const Playables::PlayableHandle handle = node.GetHandle();
    if (!handle.IsValid())
        return;
    if (!IsMixerNode(handle))
    {
        // Passed through: its inputs feed the same parent input.
        for (int32_t i = 0; i < handle.GetInputCount(); ++i)
            CollectLinks(parent, port, Wrap(handle.GetInput(i)));
        return;
    }
    for (int32_t i = 0; i < handle.GetInputCount(); ++i)
        CollectLinks(node, i, Wrap(handle.GetInput(i)));
    MixerWeightLink link{};
    link.mixer = node;
    link.parent = parent;
    link.port = port;
    link.multiply = IsA<Animations::AnimationLayerMixerPlayable>(handle);
    m_Links->Add(link);
}

void AnimationWeightPropagator::Evaluate()
{
    const Playables::PlayableOutputHandle output = m_Output.GetHandle();
    output.SetWeight(1.0f);
    const int32_t count = m_Links->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const MixerWeightLink& link = (*m_Links)[i];
        const Playables::PlayableHandle parent = link.parent.GetHandle();
        // With a sum of 0.5, a clip mixer sets its parent input to 0.5, whereas a layer mixer
        // feeding an input of weight 0.4 leaves 0.2 there.
        const float weight = link.multiply ? parent.GetInputWeight(link.port) : 1.0f;
        parent.SetInputWeight(link.port, weight * WeightUtility::NormalizeMixerWeights(link.mixer));
    }
    const float total = WeightUtility::NormalizeMixerWeights(Animations::AnimationLayerMixerPlayable::op_Implicit(m_LayerMixer));
    if (!m_Output.GetTarget())
        return;
    const Playables::PlayableHandle pose = m_PoseMixer.GetHandle();
    // Absolute motion in preview keeps the output at the full weight set above and fades inside
    // the pose mixer: a total of 0.25 gives input 0 a weight of 0.25 and input 1 the remaining
    // 0.75.
    if (!Application::get_isPlaying() && m_DeltaPlayable.GetHandle().IsValid() && m_DeltaPlayable.IsAbsoluteMotion())
    {
        if (!pose.IsValid())
            return;
        pose.SetInputWeight(0, total);
        pose.SetInputWeight(1, 1.0f - total);
        return;
    }
    // Here the output itself fades, so the pose mixer passes input 0 through alone; splitting
    // there as well would apply the total twice.
    if (pose.IsValid())
    {
        pose.SetInputWeight(0, 1.0f);
        pose.SetInputWeight(1, 0.0f);
    }
    output.SetWeight(total);
}
} // namespace QuarnEngine::Timeline
