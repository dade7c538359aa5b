#pragma once
// Whether two box or sphere colliders overlap, worked out from their shapes and transforms alone (no
// physics query). Main thread.
#include "ScriptAPI/Physics/Collider.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class ColliderOverlap final : public System::Object
{
    SCRIPT_CLASS(ColliderOverlap, System::Object)

public:
    // A box and a sphere in either order, or two spheres; any other pair (two boxes among them) logs
    // an error and answers false.
    static bool Overlaps(ScriptRuntime::Ref<QuarnEngine::Collider> a, ScriptRuntime::Ref<QuarnEngine::Collider> b);
    static bool BoxOverlapsSphere(ScriptRuntime::Ref<QuarnEngine::BoxCollider> box,
                                  ScriptRuntime::Ref<QuarnEngine::SphereCollider> sphere);
    static bool SpheresOverlap(ScriptRuntime::Ref<QuarnEngine::SphereCollider> a,
                               ScriptRuntime::Ref<QuarnEngine::SphereCollider> b);
};
} // namespace Ostrevan
