/*
 * Sets layers, searches child transforms by name, copies and resets transforms, and attaches the
 * style sheet. The SetLayer overloads narrow down to the one taking a game object and a layer
 * number, which does the writing. Both single-result searches share FindFirst, while FindChildren
 * has its own recursion that collects every match. The hierarchy is read live on each call and
 * nothing is cached.
 */
#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Resources.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

void ComponentExtensions::SetLayer(Ref<QuarnEngine::GameObject> gameObject, int32_t layer, bool recursive)
{
    if (!gameObject)
        return;
    if (!recursive)
    {
        gameObject->set_layer(layer);
        return;
    }
    // Every game object has exactly one transform, so listing transforms reaches each object once,
    // the root included.
    Ref<System::Array<Transform>> all = gameObject->GetComponentsInChildren<Transform>(true);
    for (int32_t i = 0; i < all->Length(); ++i)
        (*all)[i]->get_gameObject()->set_layer(layer);
}

void ComponentExtensions::SetLayer(Ref<QuarnEngine::GameObject> gameObject, Ref<System::String> layerName,
                                   bool recursive)
{
    int32_t layer = QuarnEngine::LayerMask::NameToLayer(layerName);
    // NameToLayer gives -1 for an unknown name, which must not reach set_layer as a number.
    if (layer != -1)
        SetLayer(gameObject, layer, recursive);
}

void ComponentExtensions::SetLayer(Ref<QuarnEngine::Component> component, int32_t layer, bool recursive)
{
    // The test has to come before get_gameObject, which needs a live component; the overload
    // called next only tests the game object.
    if (component)
        SetLayer(component->get_gameObject(), layer, recursive);
}

void ComponentExtensions::SetLayer(Ref<QuarnEngine::Component> component, Ref<System::String> layerName, bool recursive)
{
    if (component)
        SetLayer(component->get_gameObject(), layerName, recursive);
}

// Depth-first search in child order that stops at the first match; the starting transform itself
// is not compared. With children A and X, where A also has a child X, the recursive search returns
// the X under A, because A's subtree is finished before the sibling is looked at. Without
// recursive it returns the sibling X.
Ref<QuarnEngine::Transform> ComponentExtensions::FindFirst(const Ref<Transform>& transform,
                                                           const Ref<System::String>& text, bool recursive,
                                                           bool containing)
{
    int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Transform> child = transform->GetChild(i);
        Ref<System::String> name = child->get_name();
        bool matches = containing ? name->IndexOf(text.Get()) >= 0
                                  : System::String::Equals(name.Get(), text.Get());
        if (matches)
            return child;
        if (recursive)
            if (Ref<Transform> below = FindFirst(child, text, true, containing))
                return below;
    }
    return Ref<Transform>();
}

Ref<QuarnEngine::Transform> ComponentExtensions::FindChild(Ref<Transform> transform, Ref<System::String> name,
                                                           bool recursive)
{
    if (transform.IsNull())
        ScriptRuntime::ThrowNullReference();
    return FindFirst(transform, name, recursive, false);
}

Ref<QuarnEngine::Transform> ComponentExtensions::FindChildContaining(Ref<Transform> transform, Ref<System::String> text,
                                                                     bool recursive)
{
    if (transform.IsNull())
        ScriptRuntime::ThrowNullReference();
    return FindFirst(transform, text, recursive, true);
}

Ref<ComponentExtensions::TransformList> ComponentExtensions::FindChildren(Ref<Transform> transform,
                                                                          Ref<System::String> name, bool recursive)
{
    Ref<TransformList> results = ScriptRuntime::New<TransformList>();
    FindChildren(transform, name, results, recursive);
    return results;
}

// All levels of the recursion append to the one list, and what it already holds stays. A match
// does not end the descent: an X that has a child X adds both, parent first.
void ComponentExtensions::FindChildren(Ref<Transform> transform, Ref<System::String> name, Ref<TransformList> results,
                                       bool recursive)
{
    int32_t count = transform->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Transform> child = transform->GetChild(i);
        if (System::String::Equals(child->get_name().Get(), name.Get()))
            results->Add(child);
        if (recursive)
            FindChildren(child, name, results, true);
    }
}

void ComponentExtensions::ResetLocalTransform(Ref<Transform> transform)
{
    transform->set_localPosition(QuarnEngine::Vector3::get_zero());
    transform->set_localRotation(QuarnEngine::Quaternion::get_identity());
    transform->set_localScale(QuarnEngine::Vector3{1.0f, 1.0f, 1.0f});
}

// Position and rotation are matched in world space but scale relative to the parent, so sizes can
// differ under differently scaled parents. A source of local scale 2 under a parent of scale 3
// appears at 6, while its copy under an unscaled parent appears at 2.
void ComponentExtensions::CopyTransform(Ref<Transform> target, Ref<Transform> source)
{
    target->set_position(source->get_position());
    target->set_rotation(source->get_rotation());
    target->set_localScale(source->get_localScale());
}

Ref<AsyncOperationAwaiter> ComponentExtensions::ToAwaitable(Ref<QuarnEngine::AsyncOperation> operation)
{
    return ScriptRuntime::New<AsyncOperationAwaiter>(operation);
}

void ComponentExtensions::AddStyleSheet(Ref<QuarnEngine::UIElements::VisualElement> element)
{
    try
    {
        // The load and the add share one try, so a managed exception from either ends in the log
        // and the caller carries on without the sheet.
        element->get_styleSheets()->Add(
            QuarnEngine::Resources::Load<QuarnEngine::UIElements::UiStyleSheet>(System::String::FromUtf8(StyleSheetPath)));
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "Could not add the style sheet \"" + std::string(StyleSheetPath) + "\": " +
            exception.Get()->GetClass()->GetName() + ": " + exception.Get()->GetMessage()->ToUtf8()));
    }
}
} // namespace Ostrevan
