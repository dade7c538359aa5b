#pragma once
// What every transfer backend holds first: the instruction flags of the operation and the
// managed-reference registry of the script object being transferred (null outside that transfer).
// The static predicates let a class's transfer function branch at compile time on the backend
// (for example to read an older stored form only in the converting reader).
//
// A transfer object lives for one operation on one object, on the stack of whoever runs it.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"

#include <cstdint>

class TransferBackendBase
{
public:
    explicit TransferBackendBase(InstructionFlags flags) : m_Flags(flags) {}

    InstructionFlags GetFlags() const { return m_Flags; }
    void SetFlags(InstructionFlags flags) { m_Flags = flags; }
    bool HasFlag(InstructionFlags flag) const { return (m_Flags & flag) != 0; }
    // Scene links (the game object of a component, a transform's parent and children) are left alone.
    bool SkipsSceneLinks() const { return HasFlag(kTransferSkipSceneLinks); }

    void* GetManagedReferenceRegistry() const { return m_ManagedReferenceRegistry; }
    void SetManagedReferenceRegistry(void* registry) { m_ManagedReferenceRegistry = registry; }
    // The allocator that a relocatable block being read takes its records and arrays from: set by
    // the block's owner just before it transfers the block's field (null otherwise). Opaque here;
    // the area that owns such blocks gives it its type.
    void* GetBlobAllocator() const { return m_BlobAllocator; }
    void SetBlobAllocator(void* allocator) { m_BlobAllocator = allocator; }

    static constexpr bool IsReading() { return false; }        // StreamedBinaryRead
    static constexpr bool IsWriting() { return false; }        // StreamedBinaryWrite
    static constexpr bool IsSafeReading() { return false; }    // SafeBinaryRead
    static constexpr bool IsGeneratingTypeTree() { return false; }
    static constexpr bool IsRemapping() { return false; }      // RemapPPtrTransfer
    // Any backend that stores into the object (the two readers).
    static constexpr bool IsReadingAny() { return false; }

    // Versions mean something only to the backends that describe or compare layouts.
    void SetVersion(int16_t version) {}
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int16_t version) const { return false; }
    bool IsVersionAtMost(int16_t version) const { return false; }
    bool DidReadLastField() const { return false; }

protected:
    InstructionFlags m_Flags;
    void* m_ManagedReferenceRegistry = nullptr;
    void* m_BlobAllocator = nullptr;
};
