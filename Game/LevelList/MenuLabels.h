#pragma once
// Menu labels showing a translated text their source chooses. TextKeyLabel shows the text of its source's
// key (a TextKeyHolder, which scene data or another component sets); EntryTitleLabel shows the title of
// its entry source's current entry (the entry's text key), or the empty text when hideText is set. Both
// look the key up in the text service; without one the key itself shows, and without a source, key or
// entry the empty text. Main thread.
#include "Game/LevelCatalog/EntryViews/IEntrySource.h"
#include "Game/UiState/BoundLabel.h"

namespace Brenvik
{
class LocalizationService;

// A text key a label shows; setting it refreshes the labels that follow it.
class TextKeyHolder final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TextKeyHolder, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::String> get_Key() { return key; }
    // Stores the key, then notifies.
    void set_Key(Ref<System::String> value);

    Ref<System::String> key;
};

class TextKeyLabel final : public BoundLabel<TextKeyHolder>
{
    SCRIPT_CLASS(TextKeyLabel, BoundLabel<TextKeyHolder>)

public:
    // The label's routine (its text and source) with the text service's resolution.
    Ref<System::Object> OnInitialize() override;
    Ref<System::String> Format(Ref<TextKeyHolder> from) override;

    Ref<LocalizationService> texts;
};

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
