#pragma once
// The level model's field tables: each message's fields, declared once with their numbers and the values
// the writer leaves out, walked by the writer (ModelWriter.cpp) to write them in ascending number and by
// the reader (ModelReader.cpp) to find the one a tag names. A table calls its visitor's kinds:
// Unsigned, Int32, Int64, Float, Bool, Enum, Text, Bytes, Message, Repeated, SavedBridges; the *Always
// kinds are written also at their defaults. Scene-node children, read and written without the native
// stack, are not in their table.
#include "Libraries/LevelModel/Serialization/KnownTypes.h"

#include <type_traits>

namespace KolvaneProtocolBuffersModel::ModelFields
{
// The writer walks a const message, the reader a mutable one: one table serves both.
template <class M, class T> concept MessageOf = std::is_same_v<std::remove_const_t<M>, T>;

template <class F, MessageOf<UInt16Message> M> void Fields(F& f, M& message)
{
    f.Unsigned(1, message.Value);
}

template <class F, MessageOf<Vector2Message> M> void Fields(F& f, M& message)
{
    f.Float(1, message.X);
    f.Float(2, message.Y);
}

template <class F, MessageOf<Vector3Message> M> void Fields(F& f, M& message)
{
    f.Float(1, message.X);
    f.Float(2, message.Y);
    f.Float(3, message.Z);
}

template <class F, MessageOf<Vector4Message> M> void Fields(F& f, M& message)
{
    f.Float(1, message.X);
    f.Float(2, message.Y);
    f.Float(3, message.Z);
    f.Float(4, message.W);
}

template <class F, MessageOf<PackedSegment> M> void Fields(F& f, M& segment)
{
    f.Unsigned(1, segment.Word);
}

template <class F, MessageOf<BridgeModelMessage> M> void Fields(F& f, M& model)
{
    f.Repeated(1, model.Segments);
    f.Enum(21, model.Shift);
}

template <class F, MessageOf<LegacySegmentMessage> M> void Fields(F& f, M& segment)
{
    f.Enum(1, segment.Kind);
    f.Message(2, segment.Start);
    f.Message(3, segment.End);
    f.Enum(4, segment.Mode);
}

template <class F, MessageOf<LegacyBridgeModelMessage> M> void Fields(F& f, M& model)
{
    f.Repeated(1, model.Segments);
}

template <class F, MessageOf<BridgeFileHeaderMessage> M> void Fields(F& f, M& header)
{
    f.Enum(21, header.Version);
}

template <class F, MessageOf<ComponentFieldMessage> M> void Fields(F& f, M& field)
{
    f.Int32(1, field.Id);
    f.Bytes(2, field.Data);
    f.Bool(3, field.Flag);
}

template <class F, MessageOf<ComponentMessage> M> void Fields(F& f, M& component)
{
    f.Text(1, component.Name);
    f.Repeated(10, component.Fields);
}

// A node's fields but its children (field 11, its last).
template <class F, MessageOf<SceneNodeMessage> M> void Fields(F& f, M& node)
{
    f.Text(1, node.Path);
    f.Text(2, node.Name);
    f.Message(3, node.Position);
    f.Message(4, node.Rotation);
    f.Message(5, node.Scale);
    f.Repeated(10, node.Components);
}

template <class F, MessageOf<LevelDocumentMessage> M> void Fields(F& f, M& document)
{
    f.Bool(1, document.Flag);
    f.Text(3, document.Text);
    f.Float(4, document.FirstValue);
    f.Float(5, document.SecondValue);
    f.Repeated(10, document.Nodes);
}

template <class F, MessageOf<LevelFileHeaderMessage> M> void Fields(F& f, M& header)
{
    f.Enum(1, header.Version);
    f.Int32(2, header.BodyLength);
    f.Int32(3, header.BodyChecksum);
    f.Repeated(4, header.Properties);
}

template <class F, MessageOf<ObjectStateMessage> M> void Fields(F& f, M& state)
{
    f.Unsigned(1, state.ObjectType);
    f.Message(2, state.Position);
    f.Message(3, state.Rotation);
    f.Unsigned(10, state.State);
    f.Message(15, state.SecondPoint);
}

template <class F, MessageOf<ObjectStateListMessage> M> void Fields(F& f, M& list)
{
    f.Repeated(1, list.States);
}

template <class F, MessageOf<SavedBridgeMessage> M> void Fields(F& f, M& bridge)
{
    f.Text(1, bridge.Name);
    f.Message(2, bridge.Bridge);
    f.Int64(3, bridge.SavedAt);
    f.Message(4, bridge.ObjectStates);
}

template <class F, MessageOf<LevelProgressMessage> M> void Fields(F& f, M& level)
{
    f.Text(1, level.Name);
    f.Enum(2, level.State);
    f.Int32(3, level.FirstNumber, -1);
    f.Int32(4, level.SecondNumber);
    f.SavedBridges(11, level.SavedBridges);
}

template <class F, MessageOf<NamedFlagMessage> M> void Fields(F& f, M& flag)
{
    f.Text(1, flag.Name);
    f.Bool(3, flag.Flag);
}

template <class F, MessageOf<NamedOptionMessage> M> void Fields(F& f, M& option)
{
    f.Text(1, option.Name);
    f.Bool(2, option.Flag);
}

template <class F, MessageOf<SettingsMessage> M> void Fields(F& f, M& settings)
{
    f.Float(1, settings.Factor1, 1.0f);
    f.Float(2, settings.Factor2, 1.0f);
    f.Float(3, settings.Factor3, 1.0f);
    f.Bool(10, settings.Switch1, true);
    f.Bool(20, settings.Switch2, true);
    f.Float(30, settings.Factor4, 2.0f);
    f.Text(40, settings.Text1);
    f.Text(50, settings.Text2);
    f.Text(60, settings.Text3);
    f.Text(70, settings.Text4);
    f.Text(80, settings.Text5, &SettingsMessage::get_DefaultText5);
}

template <class F, MessageOf<PropertyBagMessage> M> void Fields(F& f, M& bag)
{
    f.Repeated(1, bag.Bools);
    f.Repeated(2, bag.Strings);
    f.Repeated(3, bag.Ints);
    f.Repeated(4, bag.Floats);
}

template <class F, MessageOf<StatisticsMessage> M> void Fields(F& f, M& statistics)
{
    f.Int32(1, statistics.Count1);
    f.Int32(2, statistics.Count2);
    f.Int32(3, statistics.Count3);
    f.Int32(4, statistics.Count4);
    f.Int32(5, statistics.Count5);
    f.Int32(6, statistics.Count6);
    f.Int32(7, statistics.Count7);
    f.Int32(8, statistics.Count8);
    f.Float(9, statistics.Amount);
    f.Int32(10, statistics.Count10);
    f.Int32(11, statistics.Count11);
    f.Int32(12, statistics.Count12);
    f.Int32(13, statistics.Count13);
    f.Int32(14, statistics.Count14);
}

template <class F, MessageOf<NameListMessage> M> void Fields(F& f, M& names)
{
    f.Repeated(1, names.Names);
}

template <class F, MessageOf<ModelRootMessage> M> void Fields(F& f, M& root)
{
    f.Repeated(1, root.NamedFlags);
    f.Repeated(2, root.Levels);
    f.Message(3, root.Statistics);
    f.Message(4, root.Settings);
    f.Repeated(5, root.NamedOptions);
    f.Message(6, root.Names);
    f.Bool(50, root.Flag);
    f.Message(99, root.Properties);
}

template <class F, MessageOf<SaveFileHeaderMessage> M> void Fields(F& f, M& header)
{
    f.Enum(1, header.Version);
    f.Int32(2, header.BodyLength);
    f.Int32(3, header.BodyChecksum);
}

// Pairs: the name when present; the value always, but a text value only when present.
template <class F, MessageOf<StringStringPair> M> void Fields(F& f, M& pair)
{
    f.Text(1, pair.Key);
    f.Text(2, pair.Value);
}

template <class F, MessageOf<StringBoolPair> M> void Fields(F& f, M& pair)
{
    f.Text(1, pair.Key);
    f.BoolAlways(2, pair.Value);
}

template <class F, MessageOf<StringIntPair> M> void Fields(F& f, M& pair)
{
    f.Text(1, pair.Key);
    f.Int32Always(2, pair.Value);
}

template <class F, MessageOf<StringFloatPair> M> void Fields(F& f, M& pair)
{
    f.Text(1, pair.Key);
    f.FloatAlways(2, pair.Value);
}

// An enumeration on its own: field 1, written also for member 0.
template <class F, class M> requires std::is_enum_v<std::remove_const_t<M>> void Fields(F& f, M& value)
{
    f.EnumAlways(1, value);
}
} // namespace KolvaneProtocolBuffersModel::ModelFields
