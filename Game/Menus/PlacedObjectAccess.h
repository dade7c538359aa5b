#pragma once
// What the building menus (the save slots, the clear button) need of the objects the player places in a
// level, which the level editor above the menus keeps: the set of the level's objects with their kinds and
// owner mark and their records, the loader that makes a saved set anew, the partner lookup, the remover
// and the undo recorder of removals. The level editor's registry, placement tool, portal pairs, factory
// and delete tool implement them. Main thread.
#include "ScriptAPI/Core/Component.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
class ObjectStateListMessage;
}

namespace Brenvik
{
// Every object of the level, in the set's order.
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

class IPlacedObjectLoader
{
    SCRIPT_INTERFACE(IPlacedObjectLoader)

public:
    // The player's objects made anew from the records (the ones there before go).
    virtual void ImportPlaced(ScriptRuntime::Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> records) = 0;
};

class IPlacedObjectLookup
{
    SCRIPT_INTERFACE(IPlacedObjectLookup)

public:
    // The object linked with this one (a portal's partner), or null.
    virtual ScriptRuntime::Ref<QuarnEngine::Component>
    FindPartnerObject(ScriptRuntime::Ref<QuarnEngine::Component> object) = 0;
};

class IObjectRemover
{
    SCRIPT_INTERFACE(IObjectRemover)

public:
    // Destroys the object's game object at once.
    virtual void RemoveObject(ScriptRuntime::Ref<QuarnEngine::Component> object) = 0;
};

class IUndoRecorder
{
    SCRIPT_INTERFACE(IUndoRecorder)

public:
    // Records into the open undo group what undoing the object's removal needs.
    virtual void RecordRemoval(ScriptRuntime::Ref<QuarnEngine::Component> object) = 0;
};
} // namespace Brenvik
