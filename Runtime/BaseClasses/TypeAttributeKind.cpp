#include "Runtime/BaseClasses/TypeAttributeKind.h"

#include "Runtime/BaseClasses/TypeManager.h"

namespace TypeAttributeKindCpp
{
// Constant-initialised, so kinds may link from any point of start-up.
TypeAttributeKind* s_FirstLinked = nullptr;
} // namespace TypeAttributeKindCpp

TypeAttributeKind* TypeAttributeKind::GetFirstLinked()
{
    return TypeAttributeKindCpp::s_FirstLinked;
}

void TypeAttributeKind::SetTypeIndex(uint32_t typeIndex)
{
    if (typeIndex < kMaxRuntimeTypeCount)
        m_Bits[typeIndex >> 6] |= uint64_t(1) << (typeIndex & 63);
}

void TypeAttributeKind::ClearTypeIndices()
{
    for (uint64_t& word : m_Bits)
        word = 0;
}

void TypeAttributeKind::Link()
{
    m_Next = TypeAttributeKindCpp::s_FirstLinked;
    TypeAttributeKindCpp::s_FirstLinked = this;
    m_Linked = true;

    // A kind first asked for after the classes were numbered would otherwise keep an empty set.
    TypeManager* manager = GetTypeManagerPtr();
    if (manager == nullptr || !manager->AreTypesInitialized())
        return;
    const RuntimeTypeTable& table = manager->GetRuntimeTypes();
    for (uint32_t index = 0; index < table.count; ++index)
    {
        const TypeRecord* record = table.types[index];
        if (record == nullptr || record->isStripped)
            continue;
        for (uint64_t i = 0; i < record->attributeCount; ++i)
        {
            if (record->attributeList[i].kind == &m_Record)
                SetTypeIndex(index);
        }
    }
}
