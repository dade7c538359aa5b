#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"

RemapPPtrTransfer::RemapPPtrTransfer(InstructionFlags flags, bool storeReturnedIDs)
    : TransferBackendBase(flags), m_MetaFlagStack(kMemSerialization), m_StoreReturnedIDs(storeReturnedIDs)
{
    m_MetaFlagStack.reserve(16);
    m_MetaFlagStack.push_back(0);
}

void RemapPPtrTransfer::PushMetaFlag(FieldMetaFlags flags)
{
    m_CurrentMetaFlags |= flags;
    m_MetaFlagStack.push_back(m_CurrentMetaFlags);
}

void RemapPPtrTransfer::PopMetaFlag()
{
    // The bottom entry (0) stays: a pop without its push must not empty the stack.
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}
