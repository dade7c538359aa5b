/*
 * Keeps one dictionary from name to grid behind an instance that the first get_Instance call makes
 * and later calls share.
 */
#include "Game/EditorTerrain/TerrainGridRegistry.h"

#include "Game/EditorTerrain/TerrainGrid.h"

namespace Brenvik
{
void TerrainGridRegistry::Ctor()
{
    System::Object::Ctor();
    grids = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, TerrainGrid>>();
}

Ref<TerrainGridRegistry> TerrainGridRegistry::get_Instance()
{
    if (!instance)
        instance = ScriptRuntime::New<TerrainGridRegistry>();
    return instance;
}

void TerrainGridRegistry::Register(Ref<System::String> name, Ref<TerrainGrid> grid)
{
    if (!System::String::IsNullOrEmpty(name.Get()))
        grids->set_Item(name, grid);
}

// Removal goes by name alone, so it drops whichever grid was registered last under that name.
void TerrainGridRegistry::Unregister(Ref<System::String> name)
{
    if (name)
        grids->Remove(name);
}

// An unknown or null name gives a null reference.
Ref<TerrainGrid> TerrainGridRegistry::Find(Ref<System::String> name)
{
    Ref<TerrainGrid> grid;
    if (name && grids->TryGetValue(name, ScriptRuntime::Out(grid)))
        return grid;
    return {};
}
} // namespace Brenvik
