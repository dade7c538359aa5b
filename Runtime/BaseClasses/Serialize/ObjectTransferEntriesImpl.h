#pragma once
// Implementation side of ObjectTransferEntries.h: include it in the class's .cpp, define the class's
// Transfer function, then expand QUARN_IMPLEMENT_TRANSFER_ENTRIES(ClassName) in the class's namespace
// (QUARN_INSTANTIATE_TRANSFER(ClassName) for a record that is not an object).
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"

// The root field "Base" of type-tree generation: typed with the class name, addressed at the object.
template <class T> void TransferObjectRoot(T& object, GenerateTypeTree& transfer)
{
    transfer.BeginTransfer(CommonTypeName("Base"), object.GetTypeRecord()->name, &object, kNoMetaFlags);
    object.Transfer(transfer);
    transfer.EndTransfer();
}

// The root record of the converting reader: the class name keys the renames of the object's fields.
template <class T> void TransferObjectRoot(T& object, SafeBinaryRead& transfer)
{
    if (transfer.BeginTransfer(CommonTypeName("Base"), object.GetTypeRecord()->name, nullptr, true) ==
        SafeBinaryRead::kFieldAbsent)
        return;
    object.Transfer(transfer);
    transfer.EndTransfer();
}

// The Transfer function of a class (an object class or a plain record transferred as a field) for
// every backend, emitted in the .cpp that defines it: callers in other files see only the
// declaration, and an optimising compiler emits no copy of a function it has inlined everywhere
// here. Expand it after the definition, in the class's namespace (Tools/TransferCheck insists).
#define QUARN_INSTANTIATE_TRANSFER(ClassName)                                                                      \
    template void ClassName::Transfer<StreamedBinaryWrite>(StreamedBinaryWrite&);                                  \
    template void ClassName::Transfer<StreamedBinaryRead>(StreamedBinaryRead&);                                    \
    template void ClassName::Transfer<RemapPPtrTransfer>(RemapPPtrTransfer&);                                      \
    template void ClassName::Transfer<GenerateTypeTree>(GenerateTypeTree&);                                        \
    template void ClassName::Transfer<SafeBinaryRead>(SafeBinaryRead&);

#define QUARN_IMPLEMENT_TRANSFER_ENTRIES(ClassName)                                                                \
    void ClassName::TransferWrite(StreamedBinaryWrite& transfer) { Transfer(transfer); }                           \
    void ClassName::TransferRead(StreamedBinaryRead& transfer) { Transfer(transfer); }                             \
    void ClassName::TransferRemapPPtr(RemapPPtrTransfer& transfer) { Transfer(transfer); }                         \
    void ClassName::TransferTypeTree(GenerateTypeTree& transfer) { TransferObjectRoot(*this, transfer); }          \
    void ClassName::TransferSafeRead(SafeBinaryRead& transfer) { TransferObjectRoot(*this, transfer); }            \
    QUARN_INSTANTIATE_TRANSFER(ClassName)
