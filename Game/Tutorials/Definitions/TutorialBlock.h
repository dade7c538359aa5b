#pragma once
// TutorialBlock: one level's tutorial as the tutorial table authors it, the steps from the row labelled with
// the level id to the row labelled with the end marker. Main thread.
#include "Game/Tutorials/Definitions/TutorialStep.h"
#include "Game/Tutorials/GameTables.h"

#include <cstdint>

namespace Brenvik
{
class TutorialBlock final : public System::Object
{
    SCRIPT_CLASS(TutorialBlock, System::Object)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<TutorialStep>> Steps;
};
} // namespace Brenvik
