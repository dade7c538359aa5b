#pragma once
// TerrainGridRegistry: the terrain grids of the scene by name (LevelArea's two names); a grid registers
// while enabled. Made on first use and kept by the class; a destroyed grid reads null. Main thread.
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class TerrainGrid;

class TerrainGridRegistry final : public System::Object
{
    SCRIPT_CLASS(TerrainGridRegistry, System::Object)

public:
    void Ctor();

    static Ref<TerrainGridRegistry> get_Instance();
    // Never makes one.
    static bool DoesInstanceExist() { return static_cast<bool>(instance); }

    // Replaces an earlier grid of that name; a null or empty name is ignored.
    void Register(Ref<System::String> name, Ref<TerrainGrid> grid);
    void Unregister(Ref<System::String> name);
    Ref<TerrainGrid> Find(Ref<System::String> name);

    Ref<System::Collections::Generic::Dictionary<System::String, TerrainGrid>> grids;
    static inline Ref<TerrainGridRegistry> instance;
};
} // namespace Brenvik
