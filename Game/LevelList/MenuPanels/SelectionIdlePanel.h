#pragma once
// A building-screen panel visible while the record table has no operation pending. Main thread.
#include "Game/BuildButtons/RecordTable.h"
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// Resolves its table after the base's default state and refreshes at its changes.
class SelectionIdlePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(SelectionIdlePanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<RecordTable> recordTable;
};
} // namespace Brenvik
