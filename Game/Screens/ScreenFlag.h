#pragma once
// A flag of the screen that views follow: a change notifies them. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class ScreenFlag final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ScreenFlag, Ostrevan::ExtendedBehaviour)

public:
    bool get_isSet() { return isSet; }
    // A change notifies what follows the flag.
    void set_isSet(bool value);

    bool isSet = false;
};
} // namespace Brenvik
