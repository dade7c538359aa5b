/*
 * Makes, tracks and removes the one copy a placeholder stands for. Spawn forgets an instance the
 * pool took back, then has MakeInstance produce a new one inside a batch if none is held. instance
 * is the held transform; MakeInstance keeps instanceReference beside it only for a pooled copy,
 * and both Spawn and Despawn ask that reference whether the copy is still theirs.
 */
#include "Libraries/StandardScripts/Pooling/PrefabPlaceholder.h"

#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Pooling/Poolable.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/RectTransform.h"

namespace Ostrevan
{
using QuarnEngine::GameObject;
using QuarnEngine::Transform;
using TransformReference = PoolableReference<Transform>;

Ref<GameObject> PrefabPlaceholder::get_InstanceGameObject()
{
    return instance ? instance->get_gameObject() : Ref<GameObject>();
}

void PrefabPlaceholder::set_InstanceGameObject(Ref<GameObject> value)
{
    instance = value ? value->get_transform() : Ref<Transform>();
}

void PrefabPlaceholder::Awake()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    if (!prefab)
    {
        set_enabled(false);
        QuarnEngine::Debug::LogWarning(SCRIPT_STR("Prefab placeholder without a prefab; disabled"),
                                       Ref<QuarnEngine::Object>(this));
        return;
    }
    // An instance present before Awake was not made by MakeInstance, so it has to be linked to the
    // prefab's Poolable here.
    if (Ref<Poolable> poolable = prefab->GetComponent<Poolable>(); poolable && instance)
        Poolable::LinkInstance(poolable, instance->get_gameObject());
}

void PrefabPlaceholder::Start()
{
    if (QuarnEngine::Application::get_isPlaying())
        Spawn();
}

bool PrefabPlaceholder::WasTakenBack()
{
    // Without a reference the answer is false: an instance that is not pooled cannot be taken
    // back.
    return instanceReference && !instanceReference->Get();
}

void PrefabPlaceholder::MakeInstance()
{
    Ref<Transform> own = get_transform();
    Ref<GameObject> copy;
    // The cast is null for a plain Transform, which has no anchors, pivot or size to pass on.
    if (Ref<QuarnEngine::RectTransform> rect = ScriptRuntime::As<QuarnEngine::RectTransform>(own))
        copy = PoolExtensions::InstantiateUI(prefab, own->get_parent(), rect->get_pivot(), rect->get_anchorMin(),
                                             rect->get_anchorMax(), rect->get_anchoredPosition(), rect->get_sizeDelta(),
                                             PoolExtensions::OptionalRotation::Of(own->get_localRotation()),
                                             PoolExtensions::OptionalVector::Of(own->get_localScale()),
                                             get_gameObject()->get_name(), PoolExtensions::kActivate);
    else
        copy = PoolExtensions::Instantiate(prefab, own->get_parent(), PoolExtensions::OptionalVector::Of(own->get_localPosition()),
                                           PoolExtensions::OptionalRotation::Of(own->get_localRotation()),
                                           PoolExtensions::OptionalVector::Of(own->get_localScale()),
                                           get_gameObject()->get_name(), PoolExtensions::kActivate);
    instance = copy->get_transform();
    Ref<PoolableObject> pooled = copy->GetComponent<PoolableObject>();
    // A copy that is not pooled drops any earlier reference; a stale one would make the new
    // instance look taken back.
    if (pooled && pooled->get_IsPooled())
    {
        if (!instanceReference)
            instanceReference = ScriptRuntime::New<TransformReference>();
        // Records the current use count. If it is 4 now and the object is later handed out at 5,
        // Get finds the mismatch and reads null.
        instanceReference->Set(instance, false);
    }
    else
        instanceReference = Ref<TransformReference>();
    instance->SetSiblingIndex(own->GetSiblingIndex());
}

void PrefabPlaceholder::Spawn()
{
    // Comes before the check below, where an instance now used elsewhere would block a new copy.
    if (instance && WasTakenBack())
        instance = Ref<Transform>();
    if (!prefab || instance)
        return;
    {
        // Ends the batch also when making the instance raises.
        InitializationBatch::Scope batch = InitializationBatch::Begin();
        MakeInstance();
        batch.Dispose(); // the batched initialisations and activations run here
    }
    // Callbacks run by the batch may already have removed the instance.
    if (!instance)
        return;
    // The marker's own flag counts, not its parents': under an inactive parent a marker that is
    // itself active still gets an active copy.
    bool active = get_gameObject()->get_activeSelf();
    if (instance->get_gameObject()->get_activeSelf() != active)
    {
        if (active)
            InitializationBatch::ActivateGameObject(instance->get_gameObject());
        else
            instance->get_gameObject()->SetActive(false);
    }
    // Tested again because changing the active state can run scripts that despawn it.
    if (instance)
        instance->SetSiblingIndex(get_transform()->GetSiblingIndex());
}

void PrefabPlaceholder::SpawnRecursive()
{
    Spawn();
    if (!instance)
        return;
    // Collected before the nested spawns; placeholders inside their copies are reached by the
    // recursion. Prefabs must not lead back to themselves through placeholders, or this would not
    // end.
    Ref<System::Array<PrefabPlaceholder>> nested = instance->get_gameObject()->GetComponentsInChildren<PrefabPlaceholder>(true);
    for (int32_t i = 0; i < nested->Length(); ++i)
        (*nested)[i]->SpawnRecursive();
}

void PrefabPlaceholder::Despawn()
{
    if (instance)
    {
        if (instanceReference)
        {
            // The object may already serve another user, so destroying it here would take it from
            // them.
            if (!instanceReference->Get())
            {
                instance = Ref<Transform>(); // the pool owns the object now
                return;
            }
            instanceReference->Set(Ref<Transform>(), false);
        }
        PoolExtensions::DestroyImmediate(instance->get_gameObject());
    }
    instance = Ref<Transform>();
}
} // namespace Ostrevan
