#pragma once
// Each numbered slot keeps the bridge with the objects the player placed, per level, under its key
// (CatalogTexts: "slot-<index>"), with the local time of saving, in the level progress store, that is in
// the save game store's image. The slot passes every change of what it resolved on to the components that
// resolved it, and tells them after each save and load too.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/TextBuilder.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class BridgeController;
class IPlacedObjectLoader;
class IPlacedObjectSet;
class LevelSource;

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
} // namespace Brenvik
