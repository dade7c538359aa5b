/*
 * Holds the bindings' two text queries, which answer from constants in the code without asking a
 * service.
 */
#include "Libraries/Diagnostics/Services/RewardedVideoBindings.h"

namespace OstrevanDiagnostics
{
Ref<System::String> RewardedVideoBindings::GetDescriptor()
{
    return System::String::FromUtf8(kDescriptor);
}

Ref<System::String> RewardedVideoBindings::GetServiceVersion()
{
    return System::String::FromUtf8("");
}
} // namespace OstrevanDiagnostics
