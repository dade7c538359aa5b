#pragma once
// FieldValueGameRows: the field value stream's rows for the game classes declared in the areas above
// level data, each reading and writing Current (Game/LevelData/FieldValueStream.h). PointWithValue its
// point, then its value; PairWithCount its first, second and count; the two named entries their key (a
// string), then their bytes (an int32 count, then the bytes); OwnedFlaggedPoint its flag, value and point;
// OwnedPointWithValue its point and value. A null key or bytes raises NullReferenceException; the owner
// given to the owned reads must be a component (else InvalidCastException) or null. Main thread.
#include "Game/Bridge/Store/NamedBridgeEntry.h"
#include "Game/Bridge/Store/NamedPayloadEntry.h"
#include "Game/LevelData/FieldValueStream.h"
#include "Game/LevelScene/OwnedPointWithValue.h"
#include "Game/PhysicsComponents/OwnedFlaggedPoint.h"
#include "Game/PhysicsComponents/PairWithCount.h"
#include "Game/PhysicsComponents/PointWithValue.h"

namespace Brenvik
{
class FieldValueGameRows final : public System::Object
{
    SCRIPT_CLASS(FieldValueGameRows, System::Object)

public:
    static void WritePointWithValue(Ref<PointWithValue> value);
    static Ref<PointWithValue> ReadPointWithValue();
    static void WritePairWithCount(Ref<PairWithCount> value);
    static Ref<PairWithCount> ReadPairWithCount();
    static void WriteNamedBlobA(Ref<NamedBridgeEntry> value);
    static Ref<NamedBridgeEntry> ReadNamedBlobA();
    // The payload must be a byte array (else InvalidCastException).
    static void WriteNamedBlobB(Ref<NamedPayloadEntry> value);
    static Ref<NamedPayloadEntry> ReadNamedBlobB();
    static void WriteOwnedFlaggedPoint(Ref<OwnedFlaggedPoint> value);
    static Ref<OwnedFlaggedPoint> ReadOwnedFlaggedPoint(Ref<System::Object> owner);
    static void WriteOwnedPointWithValue(Ref<OwnedPointWithValue> value);
    static Ref<OwnedPointWithValue> ReadOwnedPointWithValue(Ref<System::Object> owner);

    // Puts the six rows into the stream's type table. Main thread, once, at the module's registration.
    SCRIPT_HIDDEN static void Install();
};
} // namespace Brenvik
