#pragma once
// A menu panel visible while the source's current entry has one of its names (ordinal equality). Main
// thread.
#include "Game/LevelCatalog/EntryViews/NamedEntryHolder.h"
#include "Game/UiState/UiVisibilityController.h"
#include "StandIns/ScriptRuntime/List.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

// Named "tutorial" and "sandbox" unless the scene gives other names.
class NamedEntryPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(NamedEntryPanel, UiVisibilityController)

public:
    SCRIPT_HIDDEN static constexpr const char* kFirstName = "tutorial";
    SCRIPT_HIDDEN static constexpr const char* kSecondName = "sandbox";

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<NamedEntryHolder> source;
    Ref<System::Collections::Generic::List<System::String>> names;
};
} // namespace Brenvik
