#include "Runtime/Scripting/IDSPGraph.h"

#include <atomic>

namespace IDSPGraphCpp
{
// Read by audio jobs on the mixing side while the main thread loads or unloads the module.
std::atomic<IDSPGraph*> s_Module{nullptr};
} // namespace IDSPGraphCpp

void SetDSPGraphModule(IDSPGraph* module)
{
    IDSPGraphCpp::s_Module.store(module, std::memory_order_release);
}

IDSPGraph* GetDSPGraphModule()
{
    return IDSPGraphCpp::s_Module.load(std::memory_order_acquire);
}
