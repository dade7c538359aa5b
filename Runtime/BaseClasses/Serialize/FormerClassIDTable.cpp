/*
 * Fills a heap-allocated hash map from the attributes of the registered types, then answers
 * lookups from it without a lock, so no build or clear may overlap a lookup. While no table
 * exists, IDs from zero up come back unchanged.
 */
#include "Runtime/BaseClasses/Serialize/FormerClassIDTable.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/TypeAttributeKind.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace FormerClassIDTableCpp
{
using Table = core::hash_map<int32_t, int32_t>;
Table* s_Table = nullptr;
} // namespace FormerClassIDTableCpp

void FormerClassIDTable_Build()
{
    using namespace FormerClassIDTableCpp;
    FormerClassIDTable_Clear();
    s_Table = QUARN_NEW_ARGS(Table, kMemSerialization, kMemSerialization);
    TypeManager* manager = GetTypeManagerPtr();
    // With no manager the new table stays empty, which lookups treat like no table.
    if (manager == nullptr)
        return;
    const TypeRecord* kind = TypeAttributeKind::GetRecord<FormerClassIDAttribute>();
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    manager->GetRegisteredTypes(types);
    for (const TypeRecord* type : types)
    {
        for (uint64_t i = 0; i < type->attributeCount; ++i)
        {
            const TypeAttributeEntry& entry = type->attributeList[i];
            // Assignment overwrites: if two types name the same former ID, the later one in the
            // list wins.
            if (entry.kind == kind && entry.value != nullptr)
                (*s_Table)[static_cast<const FormerClassIDAttribute*>(entry.value)->classID] = type->classID;
        }
    }
}

void FormerClassIDTable_Clear()
{
    using namespace FormerClassIDTableCpp;
    if (s_Table != nullptr)
        QUARN_DELETE(s_Table, kMemSerialization);
    // Reset so that a later lookup or a second clear does not touch the freed map.
    s_Table = nullptr;
}

int32_t FormerClassIDTable_Lookup(int32_t classID)
{
    if (classID < 0)
        return -1;
    if (FormerClassIDTableCpp::s_Table != nullptr)
    {
        // One step only: with 5 to 7 and 7 to 9 stored, 5 gives 7.
        if (const int32_t* current = FormerClassIDTableCpp::s_Table->find_value(classID))
            return *current;
    }
    return classID;
}

bool IsRemappedClass(const TypeRecord* type)
{
    return type != nullptr && FormerClassIDTable_Lookup(type->classID) != type->classID;
}
