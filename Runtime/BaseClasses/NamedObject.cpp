#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <cstring>

QUARN_IMPLEMENT_OBJECT(NamedObject, 130, "", TypeFlags::Abstract)

namespace NamedObjectCpp
{
// Hidden, and the name is not edited as a plain field.
constexpr FieldMetaFlags kNameMetaFlags = kMetaHidden | kMetaNameNotEditable;
} // namespace NamedObjectCpp

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(GetName(), name) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}

template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapping())
    {
        // A name holds no reference.
    }
    else if constexpr (TransferFunction::IsReadingAny())
    {
        core::string text(GetName(), kMemTempAlloc);
        transfer.Transfer(text, CommonTypeName("m_Name"), NamedObjectCpp::kNameMetaFlags);
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (!transfer.DidReadLastField())
                return;
        }
        // Names read from data belong to the string pool, whatever object holds them.
        m_Name.assign(text.c_str(), kMemString);
    }
    else
    {
        core::string view = core::string::create_from_external(GetName(), kMemTempAlloc);
        transfer.Transfer(view, CommonTypeName("m_Name"), NamedObjectCpp::kNameMetaFlags);
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(NamedObject)
