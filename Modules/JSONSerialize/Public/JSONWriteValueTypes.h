#pragma once
// The JSON shapes the writer gives the engine's value types: each is an object whose members follow in
// a fixed order, "serializedVersion" (a decimal string) first where the type is versioned. Engine
// records and the JSON-write script-field commands both write through these.
#include "Modules/JSONSerialize/Public/JSONValueShapes.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/MonoSerialization/GUIStyleLayout.h"
#include "Runtime/MonoSerialization/StoredValueForms.h"

// A managed reference as written: {"id": n}, n the writer's registry id of the referenced object.
struct JSONManagedReferenceId
{
    int32_t id = 0;
};
// An element of an array of managed references: {"reference": {"id": n}}.
struct JSONManagedReferenceItem
{
    int32_t id = 0;
};

void JSONWriteValue(JSONWrite& writer, const Vector2f& value);
void JSONWriteValue(JSONWrite& writer, const Vector3f& value);
void JSONWriteValue(JSONWrite& writer, const Vector4f& value);
void JSONWriteValue(JSONWrite& writer, const Quaternionf& value);
void JSONWriteValue(JSONWrite& writer, const Int2Storage& value);
void JSONWriteValue(JSONWrite& writer, const Int3Storage& value);
void JSONWriteValue(JSONWrite& writer, const ColorRGBAf& value);
void JSONWriteValue(JSONWrite& writer, const StoredColor32& value);
void JSONWriteValue(JSONWrite& writer, const StoredAABB& value);
void JSONWriteValue(JSONWrite& writer, const StoredBoundsInt& value);
void JSONWriteValue(JSONWrite& writer, const Rectf& value);
void JSONWriteValue(JSONWrite& writer, const StoredRectInt& value);
void JSONWriteValue(JSONWrite& writer, const Matrix4x4f& value);
void JSONWriteValue(JSONWrite& writer, const StoredBitField& value);
void JSONWriteValue(JSONWrite& writer, const StoredPropertyName& value);
void JSONWriteValue(JSONWrite& writer, const StoredSphericalHarmonicsL2& value);
void JSONWriteValue(JSONWrite& writer, const Keyframe& value);
void JSONWriteValue(JSONWrite& writer, const AnimationCurve& value);
// All eight keys and sixteen times, whatever the key counts.
void JSONWriteValue(JSONWrite& writer, const Gradient& value);
void JSONWriteValue(JSONWrite& writer, const RectOffset& value);
// {"m_FileID", "m_PathID"}: the instance ID and 0, or under kTransferFileRelativeReferences the file and
// local identifiers the persistent manager gives it (0 and 0 for instance ID 0 or an object in no file).
void JSONWriteValue(JSONWrite& writer, const JSONObjectReference& value);
void JSONWriteValue(JSONWrite& writer, const JSONManagedReferenceId& value);
void JSONWriteValue(JSONWrite& writer, const JSONManagedReferenceItem& value);
void JSONWriteValue(JSONWrite& writer, const GUIStyleStateData& value);
void JSONWriteValue(JSONWrite& writer, const GUIStyleData& value);

// A style's texture or font: {"instanceID": n}, whatever the writer's flags.
template <const char* kTypeName> void JSONWriteValue(JSONWrite& writer, const StyleObjectReference<kTypeName>& value)
{
    writer.TransferSInt32(value.instanceID, "instanceID");
}
