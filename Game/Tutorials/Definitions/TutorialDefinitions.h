#pragma once
// TutorialDefinitions: the tutorials read from the tutorial table: a block of steps a level, its first row
// labelled with the level id and its last the row labelled with the end marker; rows outside a block are
// ignored. On a ShowPopup1, 3 or 4 row the text is the label to jump to after Continue. Loading records every
// tutorial id in the completion store (false when it is new, a done id stays done) and warns about rows that
// cannot work as authored, once each. A row that cannot be read (a timeout without a number, no condition text)
// and a second block of an id already loaded are left out with one error naming the row; the rest loads. Main
// thread.
#include "Game/Tutorials/Definitions/TutorialBlock.h"
#include "Game/Tutorials/Definitions/TutorialCondition.h"
#include "Game/Tutorials/GameTables.h"

#include <cstdint>

namespace Brenvik
{
class NamedFlagStore;

class TutorialDefinitions final : public System::Object
{
    SCRIPT_CLASS(TutorialDefinitions, System::Object)

public:
    SCRIPT_HIDDEN static constexpr const char* kLoadingText = "Tutorials: loading the tutorial table";

    // The blocks of the rows into blocks; store (when not null) records each id.
    static void LoadDefinitions(Ref<System::Collections::Generic::List<TutorialRow>> rows, Ref<System::Collections::Generic::Dictionary<System::String, TutorialBlock>> blocks,
                                Ref<NamedFlagStore> store);
    // The authoring warnings of the row, then its step appended to the block. False, with one error
    // naming rowNumber, when the row's condition cannot be read: nothing is appended.
    static bool AddRow(Ref<TutorialRow> row, Ref<TutorialBlock> block, int32_t rowNumber);
    // Appends the conditions of an event list ("A:L1,B"; blanks removed first, empty adds nothing).
    static void ParseConditionList(Ref<System::String> text, Ref<System::Collections::Generic::List<TutorialCondition>> conditions);
    // A warning; a plain log entry in the editor.
    static void LogAuthoringWarning(Ref<System::String> text);
};
} // namespace Brenvik
