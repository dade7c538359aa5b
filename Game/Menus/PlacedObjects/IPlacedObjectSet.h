#pragma once
// What the building menus (the save slots, the clear button) need of the objects the player places in a level, which
// the level editor above the menus keeps: the set of the level's objects with their kinds, owner mark and records. The
// level editor's registry implements it. Main thread.
#include "ScriptAPI/Core/Component.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
// Every object of the level, in the set's order.
class ObjectStateListMessage;
}

namespace Brenvik
{
class IPlacedObjectSet
{
    SCRIPT_INTERFACE(IPlacedObjectSet)

public:
    // One record per object the player placed.
    virtual ScriptRuntime::Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> ExportPlaced() = 0;
    virtual int32_t get_PlacedObjectCount() = 0;
    virtual ScriptRuntime::Ref<QuarnEngine::Component> GetPlacedObject(int32_t index) = 0;
    virtual int32_t GetPlacedObjectKind(int32_t index) = 0;
    virtual bool IsPlacedByPlayer(int32_t index) = 0;
};
} // namespace Brenvik
