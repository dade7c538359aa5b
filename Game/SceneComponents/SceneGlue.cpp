/*
 * Implements small scene components that link the camera, animators, renderers and transforms to
 * scene events and state. CameraStartMarker and AnimatorValueFeedback follow one pattern: a
 * routine waits for the base set-up and the component lookups, stops if the event source is
 * absent, and otherwise subscribes handlers that OnDestroy removes. The rest act directly when
 * called, without waiting for a lookup.
 */
#include "Game/SceneComponents/SceneGlue.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

Ref<System::Object> CameraStartMarker::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> CameraStartMarker::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                       Ref<System::Object>(ResolveComponent<GameCamera>(this, cameraRig)),
                                       Ref<System::Object>(ResolveComponent<SceneStartSequencer>(this, sequencer)));
    if (!sequencer)
        co_return;
    // Completed is subscribed to only while the sequence is still running; if it is already done,
    // the camera moves straight away.
    if (sequencer->get_State() == SequencerState::Done)
        MoveCamera();
    else
        sequencer->add_Completed(System::Action<>::Bind<&CameraStartMarker::MoveCamera>(this));
}

void CameraStartMarker::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    // This also runs when the camera was moved directly and no handler was added.
    if (sequencer)
        sequencer->remove_Completed(System::Action<>::Bind<&CameraStartMarker::MoveCamera>(this));
}

void CameraStartMarker::MoveCamera()
{
    if (!cameraRig)
        ScriptRuntime::ThrowNullReference();
    const Vector3 position = get_transform()->get_position();
    // Only x and y are handed over, so this object's z has no effect on the camera.
    cameraRig->SetPosition(position.x, position.y);
}

Ref<System::Object> AnimatorValueFeedback::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> AnimatorValueFeedback::InitializeSteps()
{
    // Fetched before the wait, so it is looked up before either handler can be called.
    animator = GetComponent<QuarnEngine::Animator>();
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<ValueEventSource>(this, source)));
    // Without a source no handler is added, and OnDestroy makes the same test before removing
    // them.
    if (!source)
        co_return;
    source->add_ValueReported(System::Action<float>::Bind<&AnimatorValueFeedback::OnValue>(this));
    source->add_ResetReported(System::Action<>::Bind<&AnimatorValueFeedback::OnReset>(this));
}

void AnimatorValueFeedback::OnDestroy()
{
    if (source)
    {
        source->remove_ValueReported(System::Action<float>::Bind<&AnimatorValueFeedback::OnValue>(this));
        source->remove_ResetReported(System::Action<>::Bind<&AnimatorValueFeedback::OnReset>(this));
    }
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void AnimatorValueFeedback::OnValue(float value)
{
    animator->SetFloatString(SCRIPT_STR(kValueParameter), value);
    // The level is either 0 or the threshold itself: with threshold 5, a storedCount of 4 gives 0,
    // while 5 or 9 gives 5.
    animator->SetIntegerString(SCRIPT_STR(kLevelParameter), storedCount < threshold ? 0 : threshold);
    animator->SetTriggerString(SCRIPT_STR(kReactTrigger));
    // A reset still pending from OnReset is withdrawn, so the newer reaction wins.
    animator->ResetTriggerString(SCRIPT_STR(kResetTrigger));
}

void AnimatorValueFeedback::OnReset()
{
    animator->SetTriggerString(SCRIPT_STR(kResetTrigger));
}

// Sets the renderer on the animator's own object to the enable flag as the state is entered; an
// object without a renderer is left alone.
void StateRendererSwitch::OnStateEnter(Ref<QuarnEngine::Animator> animator, QuarnEngine::AnimatorStateInfo, int32_t)
{
    Ref<QuarnEngine::Renderer> renderer = animator->get_gameObject()->GetComponent<QuarnEngine::Renderer>();
    if (renderer)
        renderer->set_enabled(enable);
}

Vector3 TransformProxy::get_LocalPosition()
{
    return get_transform()->get_localPosition();
}
void TransformProxy::set_LocalPosition(Vector3 value)
{
    get_transform()->set_localPosition(value);
}
Quaternion TransformProxy::get_LocalRotation()
{
    return get_transform()->get_localRotation();
}
void TransformProxy::set_LocalRotation(Quaternion value)
{
    get_transform()->set_localRotation(value);
}
Vector3 TransformProxy::get_LocalScale()
{
    // With this flag set, reading has a side effect: a local scale of (2, 2, 2) is overwritten and
    // the caller gets (1, 1, 1).
    if (resetScaleOnRead)
        get_transform()->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
    return get_transform()->get_localScale();
}
void TransformProxy::set_LocalScale(Vector3 value)
{
    get_transform()->set_localScale(value);
}

void TextListHolder::Ctor()
{
    // The list is created before the base constructor runs, so code called from there already
    // finds an empty list rather than null.
    entries = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    Ostrevan::SingletonMonoBehaviour<TextListHolder>::Ctor();
}
} // namespace Brenvik
