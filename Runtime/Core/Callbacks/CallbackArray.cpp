#include "Runtime/Core/Callbacks/CallbackArray.h"

#include "Runtime/Logging/LogAssert.h"

void ReportCallbackRegistrationFailed()
{
    // The place is fixed rather than __FILE__ so the report reads the same in every build tree.
    LogWithMode(kModeFatalError, "Callback registration failed. Increase kMaxCallback.",
                "Runtime/Core/Callbacks/CallbackArray.h", 191);
}
