#pragma once
// A building-screen panel visible while there is build content: a bridge element or an object the player
// placed. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class BridgeController;
class IPlacedObjectSet;

// Resolves its sources after the base's default state and refreshes at their changes.
class BuildContentPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(BuildContentPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<BridgeController> construction;
    Ref<IPlacedObjectSet> placedObjects;
};
} // namespace Brenvik
