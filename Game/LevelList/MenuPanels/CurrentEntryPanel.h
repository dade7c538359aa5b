#pragma once
// A menu panel visible while its view shows the very entry that is the source's current one. Main thread.
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/EntryViews/IEntrySource.h"
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// Resolves its view and source after the base's default state and refreshes at their changes.
class CurrentEntryPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(CurrentEntryPanel, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<EntryView> view;
    Ref<IEntrySource> entrySource;
};
} // namespace Brenvik
