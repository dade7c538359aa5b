/*
 * Converts small game objects to and from the field value stream, one write and one read function
 * per class, and registers each pair as a type row. A pair must handle its fields in the same
 * order, since no field names are written and each call moves the shared stream on. Writers check
 * their references before the first field goes out. An owner is left out of the stream, and the
 * caller of the read hands it in.
 */
#include "Game/LevelScene/FieldValueGameRows.h"

namespace Brenvik
{
namespace FieldValueGameRowsCpp
{
// The object a game row writes: its class's view (InvalidCastException for another class); null raises
// NullReferenceException.
template <class T> Ref<T> Required(const Ref<T>& value)
{
    if (value.IsNull())
        ScriptRuntime::ThrowNullReference();
    // Handing the reference back lets a check and a use share one expression, as WriteNamedBlobB
    // does with its payload.
    return value;
}

Ref<QuarnEngine::Component> OwnerOf(const Ref<System::Object>& owner)
{
    return ScriptRuntime::Cast<QuarnEngine::Component>(owner.Get());
}

// Write and Read are template arguments, so the lambdas capture nothing. The read ignores the
// owner it is given, because these classes have none.
template <class T, void (*Write)(Ref<T>), Ref<T> (*Read)()> FieldValueRow RowOf(int32_t minimumSize)
{
    return {&ScriptRuntime::ClassOf<T>, [](System::Object* v) { Write(ScriptRuntime::Cast<T>(v)); },
            [](System::Object*) { return Ref<System::Object>(Read()); }, minimumSize};
}

template <class T, void (*Write)(Ref<T>), Ref<T> (*Read)(Ref<System::Object>)>
FieldValueRow OwnedRowOf(int32_t minimumSize)
{
    // Differs from RowOf in passing the owner on to Read, which checks that it is a component.
    return {&ScriptRuntime::ClassOf<T>, [](System::Object* v) { Write(ScriptRuntime::Cast<T>(v)); },
            [](System::Object* owner) { return Ref<System::Object>(Read(Ref<System::Object>(owner))); }, minimumSize};
}
} // namespace FieldValueGameRowsCpp
using namespace FieldValueGameRowsCpp;

void FieldValueGameRows::WritePointWithValue(Ref<PointWithValue> value)
{
    Required(value);
    FieldValueStream::WriteVector2(value->point);
    FieldValueStream::WriteFloat(value->value);
}

Ref<PointWithValue> FieldValueGameRows::ReadPointWithValue()
{
    // The point is read into a local first: C++ leaves the order of argument evaluation open, so
    // two reads inside the constructor call could swap.
    const QuarnEngine::Vector2 point = FieldValueStream::ReadVector2();
    return ScriptRuntime::New<PointWithValue>(point, FieldValueStream::ReadFloat());
}

void FieldValueGameRows::WritePairWithCount(Ref<PairWithCount> value)
{
    Required(value);
    FieldValueStream::WriteFloat(value->first);
    FieldValueStream::WriteFloat(value->second);
    FieldValueStream::WriteInt32(value->count);
}

Ref<PairWithCount> FieldValueGameRows::ReadPairWithCount()
{
    const float first = FieldValueStream::ReadFloat();
    const float second = FieldValueStream::ReadFloat();
    // The constructor takes the count first although the stream holds it last, so both floats are
    // read beforehand.
    return ScriptRuntime::New<PairWithCount>(FieldValueStream::ReadInt32(), first, second);
}

void FieldValueGameRows::WriteNamedBlobA(Ref<NamedBridgeEntry> value)
{
    Required(value);
    // Both are checked before either is written, so a refused entry leaves nothing behind.
    Required(value->key);
    Required(value->bridgeData);
    FieldValueStream::WriteString(value->key);
    FieldValueStream::WriteBytes(value->bridgeData);
}

Ref<NamedBridgeEntry> FieldValueGameRows::ReadNamedBlobA()
{
    Ref<System::String> key = FieldValueStream::ReadString();
    return ScriptRuntime::New<NamedBridgeEntry>(key, FieldValueStream::ReadBytes());
}

void FieldValueGameRows::WriteNamedBlobB(Ref<NamedPayloadEntry> value)
{
    Required(value);
    // The cast comes before any write, so a payload that is null or no byte array raises with
    // nothing written.
    Ref<System::Array<uint8_t>> bytes = ScriptRuntime::Cast<System::Array<uint8_t>>(Required(value->payload).Get());
    Required(value->key);
    FieldValueStream::WriteString(value->key);
    FieldValueStream::WriteBytes(bytes);
}

Ref<NamedPayloadEntry> FieldValueGameRows::ReadNamedBlobB()
{
    Ref<System::String> key = FieldValueStream::ReadString();
    Ref<System::Array<uint8_t>> bytes = FieldValueStream::ReadBytes();
    return ScriptRuntime::New<NamedPayloadEntry>(key, Ref<System::Object>(bytes.GetObject()));
}

void FieldValueGameRows::WriteOwnedFlaggedPoint(Ref<OwnedFlaggedPoint> value)
{
    Required(value);
    FieldValueStream::WriteBool(value->flag);
    FieldValueStream::WriteFloat(value->value);
    FieldValueStream::WriteVector2(value->point);
}

Ref<OwnedFlaggedPoint> FieldValueGameRows::ReadOwnedFlaggedPoint(Ref<System::Object> owner)
{
    // A wrong owner raises here, before any field is consumed.
    Ref<QuarnEngine::Component> component = OwnerOf(owner);
    const bool flag = FieldValueStream::ReadBool();
    const float value = FieldValueStream::ReadFloat();
    return ScriptRuntime::New<OwnedFlaggedPoint>(flag, component, value, FieldValueStream::ReadVector2());
}

void FieldValueGameRows::WriteOwnedPointWithValue(Ref<OwnedPointWithValue> value)
{
    Required(value);
    FieldValueStream::WriteVector2(value->point);
    FieldValueStream::WriteFloat(value->value);
}

Ref<OwnedPointWithValue> FieldValueGameRows::ReadOwnedPointWithValue(Ref<System::Object> owner)
{
    Ref<QuarnEngine::Component> component = OwnerOf(owner);
    const QuarnEngine::Vector2 point = FieldValueStream::ReadVector2();
    return ScriptRuntime::New<OwnedPointWithValue>(component, point, FieldValueStream::ReadFloat());
}

void FieldValueGameRows::Install()
{
    // The number is the row's minimum size in bytes: 8 for the vector and 4 for the float make 12.
    // It has to change together with the fields written.
    FieldValueStream::InstallGameRow(FieldValueGameRow::PointWithValue,
                                     RowOf<PointWithValue, &WritePointWithValue, &ReadPointWithValue>(12));
    FieldValueStream::InstallGameRow(FieldValueGameRow::PairWithCount,
                                     RowOf<PairWithCount, &WritePairWithCount, &ReadPairWithCount>(12));
    // An entry with no bytes still holds their int32 count, 4 bytes, which leaves 4 of the 8 for
    // the key.
    FieldValueStream::InstallGameRow(FieldValueGameRow::NamedBlobA,
                                     RowOf<NamedBridgeEntry, &WriteNamedBlobA, &ReadNamedBlobA>(8));
    FieldValueStream::InstallGameRow(FieldValueGameRow::NamedBlobB,
                                     RowOf<NamedPayloadEntry, &WriteNamedBlobB, &ReadNamedBlobB>(8));
    // One byte for the flag, 4 for the value and 8 for the point give 13; the owner adds nothing.
    FieldValueStream::InstallGameRow(
        FieldValueGameRow::OwnedFlaggedPoint,
        OwnedRowOf<OwnedFlaggedPoint, &WriteOwnedFlaggedPoint, &ReadOwnedFlaggedPoint>(13));
    FieldValueStream::InstallGameRow(
        FieldValueGameRow::OwnedPointWithValue,
        OwnedRowOf<OwnedPointWithValue, &WriteOwnedPointWithValue, &ReadOwnedPointWithValue>(12));
}
} // namespace Brenvik
