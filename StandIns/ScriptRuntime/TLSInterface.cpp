#include "StandIns/ScriptRuntime/TLSInterface.h"

#include <atomic>

namespace ScriptRuntime
{
namespace TLSInterfaceCpp
{
std::atomic<const TLSInterface*> s_Table{nullptr};
} // namespace TLSInterfaceCpp

void InstallTLSInterface(const TLSInterface* table)
{
    TLSInterfaceCpp::s_Table.store(table, std::memory_order_release);
}

const TLSInterface* GetTLSInterface()
{
    return TLSInterfaceCpp::s_Table.load(std::memory_order_acquire);
}
} // namespace ScriptRuntime
