/*
 * Keeps a list of items and an on state computed from them. Add and RemoveAt change the list,
 * follow or unfollow the item concerned, recompute the state and notify; the other removals end in
 * RemoveAt. A followed item's change calls UpdateState, which sets the row through SetOn.
 * Initialisation rebuilds the list from what it finds below itemParent, so the entries held before
 * are replaced.
 */
#include "Game/Switches/SwitchableRow.h"

#include "Game/LevelLoading/CloneOrigin.h"
#include "Game/Switches/SwitchableObject.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

#include <algorithm>

namespace Brenvik
{
using QuarnEngine::Object;
using QuarnEngine::Vector3;

void SwitchableRow::Ctor()
{
    items = ScriptRuntime::New<System::Collections::Generic::List<SwitchableObject>>();
    maxItems = 3;
    Ostrevan::ExtendedBehaviour::Ctor();
}

void SwitchableRow::AddChangedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Subscribe(changed, handler);
}

void SwitchableRow::RemoveChangedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(changed, handler);
}

void SwitchableRow::SetOn(bool value)
{
    if (value == isOn)
        return;
    isOn = value;
    NotifyChanged();
    // A local reference keeps the handlers alive through the call, even if one of them changes the
    // field.
    if (Ref<System::Action<>> handlers = changed)
        handlers->Invoke();
}

void SwitchableRow::FollowItem(const Ref<SwitchableObject>& item, bool follow)
{
    if (!item)
        return;
    // All items share one delegate, kept so that removal passes the one that was added.
    if (!m_UpdateState)
        m_UpdateState = System::Action<>::Bind<&SwitchableRow::UpdateState>(this);
    if (follow)
        item->AddChangedHandler(m_UpdateState);
    else
        item->RemoveChangedHandler(m_UpdateState);
}

void SwitchableRow::UpdateState()
{
    for (int32_t i = 0; i < items->Count(); ++i)
        if (Ref<SwitchableObject> item = (*items)[i]; item && !item->get_IsOn())
        {
            SetOn(false);
            return;
        }
    SetOn(true);
}

// Must run before the item joins the list, or a first item would be spaced from itself instead of
// lifted. With items at x 0 and 2, both at y 1.5, the next goes to x 4, y 1.5.
void SwitchableRow::Place(const Ref<QuarnEngine::Transform>& item)
{
    if (items->Count() == 0)
    {
        const Vector3 own = item->get_localPosition();
        item->set_localPosition(Vector3{own.x, own.y + kFirstLift, 0.0f});
        return;
    }
    float largestX = 0.0f;
    float largestY = 0.0f;
    for (int32_t i = 0; i < items->Count(); ++i)
    {
        const Vector3 at = (*items)[i]->get_transform()->get_localPosition();
        // The first item seeds both maxima, so negative positions work: x of -6 and -4 give -2,
        // where a start from 0 would give 2.
        largestX = i == 0 ? at.x : std::max(largestX, at.x);
        largestY = i == 0 ? at.y : std::max(largestY, at.y);
    }
    item->set_localPosition(Vector3{largestX + kSpacing, largestY, 0.0f});
}

void SwitchableRow::Add()
{
    if (!CanAdd() || !itemPrefab)
        return;
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin(); // ends also on a throw
    // An item takes part in the level at once, whatever state its prefab is kept in.
    Ref<QuarnEngine::GameObject> made =
        Ostrevan::PoolExtensions::Instantiate(itemPrefab, itemParent, {}, {}, {}, Ref<System::String>(),
                                              Ostrevan::PoolExtensions::kActivate);
    CloneOrigin::Attach(made, itemPrefab->get_name());
    Ref<QuarnEngine::Transform> placed = made->get_transform();
    placed->set_localPosition(Vector3{});
    placed->set_localRotation(QuarnEngine::Quaternion::get_identity());
    placed->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
    // Set before Place, which lifts a first item from this position.
    if (spawnPoint)
        placed->set_position(spawnPoint->get_position());
    Ref<SwitchableObject> item = made->GetComponent<SwitchableObject>();
    FollowItem(item, true);
    Place(placed);
    if (item)
        items->Add(item);
    UpdateState();
    batch.Dispose();
    // Told even when the on state stays the same, since the count behind CanAdd, CanRemove and
    // IsInverted may have changed.
    NotifyChanged();
}

void SwitchableRow::RemoveAt(int32_t index)
{
    // RemoveLast on an empty row passes -1 and ends here.
    if (!CanRemove() || index < 0 || index >= items->Count())
        return;
    Ref<SwitchableObject> item = (*items)[index];
    // Unfollowed before it goes to the pool, so its later changes no longer reach the row.
    FollowItem(item, false);
    items->RemoveAt(index);
    if (item)
        Ostrevan::ObjectPoolController::Destroy(item->get_gameObject());
    UpdateState();
    NotifyChanged();
}

void SwitchableRow::Remove(Ref<SwitchableObject> item)
{
    const int32_t index = items->IndexOf(item);
    if (index >= 0)
        RemoveAt(index);
}

void SwitchableRow::RemoveEntry(Ref<QuarnEngine::GameObject> entry)
{
    if (entry)
        Remove(entry->GetComponent<SwitchableObject>());
}

Ref<System::Object> SwitchableRow::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> SwitchableRow::Initialize()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    if (!itemParent)
        itemParent = get_transform();
    const bool following = get_isActiveAndEnabled();
    // An earlier enable may have followed the items in the list; they are let go here, or one
    // found again below would be subscribed a second time.
    for (int32_t i = 0; i < items->Count(); ++i)
        FollowItem((*items)[i], false);
    items->Clear();
    Ref<System::Array<SwitchableObject>> found = itemParent->get_gameObject()->GetComponentsInChildren<SwitchableObject>(true);
    for (int32_t i = 0; i < found->Length(); ++i)
        items->Add((*found)[i]);
    maxItems = std::max(maxItems, 1);
    // Trimmed from the end: with maxItems 3 and five found, indexes 4 and 3 go and the first three
    // stay.
    while (items->Count() > maxItems)
        RemoveAt(items->Count() - 1);
    if (following)
        for (int32_t i = 0; i < items->Count(); ++i)
            FollowItem((*items)[i], true);
    UpdateState();
}

void SwitchableRow::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    for (int32_t i = 0; i < items->Count(); ++i)
        FollowItem((*items)[i], true);
    // Item changes made while the row was disabled went unheard, so the state is computed anew.
    UpdateState();
}

void SwitchableRow::OnDisable()
{
    Ostrevan::ExtendedBehaviour::OnDisable();
    for (int32_t i = 0; i < items->Count(); ++i)
        FollowItem((*items)[i], false);
}
} // namespace Brenvik
