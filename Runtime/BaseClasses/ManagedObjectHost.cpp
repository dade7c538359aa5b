/*
 * Answers whether a class hosts a script object from one bit per type, and walks the class's
 * attribute list for the accessor only after that bit is found set.
 */
#include "Runtime/BaseClasses/ManagedObjectHost.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeAttributeKind.h"

void RegisterManagedObjectHostTypes()
{
    TypeAttributeKind::Get<ManagedObjectHostAttribute>();
}

bool IsManagedObjectHostType(uint32_t runtimeTypeIndex)
{
    // A type not yet numbered has no bit to test.
    if (runtimeTypeIndex == kUndefinedTypeIndex)
        return false;
    return TypeAttributeKind::Get<ManagedObjectHostAttribute>().HasTypeIndex(runtimeTypeIndex);
}

IManagedObjectHost* GetManagedObjectHost(Object* object)
{
    if (object == nullptr || !IsManagedObjectHostType(object->GetRuntimeTypeIndex()))
        return nullptr;
    // Attribute kinds are compared by record address, so the cast below is reached only for this
    // kind.
    const TypeRecord* kind = TypeAttributeKind::GetRecord<ManagedObjectHostAttribute>();
    // A set bit means the class's own attribute list names the kind (bits are set per class).
    const TypeRecord* type = object->GetTypeRecord();
    for (uint64_t i = 0; i < type->attributeCount; ++i)
        if (type->attributeList[i].kind == kind)
            return static_cast<const ManagedObjectHostAttribute*>(type->attributeList[i].value)->getHost(object);
    return nullptr;
}
