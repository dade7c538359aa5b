#pragma once
// ClearBuildButton: clears what the player built in the level, as one undo group. In a level of kind 0
// the bridge goes; in a level of kind 1 the bridge and, walking the level's objects from the last to the
// first, every object of kind 4 the player placed, its partner (when it has one) first, each recorded for
// undo and then removed. Any other kind logs one error and clears nothing; no level raises
// NullReferenceException. The references are resolved after the base button's initialisation (the
// bridge, the undo history, the level source, the partner lookup, the remover, the undo recorder, the
// object set). Main thread.
#include "Game/Menus/ButtonClickHandler.h"

#include <cstdint>

namespace Brenvik
{
class BridgeController;
class IObjectRemover;
class IPlacedObjectLookup;
class IPlacedObjectSet;
class IUndoRecorder;
class LevelSource;
class UndoHistory;

class ClearBuildButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ClearBuildButton, ButtonClickHandler)

public:
    // The kind of the objects a level of kind 1 clears.
    SCRIPT_HIDDEN static constexpr int32_t kClearedObjectKind = 4;
    // The level's kind follows.
    SCRIPT_HIDDEN static constexpr const char* kUnknownKind = "The build cannot be cleared in a level of kind %d";

    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<BridgeController> construction;
    Ref<IPlacedObjectSet> placedObjects;
    Ref<UndoHistory> changeBatch;
    Ref<LevelSource> levelSource;
    Ref<IPlacedObjectLookup> partnerLookup;
    Ref<IObjectRemover> remover;
    Ref<IUndoRecorder> undoRecorder;

private:
    SCRIPT_HIDDEN void ClearPlacedObjects();
    SCRIPT_HIDDEN void Remove(const Ref<QuarnEngine::Component>& object);
};
} // namespace Brenvik
