#pragma once
// The section button: chooses a section of the record table and starts the run where the level allows it; the
// level state is the StateBroadcaster singleton, taken at the click. A menu button whose click runs one operation
// of another component; a reference resolved after the base button's initialisation and not found is logged then,
// and a click without it raises NullReferenceException. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

#include <cstdint>

namespace Brenvik
{
class LevelSource;
class RecordTable;

class SectionButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(SectionButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    // Chooses its section in the record table and starts the run (kSimulation, forced) only when the level
    // allows the section (its IsModeOpen), changing nothing otherwise.
    void OnClick() override;

    // Scene data.
    int32_t sectionIndex = 0;
    Ref<LevelSource> levelSource;
    Ref<RecordTable> sectionSelection;
};
} // namespace Brenvik
