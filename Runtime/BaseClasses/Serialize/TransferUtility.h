#pragma once
// Services on whole objects built on the transfer backends: an object's current type tree through
// the type-tree cache, comparing trees, finding a node by a dotted field path, writing an object's
// fields into a byte buffer and reading them back, copying one object's serialized state into
// another, and collecting every object reachable through followed references.
//
// Threads: no lock of their own. GenerateTypeTreeForObject may run on the loading thread (the cache
// looks up without a lock); the others belong to the thread that owns the objects.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>

class Object;
class TypeTree;
class TypeTreeIterator;

// True when a reading backend ran past the end of its data (a cut stored form); false for every
// other backend.
template <class TransferFunction> bool ReadRanOutOfData(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsSafeReading())
        return transfer.GetCachedReader().IsOutOfBounds();
    else
        return false;
}

// True when the tree came from, or went into, the cache. A null object gives false.
bool GenerateTypeTreeForObject(const Object* object, InstructionFlags flags, TypeTree& tree);

// Equal byte size, version, field and type name, the align bit (0x4000) and pairwise equal children
// in equal number. Indices, other meta flags and byte offsets are not compared.
bool TypeTreeEquals(const TypeTreeIterator& a, const TypeTreeIterator& b);

// "m_LocalPosition.x": each part must equal a child's name exactly. The null iterator when absent.
TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& start, const char* path);

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& buffer, InstructionFlags flags = 0);
void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& buffer, InstructionFlags flags = 0);

// Same class required ("Source and Destination Types do not match" otherwise); scene links of the
// destination stay as they were. Ends with the destination's CheckConsistency and AwakeFromLoad.
void CopySerialized(Object& source, Object& destination);

// Follows the references whose accumulated meta flags hold kMetaFollowReference.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(ids) {}
    int32_t GenerateInstanceID(int32_t instanceID, FieldMetaFlags metaFlags) override;

private:
    std::set<int32_t>& m_IDs;
    // Objects found whose references are still to follow: the outermost call follows them in a loop
    // rather than nesting a call per reference (a hierarchy's children chain deeper than calls could nest).
    dynamic_array<Object*> m_Pending{kMemTempAlloc};
    bool m_Following = false;
};

// The object itself and everything reachable from it through followed references (cycles end).
void CollectReferencedObjects(Object& object, std::set<int32_t>& ids);
