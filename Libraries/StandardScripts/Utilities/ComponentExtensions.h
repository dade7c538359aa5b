#pragma once
// Typed component lookups of the game: on the component's own object or up its parents, and the first
// in its subtree including inactive objects; layers over a hierarchy, child search by name, transform
// resets, an awaiter over an engine operation, and the library's style sheet on a UI element. A null transform, component or game object raises
// NullReferenceException (SetLayer tests engine null and does nothing). Main thread.
#include "Libraries/StandardScripts/Routines/AsyncOperationAwaiter.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/UIElements/VisualElement.h"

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
    SCRIPT_HIDDEN static Ref<Transform> FindFirst(const Ref<Transform>& transform, const Ref<System::String>& text,
                                                  bool recursive, bool containing);
};
} // namespace Ostrevan
