#pragma once
// GameTables: the game's tables read from CSV text assets (CsvTable), one a scene. The tutorial table's
// header row names its eight columns ("Label", "Command", "Argument", "Description", "Voice",
// "WaitEvent", "Condition", "Platforms") in any order; more columns are ignored, and a row short of
// fields reads the missing ones as empty. Platforms are the standard library's platform numbers
// separated by ';' (blanks around a number allowed, empty for every platform). A header without one of
// the columns refuses the table with one error naming the file and the columns; a row that does not
// parse (broken quoting, a platform that is not a number) is left out with one error naming the file
// and its line, and the rest loads. Bytes that are not UTF-8 read as U+FFFD. Main thread.
#include "Game/Tutorials/TutorialRow.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstddef>
#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class GameTables final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(GameTables, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kColumns[] = {"Label", "Command", "Argument", "Description",
                                                             "Voice", "WaitEvent", "Condition", "Platforms"};
    SCRIPT_HIDDEN static constexpr char kPlatformSeparator = ';';

    bool IsSingletonObject() override { return true; }

    // The tutorial table's rows in table order, read from tutorialTable on the first call (empty without
    // an asset).
    Ref<System::Collections::Generic::List<TutorialRow>> get_TutorialRows();
    // Rows made elsewhere (a table built in code) in place of the asset's.
    void set_TutorialRows(Ref<System::Collections::Generic::List<TutorialRow>> rows) { tutorialRows = rows; }
    // The rows of a tutorial table's bytes; errors name fileName.
    SCRIPT_HIDDEN static Ref<System::Collections::Generic::List<TutorialRow>> ReadTutorialRows(
        Ref<System::String> fileName, const uint8_t* bytes, size_t size);

    // Scene data.
    Ref<QuarnEngine::TextAsset> tutorialTable;

private:
    Ref<System::Collections::Generic::List<TutorialRow>> tutorialRows;
};
} // namespace Brenvik
