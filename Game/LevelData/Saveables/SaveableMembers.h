#pragma once
// What of a component class is saved with its level object, through the runtime's reflection (the registered records,
// so hidden members never count). GetFields: its fields of every kind (instance and static, public and not, its bases'
// public and protected ones included) that carry SaveableMemberAttribute, each with its marker, in declaration order.
// GetProperties: its properties whose getter carries the marker, in declaration order, each with the setter of the same
// name (null when there is none). Fields are handled before properties. Each class's lists are made on its first call
// and then kept (classes do not change once registered): the loader asks for them for every component it places.
// Callers read the lists and never change them. Main thread.
#include "Game/LevelData/Saveables/FieldAttributePair.h"
#include "Game/LevelData/Saveables/PropertyAttributePair.h"
#include "Game/LevelData/Saveables/SaveableMemberAttribute.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SaveableMembers final : public System::Object
{
    SCRIPT_CLASS(SaveableMembers, System::Object)

public:
    static Ref<System::Collections::Generic::List<FieldAttributePair>> GetFields(Ref<System::Type> type);
    static Ref<System::Collections::Generic::List<PropertyAttributePair>> GetProperties(Ref<System::Type> type);
    // Whether the class (or a base) carries SaveableComponentAttribute (kept per class as the lists).
    static bool IsSaveable(Ref<System::Type> type);

private:
    static Ref<System::Collections::Generic::List<FieldAttributePair>> CollectFields(Ref<System::Type> type);
    static Ref<System::Collections::Generic::List<PropertyAttributePair>> CollectProperties(Ref<System::Type> type);

    static inline Ref<System::Collections::Generic::Dictionary<System::Type, System::Collections::Generic::List<FieldAttributePair>>>
        fieldLists;
    static inline Ref<System::Collections::Generic::Dictionary<System::Type, System::Collections::Generic::List<PropertyAttributePair>>>
        propertyLists;
    static inline Ref<System::Collections::Generic::Dictionary<System::Type, bool>> saveableClasses;
};
} // namespace Brenvik
