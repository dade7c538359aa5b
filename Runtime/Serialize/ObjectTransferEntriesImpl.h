#pragma once
// Implementation side of ObjectTransferEntries.h: include it in the class's .cpp, define the class's
// Transfer function, then expand QUARN_IMPLEMENT_TRANSFER_ENTRIES(ClassName) in the class's namespace.
#include "Runtime/Serialize/ObjectTransferEntries.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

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

#define QUARN_IMPLEMENT_TRANSFER_ENTRIES(ClassName)                                                                \
    void ClassName::TransferWrite(StreamedBinaryWrite& transfer) { Transfer(transfer); }                           \
    void ClassName::TransferRead(StreamedBinaryRead& transfer) { Transfer(transfer); }                             \
    void ClassName::TransferRemapPPtr(RemapPPtrTransfer& transfer) { Transfer(transfer); }                         \
    void ClassName::TransferTypeTree(GenerateTypeTree& transfer) { TransferObjectRoot(*this, transfer); }          \
    void ClassName::TransferSafeRead(SafeBinaryRead& transfer) { TransferObjectRoot(*this, transfer); }            \
    template void ClassName::Transfer<StreamedBinaryWrite>(StreamedBinaryWrite&);                                  \
    template void ClassName::Transfer<StreamedBinaryRead>(StreamedBinaryRead&);                                    \
    template void ClassName::Transfer<RemapPPtrTransfer>(RemapPPtrTransfer&);                                      \
    template void ClassName::Transfer<GenerateTypeTree>(GenerateTypeTree&);                                        \
    template void ClassName::Transfer<SafeBinaryRead>(SafeBinaryRead&);
