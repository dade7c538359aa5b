#pragma once
// LevelGeometry: the bridge's shape rules that placing a link asks about: whether a new road link's slope
// lets vehicles drive on it, whether a new segment continues links already there, and segment equality.
// Model units, degrees. Main thread only (it reads the controller's joints).
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace KolvaneProtocolBuffersModel
{
class PackedSegment;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class BridgeController;
class BridgeLink;

class LevelGeometry final : public System::Object
{
    SCRIPT_CLASS(LevelGeometry, System::Object)

public:
    // Drivable when the segment is at most slopeLimit from the horizontal and bends by at most bendLimit
    // against every drivable link already joined at its end joints.
    static bool IsDrivableSlope(Ref<KolvaneProtocolBuffersModel::PackedSegment> segment,
                                Ref<BridgeController> controller, float slopeLimit, float bendLimit);
    // The same decision with one link left out, as if it were gone (a preview link about to be moved).
    SCRIPT_HIDDEN static bool IsDrivableSlopeIgnoring(Ref<KolvaneProtocolBuffersModel::PackedSegment> segment,
                                                      Ref<BridgeController> controller, float slopeLimit,
                                                      float bendLimit, const BridgeLink* ignored);
    // True when a link of the same kind ends where the segment starts or ends.
    static bool ContinuesLinks(Ref<KolvaneProtocolBuffersModel::PackedSegment> segment,
                               Ref<System::Collections::Generic::List<BridgeLink>> links);
    // Same mode, same kind, same points.
    static bool SegmentsEqual(Ref<KolvaneProtocolBuffersModel::PackedSegment> a,
                              Ref<KolvaneProtocolBuffersModel::PackedSegment> b);
    // The angle between two directions read as lines: 0 to 90 degrees.
    static float LineAngle(QuarnEngine::Vector2 a, QuarnEngine::Vector2 b);
};
} // namespace Brenvik
