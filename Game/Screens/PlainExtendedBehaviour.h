#pragma once
// An extended behaviour the scenes name apart; it adds nothing to the base. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class PlainExtendedBehaviour final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PlainExtendedBehaviour, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
