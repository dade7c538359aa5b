#pragma once
// The menu view of the catalogue's current group.
#include "Game/LevelCatalog/CatalogEntry.h"
#include "Game/LevelCatalog/LevelGroup.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelGroupView : public Ostrevan::ModelView<LevelGroup>
{
    SCRIPT_CLASS(LevelGroupView, Ostrevan::ModelView<LevelGroup>)
};
} // namespace Brenvik
