#include "Runtime/Math/ColorSpace.h"

int32_t GetActiveColorSpace()
{
    // The player settings (found through the manager context) do not exist in this build yet, which
    // is exactly the "not loaded" state: -1 is the defined answer then. Read the setting here once
    // the player settings manager is available.
    return -1;
}
