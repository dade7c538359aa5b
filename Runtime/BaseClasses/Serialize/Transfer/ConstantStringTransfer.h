#pragma once
// Transfer of a ConstantString (object names) as a "string" field. Reading assigns the text under the
// reading backend's memory label (the label of the object being read).
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"

template <> struct TransferValueTraits<ConstantString> : DefaultTransferTraits<ConstantString>
{
    static constexpr bool kAcceptsOtherType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinimumStoredSize = 4;
    static const char* GetTypeString() { return CommonTypeName("string"); }
    template <class TransferFunction> static void Transfer(ConstantString& value, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReadingAny())
        {
            // Starts from the current text, which an absent stored array leaves as it is.
            core::string text(value.c_str() != nullptr ? value.c_str() : "", kMemTempAlloc);
            transfer.TransferArrayField(text, kMetaHidden);
            value.assign(text.c_str(), transfer.GetMemoryLabel());
        }
        else if constexpr (!TransferFunction::IsRemapping())
        {
            const char* text = value.c_str() != nullptr ? value.c_str() : "";
            core::string view = core::string::create_from_external(text, kMemTempAlloc);
            transfer.TransferArrayField(view, kMetaHidden);
        }
    }
};
