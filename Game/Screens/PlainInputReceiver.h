#pragma once
// An input receiver the scenes name apart; it adds nothing to the base. Main thread.
#include "Game/Input/InputReceiver.h"

namespace Brenvik
{
class PlainInputReceiver final : public InputReceiver
{
    SCRIPT_CLASS(PlainInputReceiver, InputReceiver)
};
} // namespace Brenvik
