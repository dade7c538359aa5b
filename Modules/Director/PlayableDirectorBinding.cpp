// The director's outputs: binding each to the object its reference object is bound to, by output kind,
// with the notification receivers of the bound game object; and clearing the targets as the graph goes.
#include "Modules/Director/PlayableDirector.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/Motion.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Audio/Public/AudioPlayables.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/TexturePlayableOutput.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace PlayableDirectorBindingCpp
{
// A game object's component of the type, a component of the type itself, or none.
template <class T> T* ComponentOf(Object* bound)
{
    // The type asked for picks the route: an Animator output bound to a game object gets that
    // object's Animator, while one bound straight to an Animator gets that very component.
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(bound))
        return gameObject->QueryComponent<T>();
    return DynamicObjectCast<T>(bound);
}

// A game object itself, or a component's game object.
GameObject* GameObjectOf(Object* bound)
{
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(bound))
        return gameObject;
    if (Component* component = DynamicObjectCast<Component>(bound))
        return component->GetGameObjectPtr();
    return nullptr;
}

// Walks the components in index order and registers each script component whose class derives from
// the receiver interface. It only adds, so the caller clears the old list first.
void AddReceivers(PlayableOutput& output, GameObject& gameObject)
{
    const CoreScriptingClasses* classes = GetLoadedCoreScriptingClasses();
    // Without the loaded interface and its method there is nothing to test classes against or to
    // call, so no receiver is added.
    if (classes == nullptr || classes->iNotificationReceiver == nullptr || classes->iNotificationReceiverOnNotify == nullptr)
        return;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr)
            continue;
        ScriptingClassPtr klass = behaviour->GetManagedObjectClass();
        ScriptingObjectPtr instance = behaviour->GetInstance();
        // A script component without a class or a live instance is passed over, since the output
        // is handed the instance itself.
        if (klass == nullptr || instance == nullptr || !ScriptingClassIsSubclassOf(klass, classes->iNotificationReceiver))
            continue;
        // The method is looked up on the instance, so the output gets the class's own
        // implementation instead of the interface's declaration.
        output.AddNotificationReceiver(instance,
                                       ScriptingObjectGetVirtualMethod(instance, classes->iNotificationReceiverOnNotify));
    }
}
} // namespace PlayableDirectorBindingCpp

void PlayableDirector::BindOutput(PlayableOutput& output)
{
    using namespace PlayableDirectorBindingCpp;
    Object* key = InstanceIDToObject(output.GetReferenceObject());
    // An output whose reference object is not found keeps its target and receivers untouched.
    if (key == nullptr)
        return;
    const int32_t keyID = key->GetInstanceID();
    const DirectorGenericBinding* binding = nullptr;
    for (const DirectorGenericBinding& candidate : m_SceneBindings)
    {
        // The first match wins: with entries 7 -> A and 7 -> B, key 7 binds A.
        if (candidate.key.GetInstanceID() == keyID)
        {
            binding = &candidate;
            break;
        }
    }
    // A missing binding and a binding to none both give a null value here; the pointer to the
    // binding keeps them apart for the receiver step below.
    Object* value = binding != nullptr ? static_cast<Object*>(binding->value) : nullptr;
    switch (output.GetKind())
    {
    case kPlayableOutputAnimation:
        static_cast<AnimationPlayableOutput&>(output).SetTarget(ComponentOf<Animator>(value));
        break;
    case kPlayableOutputAudio:
    {
        AudioSource* source = ComponentOf<AudioSource>(value);
        // The audio output takes an instance ID, with 0 for no source.
        static_cast<AudioPlayableOutput&>(output).ResetTarget(source != nullptr ? source->GetInstanceID() : 0);
        break;
    }
    case kPlayableOutputTexture:
        static_cast<TexturePlayableOutput&>(output).BindTarget(value);
        break;
    case kPlayableOutputScript:
        // User data is written only for a present value; with none it stays as it was.
        if (value != nullptr)
            output.SetUserData(GetOrCreateScriptingWrapper(value));
        break;
    default:
        break;
    }
    // A key without a binding has had its target set to none by now, but its receivers stay. A key
    // bound to none goes on and loses them.
    if (binding == nullptr)
        return;
    output.ClearNotificationReceivers();
    if (GameObject* gameObject = GameObjectOf(value))
        AddReceivers(output, *gameObject);
}

// A null key binds every output; otherwise only outputs naming that key are bound, so changing one
// binding leaves the others alone.
void PlayableDirector::BindAllOutputs(Object* onlyKey)
{
    PlayableGraph* graph = ResolveGraph();
    if (graph == nullptr)
        return;
    for (uint32_t i = 0; i < graph->GetOutputCount(); ++i)
    {
        PlayableOutput& output = *graph->GetOutput(i);
        if (onlyKey == nullptr || output.GetReferenceObject() == onlyKey->GetInstanceID())
            BindOutput(output);
    }
}

void PlayableDirector::DestroyDirectorGraph()
{
    PlayableGraph* graph = ResolveGraph();
    if (graph == nullptr)
        return;
    // Targets are cleared while the outputs can still be reached through the graph; its pointer
    // must not be used after DestroyGraph.
    for (uint32_t i = 0; i < graph->GetOutputCount(); ++i)
    {
        PlayableOutput& output = *graph->GetOutput(i);
        switch (output.GetKind())
        {
        case kPlayableOutputAnimation:
            static_cast<AnimationPlayableOutput&>(output).SetTarget(nullptr);
            break;
        case kPlayableOutputAudio:
            static_cast<AudioPlayableOutput&>(output).ResetTarget(0);
            break;
        case kPlayableOutputTexture:
            static_cast<TexturePlayableOutput&>(output).SetTarget(0);
            break;
        default:
            break;
        }
    }
    GetDirectorManager().DestroyGraph(m_Graph);
    // Both handles are dropped together, so neither names something in the destroyed graph.
    m_Graph = PlayableGraphHandle{};
    m_RootPlayable = PlayableHandle{};
    ForgetWatchedMotions();
}
