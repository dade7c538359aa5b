#pragma once
// A text source of the level scenes showing its number between two fixed texts. Main thread.
#include "Game/Menus/Texts/TextDisplay.h"

#include <cstdint>

namespace Brenvik
{
class NumberText final : public TextDisplay
{
    SCRIPT_CLASS(NumberText, TextDisplay)

public:
    Ref<System::String> GetText() override;

    SCRIPT_HIDDEN static constexpr const char* kBefore = "(";
    SCRIPT_HIDDEN static constexpr const char* kAfter = ")";

    int32_t number = 1;
};
} // namespace Brenvik
