/*
 * Stores the configuration given to ServiceStubA, and creates the entries lists of ServiceStubB
 * and ServiceStubC before the Ctor of their shared base runs.
 */
#include "Libraries/Plugins/Services/ServiceStubs.h"

namespace OstrevanPlugins
{
// Null is accepted for either argument and still reports success.
int32_t ServiceStubA::Configure(Ref<System::String> key, Ref<System::String> value)
{
    configuredKey = key;
    configuredValue = value;
    return kSuccess;
}

void ServiceStubB::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    UnavailableService::Ctor();
}

void ServiceStubC::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<ServiceResult>>();
    UnavailableService::Ctor();
}
} // namespace OstrevanPlugins
