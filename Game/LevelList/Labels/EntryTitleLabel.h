#pragma once
// A menu label showing the translated title of its entry source's current entry (the entry's text
// key), or the empty text when hideText is set.
// It looks the key up in the text service; without one the key itself shows, and without a source, key
// or entry the empty text. Main thread.
#include "Game/LevelCatalog/EntryViews/IEntrySource.h"
#include "Game/UiState/BoundLabel.h"

namespace Brenvik
{
class LocalizationService;

class EntryTitleLabel final : public BoundLabel<IEntrySource>
{
    SCRIPT_CLASS(EntryTitleLabel, BoundLabel<IEntrySource>)

public:
    Ref<System::Object> OnInitialize() override;
    Ref<System::String> Format(Ref<IEntrySource> from) override;

    // Scene data.
    bool hideText = false;
    Ref<LocalizationService> texts;
};
} // namespace Brenvik
