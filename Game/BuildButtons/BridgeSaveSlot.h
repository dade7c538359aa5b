#pragma once
// The bridge save slots of the level being built, and the controls around them. The level progress store
// is LevelProgressStore.Instance; none, or no current level, raises NullReferenceException. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace QuarnEngine::UI
{
class Selectable;
}

namespace Brenvik
{
class BridgeController;
class IPlacedObjectLoader;
class IPlacedObjectSet;
class LevelProgressStore;
class LevelSource;
class LocalizationService;

// Each numbered slot keeps the bridge with the objects the player placed, per level, under its key
// (CatalogTexts: "slot-<index>"), with the local time of saving, in the level progress store, that is in
// the save game store's image. The slot passes every change of what it resolved on to the components that
// resolved it, and tells them after each save and load too.
class BridgeSaveSlot final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BridgeSaveSlot, Ostrevan::ExtendedBehaviour)

public:
    // The base routine, then the level source, the bridge, the loader and the object set, as one step.
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    // slotIndex + 1, decimal.
    Ref<System::String> DisplayNumber();
    Ref<System::String> SlotName();
    bool HasSave();
    // Empty without a save.
    Ref<System::String> SaveTimeText();
    // Writes the save file at once, except in slot 0, whose saves wait in the image for the file's next
    // write. A bridge without segments together with no placed objects stores nothing and keeps an older
    // save. The argument is not used (the button's click passes none).
    void Save(Ref<System::Object> unused);
    // A slot without a save, or a save whose bridge cannot be rebuilt, logs one error and changes neither
    // the bridge nor the placed objects.
    void Load();

    // Scene data.
    int32_t slotIndex = 0;
    Ref<LevelSource> levelSource;
    Ref<BridgeController> construction;
    Ref<IPlacedObjectSet> placedObjects;
    Ref<IPlacedObjectLoader> placedObjectLoader;
};

class SaveSlotButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(SaveSlotButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<BridgeSaveSlot> slot;
};

class LoadSlotButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(LoadSlotButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<BridgeSaveSlot> slot;
};

// Makes its control interactable only while the slot holds a save.
class SlotSavedInteractable final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SlotSavedInteractable, Ostrevan::ExtendedBehaviour)

public:
    // The base routine with the slot's resolution, then the object's own selectable.
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<BridgeSaveSlot> slot;
    Ref<QuarnEngine::UI::Selectable> selectable;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> FindSelectable();
};

// The slot's caption: its template from the text table with the slot's number for "{0}", and for a saved
// slot a separator and the save time in the invariant culture's general form, "MM/dd/yyyy HH:mm:ss"; a save
// without a time warns and shows a fallback.
class SaveSlotLabel final : public BoundLabel<BridgeSaveSlot>
{
    SCRIPT_CLASS(SaveSlotLabel, BoundLabel<BridgeSaveSlot>)

public:
    SCRIPT_HIDDEN static constexpr int32_t kTimeTextCapacity = 64;
    // Where the slot's number goes in the template.
    SCRIPT_HIDDEN static constexpr const char* kPlaceholder = "{0}";

    void Ctor();
    // The label's routine (its text and slot) with the text table's resolution.
    Ref<System::Object> OnInitialize() override;
    Ref<System::String> Format(Ref<BridgeSaveSlot> from) override;

    // Scene data: the template's key in the text table (without a table the key is the template).
    Ref<System::String> templateKey;
    Ref<LocalizationService> texts;
    Ref<TextBuilder> timeText;
};

// Shown while any of the design slots 1 to 7 of the current level holds a save. While active it also
// follows the changes of the level progress store there was at its activation.
class SavedBridgesPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(SavedBridgesPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnRefresh() override;
    // Shown when the level source has a level with a save in one of the design slots.
    void Follow();

    Ref<LevelSource> levelSource;

private:
    Ref<LevelProgressStore> followedStore;
    Ref<System::Action<>> m_Follow;
};
} // namespace Brenvik
