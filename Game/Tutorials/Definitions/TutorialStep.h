#pragma once
// TutorialStep: one step of a tutorial, its table row and the conditions its condition text gives. Main thread.
#include "Game/Tutorials/Definitions/TutorialCondition.h"
#include "Game/Tutorials/GameTables.h"

#include <cstdint>

namespace Brenvik
{
class TutorialStep final : public System::Object
{
    SCRIPT_CLASS(TutorialStep, System::Object)

public:
    void Ctor();

    Ref<TutorialRow> Row;
    Ref<System::Collections::Generic::List<TutorialCondition>> Conditions;
};
} // namespace Brenvik
