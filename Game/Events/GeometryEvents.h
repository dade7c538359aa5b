#pragma once
// GeometryEvents: GeometryRebuilt, raised after a level mesh builder rebuilt the meshes of an object, so
// what follows an object's outline (the editor's handles) can place itself again. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class GeometryEvents final : public System::Object
{
    SCRIPT_CLASS(GeometryEvents, System::Object)

public:
    SCRIPT_STATIC_EVENT_ON(GeometryRebuilt, geometryRebuilt, System::Action<>)
    static void RaiseGeometryRebuilt();

    static inline Ref<System::Action<>> geometryRebuilt;
};
} // namespace Brenvik
