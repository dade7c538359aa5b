#pragma once
// What the building menus (the save slots) need to make a saved set of the player's placed objects anew; the level
// editor's placement tool implements it. Main thread.
#include "ScriptAPI/Core/Component.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
class ObjectStateListMessage;
}

namespace Brenvik
{
class IPlacedObjectLoader
{
    SCRIPT_INTERFACE(IPlacedObjectLoader)

public:
    // The player's objects made anew from the records (the ones there before go).
    virtual void ImportPlaced(ScriptRuntime::Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> records) = 0;
};
} // namespace Brenvik
