#pragma once
// A menu panel with only the base's behaviour: the default state and what other components set. Main
// thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class PlainPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(PlainPanel, UiVisibilityController)

public:
    void Ctor();
};
} // namespace Brenvik
