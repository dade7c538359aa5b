/*
 * Produces placed, named and activated copies of prefabs and hands objects back for destruction,
 * with ObjectPoolController supplying and taking the instances. The instantiate forms differ in
 * where the copy comes from, how it is laid out and how it is named, then meet in InstantiateWith,
 * which fixes the order: deactivate the prefab, copy, parent, pose, name, activate, restore the
 * prefab. The destroy forms pass on one object or walk a transform's children in DestroyEachChild,
 * which steers by the boolean the destroy call returns. Nothing is kept between calls.
 */
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"

#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Utilities/GameObjectExtensions.h"

namespace Ostrevan
{
using QuarnEngine::Vector3;
using QuarnEngine::GameObject;
using QuarnEngine::Transform;
using ScriptRuntime::Ref;

namespace
{
// The engine names a copy after its original followed by this.
ScriptRuntime::Ref<System::String> CopySuffix()
{
    return SCRIPT_STR("(Clone)");
}

bool IsEmpty(const ScriptRuntime::Ref<System::String>& text)
{
    return System::String::IsNullOrEmpty(text.Get());
}

// No parent goes to the controller, because InstantiateWith does the parenting itself before it
// writes the local pose.
ScriptRuntime::Ref<QuarnEngine::GameObject> PooledCopy(ScriptRuntime::Ref<QuarnEngine::GameObject> prefab)
{
    return ObjectPoolController::Instantiate(prefab, ScriptRuntime::Ref<QuarnEngine::Transform>());
}
} // namespace

Ref<GameObject> PoolExtensions::InstantiateWith(Ref<GameObject> prefab, const MakeCopy& makeCopy, Ref<Transform> parent,
                                                OptionalVector localPosition, OptionalRotation localRotation,
                                                OptionalVector localScale, Ref<System::String> name,
                                                int32_t activation, const PlaceCopy& placeCopy)
{
    if (prefab.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Read before the prefab is switched off, because both the "like the prefab" activation mode
    // and the restore at the end need the original state.
    bool wasActive = prefab->get_activeSelf();
    if (wasActive)
        prefab->SetActive(false);
    Ref<GameObject> copy;
    try
    {
        {
            // The batch covers the set-up only and is closed before the activation step, so
            // activation can wait for a batch opened by a caller but not for this one.
            InitializationBatch::Scope batch = InitializationBatch::Begin();
            copy = makeCopy(prefab);
            Ref<Transform> placed = copy->get_transform();
            Ref<Transform> prefabTransform = prefab->get_transform();
            // Parenting comes before the pose, so the local values written below are relative to
            // the new parent. A null parent leaves the copy where makeCopy put it.
            if (parent)
                placed->SetParent(parent, false);
            // Only the position step is replaced; rotation, scale and name are still applied
            // afterwards.
            if (placeCopy)
            {
                placeCopy(copy);
                placed = copy->get_transform(); // a rect transform it added replaced the plain one
            }
            else
            {
                Vector3 position = localPosition.GetValueOrDefault(prefabTransform->get_localPosition());
                // A rect transform takes x and y as its anchored position and z is dropped: (10,
                // 20, 5) becomes (10, 20).
                if (Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::As<QuarnEngine::RectTransform>(placed.Get()))
                    rect->set_anchoredPosition(Vector2{position.x, position.y});
                else
                    placed->set_localPosition(position);
            }
            placed->set_localRotation(localRotation.GetValueOrDefault(prefabTransform->get_localRotation()));
            placed->set_localScale(localScale.GetValueOrDefault(prefabTransform->get_localScale()));
            if (IsEmpty(name))
                ApplyCopyName(copy);
            else
                copy->set_name(name);
            batch.Dispose();
        }
        if (activation == kActivate || (activation == kActivateLikePrefab && wasActive))
            InitializationBatch::ActivateGameObject(copy);
    }
    catch (...)
    {
        // The prefab serves later copies too, so a failure must not leave it switched off.
        if (wasActive && !prefab->get_activeSelf())
            prefab->SetActive(true);
        throw;
    }
    // In CreateGameObject the prefab and the copy are the same object, which the activation step
    // may already have switched on; the second test avoids activating it again.
    if (wasActive && !prefab->get_activeSelf())
        prefab->SetActive(true);
    return copy;
}

Ref<GameObject> PoolExtensions::Instantiate(Ref<GameObject> prefab, Ref<Transform> parent, OptionalVector localPosition,
                                            OptionalRotation localRotation, OptionalVector localScale,
                                            Ref<System::String> name, int32_t activation)
{
    return InstantiateWith(prefab, &PooledCopy, parent, localPosition, localRotation, localScale, name, activation);
}

Ref<GameObject> PoolExtensions::InstantiatePrefabNamed(Ref<GameObject> prefab, Ref<Transform> parent,
                                                       OptionalVector localPosition, OptionalRotation localRotation,
                                                       OptionalVector localScale, Ref<System::String> name,
                                                       int32_t activation)
{
    // The check cannot be left to InstantiateWith, because the prefab's name is read before that
    // call.
    if (prefab.IsNull())
        ScriptRuntime::ThrowNullReference();
    return Instantiate(prefab, parent, localPosition, localRotation, localScale, IsEmpty(name) ? prefab->get_name() : name,
                       activation);
}

Ref<GameObject> PoolExtensions::InstantiateUI(Ref<GameObject> prefab, Ref<Transform> parent, Vector2 pivot,
                                              Vector2 anchorMin, Vector2 anchorMax, Vector2 anchoredPosition,
                                              Vector2 size, OptionalRotation localRotation, OptionalVector localScale,
                                              Ref<System::String> name, int32_t activation)
{
    // Runs inside InstantiateWith after parenting, so capturing the arguments by reference is
    // enough: they outlive the call.
    auto layOut = [&](Ref<GameObject> copy) {
        Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::As<QuarnEngine::RectTransform>(copy->get_transform().Get());
        if (rect.IsNull())
            rect = copy->AddComponent<QuarnEngine::RectTransform>();
        rect->set_pivot(pivot);
        rect->set_anchorMin(anchorMin);
        rect->set_anchorMax(anchorMax);
        rect->set_anchoredPosition(anchoredPosition);
        rect->set_sizeDelta(size);
    };
    // The empty position is never read, since layOut takes the place of the position step.
    return InstantiateWith(prefab, &PooledCopy, parent, OptionalVector(), localRotation, localScale, name, activation,
                           layOut);
}

Ref<GameObject> PoolExtensions::CreateGameObject(Ref<System::String> name, Ref<Transform> parent,
                                                 OptionalVector localPosition, OptionalRotation localRotation,
                                                 OptionalVector localScale)
{
    // The new object stands in as its own prefab and the lambda returns it uncopied, so a missing
    // pose value resolves to the value the object already has.
    Ref<GameObject> made = ScriptRuntime::New<GameObject>(name);
    return InstantiateWith(made, [](Ref<GameObject> same) { return same; }, parent, localPosition, localRotation,
                           localScale, name, kActivate);
}

void PoolExtensions::ApplyCopyName(Ref<GameObject> copy)
{
    if (copy.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<System::String> name = copy->get_name();
    if (name.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<System::String> suffix = CopySuffix();
    // One suffix is cut from the end: "Crate(Clone)" has 12 characters, the suffix 7, so the first
    // 5 remain. "Crate(Clone)(Clone)" would keep one suffix.
    if (name->EndsWith(suffix.Get()))
        name = name->Substring(0, name->GetLength() - suffix->GetLength());
    copy->set_name(CopyName(name));
}

Ref<System::String> PoolExtensions::CopyName(Ref<System::String> originalName)
{
    if (originalName.IsNull())
        ScriptRuntime::ThrowNullReference();
    // The prefix is obtained by asking for the system name of an empty string, which works only
    // while SystemObjectName puts its text in front. A name that already starts with it comes back
    // unchanged, so renaming a reused copy does not stack prefixes.
    Ref<System::String> prefixed = GameObjectExtensions::SystemObjectName(System::String::Empty());
    if (originalName->StartsWith(prefixed.Get(), System::StringComparison::Ordinal))
        return originalName;
    return System::String::Concat(prefixed.Get(), originalName.Get());
}

Ref<System::String> PoolExtensions::PrefixedName(Ref<QuarnEngine::Object> obj)
{
    return GameObjectExtensions::SystemObjectName(obj->get_name());
}

bool PoolExtensions::Destroy(Ref<GameObject> obj)
{
    return ObjectPoolController::Destroy(obj);
}

bool PoolExtensions::DestroyImmediate(Ref<GameObject> obj)
{
    return ObjectPoolController::DestroyImmediate(obj);
}

void PoolExtensions::DestroyEachChild(Ref<Transform> transform, Ref<System::String> name, bool immediate)
{
    bool filtered = !IsEmpty(name);
    // The child count is read again on each pass, because a destroy call can shorten the list;
    // when a child leaves, its successor moves into index i, so i must stay put.
    for (int32_t i = 0; i < transform->get_childCount();)
    {
        Ref<Transform> child = transform->GetChild(i);
        if (filtered && !System::String::Equals(child->get_name().Get(), name.Get()))
        {
            ++i;
            continue;
        }
        Ref<GameObject> childObject = child->get_gameObject();
        bool detached = immediate ? DestroyImmediate(childObject) : Destroy(childObject);
        // The bounds test has to come first: with children A and B and the filter "B", removing B
        // at index 1 leaves a count of 1, and GetChild(1) would be out of range.
        if (!detached || (i < transform->get_childCount() && transform->GetChild(i) == child))
            ++i;
    }
}

void PoolExtensions::DestroyChildren(Ref<Transform> transform)
{
    DestroyEachChild(transform, Ref<System::String>(), false);
}

void PoolExtensions::DestroyChildren(Ref<Transform> transform, Ref<System::String> name)
{
    DestroyEachChild(transform, name, false);
}

void PoolExtensions::DestroyChildrenImmediate(Ref<Transform> transform)
{
    DestroyEachChild(transform, Ref<System::String>(), true);
}

void PoolExtensions::DestroyChildrenImmediate(Ref<Transform> transform, Ref<System::String> name)
{
    DestroyEachChild(transform, name, true);
}
} // namespace Ostrevan
