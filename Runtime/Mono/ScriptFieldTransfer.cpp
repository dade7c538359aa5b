/*
 * Publishes one pointer to a table of transfer functions: the release store pairs with the acquire
 * load, so a reader sees the table as filled before installation.
 */
#include "Runtime/Mono/ScriptFieldTransfer.h"

#include <atomic>

namespace ScriptFieldTransferCpp
{
std::atomic<const ScriptFieldTransfer*> s_Transfer{nullptr};
} // namespace ScriptFieldTransferCpp

void SetScriptFieldTransfer(const ScriptFieldTransfer* transfer)
{
    ScriptFieldTransferCpp::s_Transfer.store(transfer, std::memory_order_release);
}

const ScriptFieldTransfer* GetScriptFieldTransfer()
{
    return ScriptFieldTransferCpp::s_Transfer.load(std::memory_order_acquire);
}
