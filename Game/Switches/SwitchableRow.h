#pragma once
// SwitchableRow: a row of switch-driven items (each a prefab instance carrying a SwitchableObject) that the
// player adds and removes with buttons, up to maxItems (at least 1); the row is on while every item is
// on, and an empty row is on. New items go left to right, 2 units apart, the first 1.5 above where it
// starts. The level editor deletes an item through the row (its entry list). Main thread.
#include "Game/LevelData/IEditorEntryList.h"
#include "Game/Switches/ISwitchState.h"
#include "Game/Switches/SwitchableObject.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>

namespace Brenvik
{
class SwitchableRow final : public Ostrevan::ExtendedBehaviour, public ISwitchState, public IEditorEntryList
{
    SCRIPT_CLASS(SwitchableRow, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    void AddChangedHandler(Ref<System::Action<>> handler) override;
    void RemoveChangedHandler(Ref<System::Action<>> handler) override;
    bool get_IsOn() override { return isOn; }
    // A row with items counts as inverted.
    bool IsInverted() override { return HasItems(); }
    void SetOn(bool value);

    bool CanAdd() { return items->Count() < maxItems; }
    bool CanRemove() { return items->Count() > 0; }
    bool HasItems() { return items->Count() > 0; }
    void Add();
    void RemoveLast() { RemoveAt(items->Count() - 1); }
    void RemoveAt(int32_t index);
    void Remove(Ref<SwitchableObject> item);
    // The item the object carries, removed as Remove does.
    void RemoveEntry(Ref<QuarnEngine::GameObject> entry) override;
    void UpdateState();

    // Takes the items already below the parent (inactive ones too), keeping at most maxItems.
    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();

    Ref<QuarnEngine::GameObject> itemPrefab;
    Ref<QuarnEngine::Transform> itemParent;
    Ref<QuarnEngine::Transform> spawnPoint;
    Ref<System::Action<>> changed;
    bool isOn = false;
    int32_t maxItems = 3;
    Ref<System::Collections::Generic::List<SwitchableObject>> items;

    // Where items sit: the first 1.5 above its start, each next 2 to the right of the rightmost.
    SCRIPT_HIDDEN static constexpr float kFirstLift = 1.5f;
    SCRIPT_HIDDEN static constexpr float kSpacing = 2.0f;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void FollowItem(const Ref<SwitchableObject>& item, bool follow);
    SCRIPT_HIDDEN void Place(const Ref<QuarnEngine::Transform>& item);

    Ref<System::Action<>> m_UpdateState;
};
} // namespace Brenvik
