#pragma once
// PlainRecord: a first-table record of the kind "Plain". Main thread.
#include "Game/BuildingInput/Tables/TableRecord.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Brenvik
{
class PlainRecord final : public TableRecord
{
    SCRIPT_CLASS(PlainRecord, TableRecord)
};
} // namespace Brenvik
