#include "Runtime/Math/ColorSpace.h"

int32_t GetActiveColorSpace()
{
    // This build has no player settings object (found through the manager context), which is the
    // "not loaded" state: -1 is the defined answer then.
    return -1;
}
