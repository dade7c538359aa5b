#pragma once
// LevelItemLabel: a level item's number or title, by mode. 0: the level's number (its sequence number,
// decimal), a fixed text for an item that is not a level; 2: the title; 3: the level's number text, a
// separator and the title; 1 and every other mode: no text. A level's title is its text key (its id)
// looked up in the text table; any other item's title is its id unchanged. No item: no text. Main thread.
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/UiState/BoundLabel.h"

#include <cstdint>

namespace Brenvik
{
class LocalizationService;

class LevelItemLabel final : public BoundLabel<EntryView>
{
    SCRIPT_CLASS(LevelItemLabel, BoundLabel<EntryView>)

public:
    static constexpr int32_t kNumber = 0;
    static constexpr int32_t kNoText = 1;
    static constexpr int32_t kTitle = 2;
    static constexpr int32_t kNumberAndTitle = 3;

    // The label's routine (its text and item source) with the text table's resolution.
    Ref<System::Object> OnInitialize() override;
    Ref<System::String> Format(Ref<EntryView> from) override;

    // Scene data.
    int32_t mode = kNoText;
    Ref<LocalizationService> texts;
};
} // namespace Brenvik
