#pragma once
// A menu panel shown at one index of the record table.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "StandIns/ScriptRuntime/Object.h"

#include <cstdint>

namespace Brenvik
{
class RecordTable;

// Visible while the record table's current index is index.
class SelectionIndexPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(SelectionIndexPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t index = 0;
    Ref<RecordTable> recordTable;
};
} // namespace Brenvik
