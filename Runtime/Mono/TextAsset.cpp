#include "Runtime/Mono/TextAsset.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(TextAsset, 49, "", TypeFlags::None)

namespace TextAssetCpp
{
// Hidden, and the string node aligns after its bytes.
constexpr FieldMetaFlags kScriptMetaFlags = kMetaHidden | 0x4000000;
} // namespace TextAssetCpp

template <class TransferFunction> void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapping())
    {
        // The bytes hold no reference.
    }
    else
    {
        transfer.Transfer(m_Script, "m_Script", TextAssetCpp::kScriptMetaFlags);
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(TextAsset)
