#pragma once
// The five transfer entries of an engine class (the virtual operations Object declares, one per
// backend) around the class's one transfer function (an example is at the macros). The type-tree
// and converting-read entries wrap the fields in a root field "Base" whose type name is the class's
// registered name; the streamed and remapping entries transfer the fields alone. This header only
// declares; the implementation macro is in ObjectTransferEntriesImpl.h.

class StreamedBinaryWrite;
class StreamedBinaryRead;
class RemapPPtrTransfer;
class GenerateTypeTree;
class SafeBinaryRead;

//     // MyComponent.h, in the class body after QUARN_DECLARE_OBJECT:
//     QUARN_DECLARE_TRANSFER_ENTRIES
//     // MyComponent.cpp, after the definition of MyComponent::Transfer:
//     template <class TransferFunction> void MyComponent::Transfer(TransferFunction& transfer)
//     {
//         Super::Transfer(transfer);               // the base class's fields first
//         transfer.Transfer(m_Speed, "m_Speed");
//     }
//     QUARN_IMPLEMENT_TRANSFER_ENTRIES(MyComponent)
#define QUARN_DECLARE_TRANSFER_ENTRIES                                                                             \
public:                                                                                                            \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);                                   \
    void TransferWrite(StreamedBinaryWrite& transfer) override;                                                    \
    void TransferRead(StreamedBinaryRead& transfer) override;                                                      \
    void TransferRemapPPtr(RemapPPtrTransfer& transfer) override;                                                  \
    void TransferTypeTree(GenerateTypeTree& transfer) override;                                                    \
    void TransferSafeRead(SafeBinaryRead& transfer) override;
