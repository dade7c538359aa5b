#pragma once
// Typed component lookups of the game: on the component's own object or up its parents, and the first
// in its subtree including inactive objects; components of a class or interface; numbers and text in
// object names, layer masks by name, the 2D and 3D body resets; layers over a hierarchy, child search by name, transform
// resets, an awaiter over an engine operation, and the library's style sheet on a UI element. A null transform, component or game object raises
// NullReferenceException (SetLayer tests engine null and does nothing). Main thread.
#include "Libraries/StandardScripts/Routines/AsyncOperationAwaiter.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UIElements/VisualElement.h"
#include "ScriptAPI/Physics/Rigidbody.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"

namespace Ostrevan
{
class ComponentExtensions : public System::Object
{
    SCRIPT_CLASS(ComponentExtensions, System::Object)

public:
    // The component's own T without searchParents; with it, the first T on its transform or a parent,
    // nearest first (null when the chain ends).
    template <class T>
    static ScriptRuntime::Ref<T> GetComponentInSelfOrParents(ScriptRuntime::Ref<QuarnEngine::Component> component,
                                                             bool searchParents)
    {
        if (!searchParents)
            return component->GetComponent<T>();
        for (ScriptRuntime::Ref<QuarnEngine::Transform> transform = component->get_transform(); transform;
             transform = transform->get_parent())
        {
            if (ScriptRuntime::Ref<T> found = transform->GetComponent<T>())
                return found;
        }
        return ScriptRuntime::Ref<T>();
    }

    // The first T on the component's object or its descendants, inactive ones included.
    template <class T>
    static ScriptRuntime::Ref<T> GetFirstComponentInChildren(ScriptRuntime::Ref<QuarnEngine::Component> component)
    {
        ScriptRuntime::Ref<System::Array<T>> found = component->get_gameObject()->GetComponentsInChildren<T>(true);
        return found->Length() > 0 ? ScriptRuntime::Ref<T>((*found)[0]) : ScriptRuntime::Ref<T>();
    }

    template <class T> using Ref = ScriptRuntime::Ref<T>;
    using Component = QuarnEngine::Component;
    using ComponentList = System::Collections::Generic::List<QuarnEngine::Component>;

    // The object's own components that are of T (T may be an interface), in component order. A null game
    // object raises NullReferenceException. The lists are new on every call.
    template <class T> static Ref<System::Collections::Generic::List<T>> GetComponentsOfType(Ref<QuarnEngine::GameObject> gameObject)
    {
        return OfType<T>(GetComponentsOfType(gameObject, ScriptRuntime::TypeOf<T>()));
    }
    // The same over the object and its descendants, inactive ones with includeInactive.
    template <class T>
    static Ref<System::Collections::Generic::List<T>> GetComponentsInChildrenOfType(Ref<QuarnEngine::GameObject> gameObject,
                                                                                    bool includeInactive)
    {
        if (!gameObject)
            ScriptRuntime::ThrowNullReference();
        return OfType<T>(Filter(gameObject->GetComponentsInChildren(ScriptRuntime::TypeOf<Component>(), includeInactive),
                                ScriptRuntime::TypeOf<T>()));
    }
    // A new list the caller may keep and change.
    template <class T>
    static Ref<System::Collections::Generic::List<T>> CollectComponentsOfType(Ref<QuarnEngine::GameObject> gameObject)
    {
        return GetComponentsOfType<T>(gameObject);
    }
    template <class T>
    static Ref<System::Collections::Generic::List<T>> CollectComponentsInChildrenOfType(Ref<QuarnEngine::GameObject> gameObject,
                                                                                        bool includeInactive)
    {
        return GetComponentsInChildrenOfType<T>(gameObject, includeInactive);
    }
    // Those the predicate keeps, each asked as predicate(captured, component).
    template <class T, class Captured, class Predicate>
    static Ref<System::Collections::Generic::List<T>> FindComponentsInChildrenOfType(Ref<QuarnEngine::GameObject> gameObject,
                                                                                     Captured captured,
                                                                                     bool includeInactive, Predicate predicate)
    {
        Ref<System::Collections::Generic::List<T>> all = GetComponentsInChildrenOfType<T>(gameObject, includeInactive);
        auto kept = ScriptRuntime::New<System::Collections::Generic::List<T>>();
        for (int32_t i = 0; i < all->Count(); ++i)
            if (predicate(captured, (*all)[i]))
                kept->Add((*all)[i]);
        return kept;
    }
    // The forms taking the type: a component counts when the type is assignable from its run-time type.
    static Ref<ComponentList> GetComponentsOfType(Ref<QuarnEngine::GameObject> gameObject, Ref<System::Type> type);
    // The component's object and its descendants, active objects only.
    static Ref<ComponentList> GetComponentsInChildrenOfType(Ref<Component> component, Ref<System::Type> type);
    // The number at the end of the object's name ("Plank 12", "Plank (12)", "Plank12"). A name without one
    // raises InvalidOperationException.
    static int32_t GetNameNumber(Ref<QuarnEngine::Object> object);
    // The text before that number, spaces, '_' and '(' after it dropped ("Plank" for all three). A name
    // without a trailing number or without text before it raises InvalidOperationException.
    static Ref<System::String> GetNamePart(Ref<QuarnEngine::Object> object);
    // The mask bit of the named layer; a name no layer has logs one error naming it and gives 0.
    static int32_t ToLayerMask(Ref<System::String> layerName);
    // The OR of every name's bit; each unknown name logs its own error.
    static int32_t ToLayerMask(Ref<System::Array<System::String>> layerNames);
    // Starts the engine coroutine named after the callback's target method (its method record), passing
    // the argument. A null behaviour or callback raises NullReferenceException; a callback made from no
    // method record raises ArgumentException.
    static Ref<QuarnEngine::Coroutine> StartCoroutine(Ref<QuarnEngine::MonoBehaviour> behaviour,
                                                      Ref<System::Delegate> callback, Ref<System::Object> argument);
    // Stops the coroutines started under that method's name.
    static void StopCoroutine(Ref<QuarnEngine::MonoBehaviour> behaviour, Ref<System::Delegate> callback);
    // The body's type set, linear and angular velocity zero.
    static void ResetBody(Ref<QuarnEngine::Rigidbody2D> body, QuarnEngine::RigidbodyType2D bodyType);
    // The 3D body's kinematic flag set, linear and angular velocity zero.
    static void ResetBody(Ref<QuarnEngine::Rigidbody> body, bool isKinematic);

    using Transform = QuarnEngine::Transform;
    using TransformList = System::Collections::Generic::List<QuarnEngine::Transform>;

    // The object's layer, or with recursive that of every object in its hierarchy, inactive ones too.
    static void SetLayer(Ref<QuarnEngine::GameObject> gameObject, int32_t layer, bool recursive);
    // By layer name; a name no layer has changes nothing.
    static void SetLayer(Ref<QuarnEngine::GameObject> gameObject, Ref<System::String> layerName, bool recursive);
    static void SetLayer(Ref<QuarnEngine::Component> component, int32_t layer, bool recursive);
    static void SetLayer(Ref<QuarnEngine::Component> component, Ref<System::String> layerName, bool recursive);
    // The first child of that name in child order; with recursive each child's subtree is searched right
    // after the child itself. Null when none.
    static Ref<Transform> FindChild(Ref<Transform> transform, Ref<System::String> name, bool recursive);
    // The same with names containing the text (ordinal).
    static Ref<Transform> FindChildContaining(Ref<Transform> transform, Ref<System::String> text, bool recursive);
    // Every match in that order, into a new list or appended to results.
    static Ref<TransformList> FindChildren(Ref<Transform> transform, Ref<System::String> name, bool recursive);
    static void FindChildren(Ref<Transform> transform, Ref<System::String> name, Ref<TransformList> results,
                             bool recursive);
    // Local position zero, rotation identity, scale one.
    static void ResetLocalTransform(Ref<Transform> transform);
    // The source's world position and rotation and its local scale.
    static void CopyTransform(Ref<Transform> target, Ref<Transform> source);
    static Ref<AsyncOperationAwaiter> ToAwaitable(Ref<QuarnEngine::AsyncOperation> operation);
    // Adds the library's style sheet (a resource at StyleSheetPath) to the element's style sheets; any
    // exception, a missing sheet among them, is logged as an error naming it, never raised.
    static void AddStyleSheet(Ref<QuarnEngine::UIElements::VisualElement> element);
    SCRIPT_HIDDEN static constexpr const char* StyleSheetPath = "Ostrevan/StandardScriptsStyles";

private:
    SCRIPT_HIDDEN static Ref<System::String> MethodNameOf(const Ref<System::Delegate>& callback);
    SCRIPT_HIDDEN static Ref<ComponentList> Filter(Ref<System::Array<Component>> components, Ref<System::Type> type);
    template <class T> static Ref<System::Collections::Generic::List<T>> OfType(Ref<ComponentList> components)
    {
        auto typed = ScriptRuntime::New<System::Collections::Generic::List<T>>();
        for (int32_t i = 0; i < components->Count(); ++i)
            typed->Add(ScriptRuntime::As<T>((*components)[i]));
        return typed;
    }
    SCRIPT_HIDDEN static Ref<Transform> FindFirst(const Ref<Transform>& transform, const Ref<System::String>& text,
                                                  bool recursive, bool containing);
};
} // namespace Ostrevan
