#pragma once
// The registry's access to Object's private state. Only the object base's own files include this.
#include "Runtime/BaseClasses/Object.h"

class ObjectRegistryAccess
{
public:
    static TypeRecord& ObjectTypeRecord() { return Object::s_TypeRecord; }
    static void SetInstanceID(Object& object, int32_t instanceID) { object.m_InstanceID = instanceID; }
    static void SetRuntimeTypeIndex(Object& object, uint32_t typeIndex) { object.SetRuntimeTypeIndex(typeIndex); }
    static void ReleaseEventList(Object& object) { object.ReleaseEventList(); }
    // Runs the (virtual) destructor; the memory stays.
    static void Destruct(Object* object) { object->~Object(); }
};
