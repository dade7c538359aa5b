// The level model's writers: one per known type, each written once over a sink that either measures
// or writes, so the length a sub-message's prefix needs comes from the same code that writes it (a coded
// stream only writes forward).
#include "Libraries/LevelModel/Serialization/ModelWire.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/wire_format_lite.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace KolvaneProtocolBuffersModel::ModelWire
{
using google::protobuf::io::ArrayOutputStream;
using google::protobuf::io::CodedOutputStream;
using google::protobuf::internal::WireFormatLite;
using System::Collections::Generic::List;
using WireType = WireFormatLite::WireType;

namespace ModelWriterSinks
{
// Numbers the shared objects of one top-level message 1, 2, 3, ... by identity, in the order they are
// first met. Both passes meet them in the same order, so they agree on every key.
class ReferenceNumbering
{
public:
    // The object's key, and whether this is its first occurrence.
    std::pair<int32_t, bool> KeyOf(const System::Object* object)
    {
        const auto [entry, first] = m_Keys.try_emplace(object, static_cast<int32_t>(m_Keys.size()) + 1);
        return {entry->second, first};
    }

private:
    std::unordered_map<const System::Object*, int32_t> m_Keys;
};

// Counts the bytes that Writer would write, and records each sub-message's size in the order the
// writer meets them, so one measuring pass serves every length prefix.
class Measure
{
public:
    void Tag(int32_t field, WireType type) { m_Size += CodedOutputStream::VarintSize32(WireFormatLite::MakeTag(field, type)); }
    void Varint(uint64_t value) { m_Size += CodedOutputStream::VarintSize64(value); }
    void Fixed32(uint32_t) { m_Size += 4; }
    void Bytes(const void*, size_t size) { m_Size += CodedOutputStream::VarintSize64(size) + size; }
    template <class T> void SubMessage(const T& message);
    // A sub-message being measured: where its size goes, and the bytes counted before it.
    struct OpenSubMessage
    {
        size_t slot;
        uint64_t outerSize;
    };
    // A sub-message's length prefix and bytes between the two calls; the walk of a tree keeps what
    // Begin answers for End.
    OpenSubMessage BeginSubMessage()
    {
        const OpenSubMessage open{m_SubMessageSizes.size(), m_Size};
        m_SubMessageSizes.push_back(0);
        m_Size = 0;
        return open;
    }
    void EndSubMessage(const OpenSubMessage& open)
    {
        const uint64_t inner = m_Size;
        m_SubMessageSizes[open.slot] = inner;
        m_Size = open.outerSize + CodedOutputStream::VarintSize64(inner) + inner;
    }
    std::pair<int32_t, bool> ReferenceKey(const System::Object* object) { return m_References.KeyOf(object); }

    uint64_t GetSize() const { return m_Size; }
    std::vector<uint64_t> TakeSubMessageSizes() { return std::move(m_SubMessageSizes); }

private:
    uint64_t m_Size = 0;
    std::vector<uint64_t> m_SubMessageSizes;
    ReferenceNumbering m_References;
};
} // namespace ModelWriterSinks

// Writes through the coded stream into a buffer of the measured size.
class Writer
{
public:
    Writer(uint8_t* out, uint32_t size, const std::vector<uint64_t>& subMessageSizes)
        : m_Buffer(out, static_cast<int>(size)), m_Out(&m_Buffer), m_SubMessageSizes(subMessageSizes)
    {
    }

    void Tag(int32_t field, WireType type) { m_Out.WriteTag(WireFormatLite::MakeTag(field, type)); }
    void Varint(uint64_t value) { m_Out.WriteVarint64(value); }
    void Fixed32(uint32_t value) { m_Out.WriteLittleEndian32(value); }
    void Bytes(const void* bytes, size_t size)
    {
        m_Out.WriteVarint64(size);
        m_Out.WriteRaw(bytes, static_cast<int>(size));
    }
    template <class T> void SubMessage(const T& message);
    // The writer needs nothing at a sub-message's end: its length went first.
    struct OpenSubMessage
    {
    };
    OpenSubMessage BeginSubMessage()
    {
        m_Out.WriteVarint64(m_SubMessageSizes[m_NextSubMessage++]);
        return {};
    }
    void EndSubMessage(const OpenSubMessage&) {}
    std::pair<int32_t, bool> ReferenceKey(const System::Object* object) { return m_References.KeyOf(object); }

private:
    ArrayOutputStream m_Buffer;
    CodedOutputStream m_Out;
    const std::vector<uint64_t>& m_SubMessageSizes;
    size_t m_NextSubMessage = 0;
    ModelWriterSinks::ReferenceNumbering m_References;
};

namespace ModelWriterSinks
{
// Field writers, shared by both sinks. Each writes its field unconditionally; the message writers
// below leave out the fields that hold their defaults.
template <class Sink> void WriteUnsigned(Sink& sink, int32_t field, uint64_t value)
{
    sink.Tag(field, WireFormatLite::WIRETYPE_VARINT);
    sink.Varint(value);
}

// Sign-extended to 64 bits, so a negative value takes 10 bytes.
template <class Sink> void WriteInt32(Sink& sink, int32_t field, int32_t value)
{
    WriteUnsigned(sink, field, static_cast<uint64_t>(static_cast<int64_t>(value)));
}

template <class Sink> void WriteFloat(Sink& sink, int32_t field, float value)
{
    sink.Tag(field, WireFormatLite::WIRETYPE_FIXED32);
    sink.Fixed32(std::bit_cast<uint32_t>(value));
}

template <class Sink> void WriteText(Sink& sink, int32_t field, const Ref<System::String>& text)
{
    const std::string bytes = text->ToUtf8();
    sink.Tag(field, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
    sink.Bytes(bytes.data(), bytes.size());
}

template <class Sink> void WriteOptionalText(Sink& sink, int32_t field, const Ref<System::String>& text)
{
    if (!text.IsNull())
        WriteText(sink, field, text);
}

template <class Sink> void WriteBool(Sink& sink, int32_t field, bool value)
{
    if (value)
        WriteUnsigned(sink, field, 1);
}

template <class Sink> void WriteNonZeroInt32(Sink& sink, int32_t field, int32_t value)
{
    if (value != 0)
        WriteInt32(sink, field, value);
}

template <class Sink> void WriteNonZeroFloat(Sink& sink, int32_t field, float value)
{
    if (value != 0.0f)
        WriteFloat(sink, field, value);
}

template <class Sink, class E> void WriteMember(Sink& sink, int32_t field, E value)
{
    const int32_t number = static_cast<int32_t>(value);
    if (!KnownTypes::IsMember<E>(number))
        ModelSerializationException::Raise(ModelSerializationErrorKind::Enumeration, "an enumeration value is not a member");
    WriteInt32(sink, field, number);
}

// Every enumeration field counts 0 as its default, also where 0 is not a member.
template <class Sink, class E> void WriteEnumField(Sink& sink, int32_t field, E value)
{
    if (static_cast<int32_t>(value) != 0)
        WriteMember(sink, field, value);
}

template <class Sink, class T> void WriteMessageField(Sink& sink, int32_t field, const Ref<T>& message)
{
    if (message.IsNull())
        ModelSerializationException::Raise(ModelSerializationErrorKind::WrongType, "a list holds a missing message");
    sink.Tag(field, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
    sink.SubMessage(*message);
}

template <class Sink, class T> void WriteOptionalMessage(Sink& sink, int32_t field, const Ref<T>& message)
{
    if (!message.IsNull())
        WriteMessageField(sink, field, message);
}

// One occurrence per element, in list order (never packed); a missing list writes nothing. Elements are
// messages, pairs or texts.
template <class Sink, class T> void WriteRepeated(Sink& sink, int32_t field, const Ref<List<T>>& list)
{
    if (list.IsNull())
        return;
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        const auto& element = (*list)[i];
        if constexpr (std::is_same_v<T, System::String>)
        {
            if (element.IsNull())
                ModelSerializationException::Raise(ModelSerializationErrorKind::WrongType, "a list holds a missing text");
            WriteText(sink, field, element);
        }
        else if constexpr (KnownTypes::kIsMessageClass<T>)
            WriteMessageField(sink, field, element);
        else
        {
            sink.Tag(field, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
            sink.SubMessage(element);
        }
    }
}

// The message writers, fields in ascending number.
template <class Sink> void WriteFields(Sink& sink, const UInt16Message& message)
{
    if (message.Value != 0)
        WriteUnsigned(sink, 1, message.Value);
}

template <class Sink> void WriteFields(Sink& sink, const Vector2Message& message)
{
    if (message.X != 0.0f)
        WriteFloat(sink, 1, message.X);
    if (message.Y != 0.0f)
        WriteFloat(sink, 2, message.Y);
}

template <class Sink> void WriteFields(Sink& sink, const Vector3Message& message)
{
    if (message.X != 0.0f)
        WriteFloat(sink, 1, message.X);
    if (message.Y != 0.0f)
        WriteFloat(sink, 2, message.Y);
    if (message.Z != 0.0f)
        WriteFloat(sink, 3, message.Z);
}

template <class Sink> void WriteFields(Sink& sink, const Vector4Message& message)
{
    if (message.X != 0.0f)
        WriteFloat(sink, 1, message.X);
    if (message.Y != 0.0f)
        WriteFloat(sink, 2, message.Y);
    if (message.Z != 0.0f)
        WriteFloat(sink, 3, message.Z);
    if (message.W != 0.0f)
        WriteFloat(sink, 4, message.W);
}

template <class Sink> void WriteFields(Sink& sink, const PackedSegment& segment)
{
    if (segment.Word != 0)
        WriteUnsigned(sink, 1, segment.Word);
}

template <class Sink> void WriteFields(Sink& sink, const BridgeModelMessage& model)
{
    WriteRepeated(sink, 1, model.Segments);
    WriteEnumField(sink, 21, model.Shift);
}

template <class Sink> void WriteFields(Sink& sink, const LegacySegmentMessage& segment)
{
    WriteEnumField(sink, 1, segment.Kind);
    if (!segment.Start.IsNull())
        WriteMessageField(sink, 2, segment.Start);
    if (!segment.End.IsNull())
        WriteMessageField(sink, 3, segment.End);
    WriteEnumField(sink, 4, segment.Mode);
}

template <class Sink> void WriteFields(Sink& sink, const LegacyBridgeModelMessage& model)
{
    WriteRepeated(sink, 1, model.Segments);
}

template <class Sink> void WriteFields(Sink& sink, const BridgeFileHeaderMessage& header)
{
    WriteEnumField(sink, 21, header.Version);
}

template <class Sink> void WriteFields(Sink& sink, const ComponentFieldMessage& field)
{
    WriteNonZeroInt32(sink, 1, field.Id);
    if (!field.Data.IsNull())
    {
        sink.Tag(2, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
        sink.Bytes(field.Data->Data(), static_cast<size_t>(field.Data->Length()));
    }
    WriteBool(sink, 3, field.Flag);
}

template <class Sink> void WriteFields(Sink& sink, const ComponentMessage& component)
{
    WriteOptionalText(sink, 1, component.Name);
    WriteRepeated(sink, 10, component.Fields);
}

// A node's fields before its children (field 11, its last).
template <class Sink> void WriteNodeOwnFields(Sink& sink, const SceneNodeMessage& node)
{
    WriteOptionalText(sink, 1, node.Path);
    WriteOptionalText(sink, 2, node.Name);
    WriteOptionalMessage(sink, 3, node.Position);
    WriteOptionalMessage(sink, 4, node.Rotation);
    WriteOptionalMessage(sink, 5, node.Scale);
    WriteRepeated(sink, 10, node.Components);
}

// The nodes from a tree's root down to the one being written, each with the index of its next child.
// A node met again on this path contains itself: the cycle is refused, where a node shared by two
// branches is written in each. A short path is searched; a deep one is also kept in a set, so that the
// test stays cheap at any depth.
class SceneNodePath
{
public:
    struct Entry
    {
        const SceneNodeMessage* node;
        int32_t nextChild;
    };

    void Push(const SceneNodeMessage& node)
    {
        if (Contains(&node))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Cycle, "a scene node contains itself");
        m_Entries.push_back({&node, 0});
        if (m_Entries.size() == kSearchedDepth)
            for (const Entry& entry : m_Entries)
                m_Deep.insert(entry.node);
        else if (m_Entries.size() > kSearchedDepth)
            m_Deep.insert(&node);
    }
    void Pop()
    {
        if (m_Entries.size() >= kSearchedDepth)
            m_Deep.erase(m_Entries.back().node);
        m_Entries.pop_back();
        if (m_Entries.size() < kSearchedDepth)
            m_Deep.clear();
    }
    bool IsEmpty() const { return m_Entries.empty(); }
    Entry& Top() { return m_Entries.back(); }

private:
    static constexpr size_t kSearchedDepth = 32;

    bool Contains(const SceneNodeMessage* node) const
    {
        if (m_Entries.size() >= kSearchedDepth)
            return m_Deep.contains(node);
        for (const Entry& entry : m_Entries)
            if (entry.node == node)
                return true;
        return false;
    }

    std::vector<Entry> m_Entries;
    std::unordered_set<const SceneNodeMessage*> m_Deep;
};

// Children nest to any depth, so the tree is walked with a path of our own rather than the native
// stack: each node's own fields, then its children depth-first, each as field 11.
template <class Sink> void WriteFields(Sink& sink, const SceneNodeMessage& root)
{
    SceneNodePath path;
    // The sub-message of each node on the path below the root, for its end.
    std::vector<typename Sink::OpenSubMessage> open;
    WriteNodeOwnFields(sink, root);
    path.Push(root);
    while (!path.IsEmpty())
    {
        SceneNodePath::Entry& top = path.Top();
        const Ref<List<SceneNodeMessage>>& children = top.node->Children;
        if (children.IsNull() || top.nextChild >= children->Count())
        {
            path.Pop();
            if (!path.IsEmpty())
            {
                sink.EndSubMessage(open.back());
                open.pop_back();
            }
            continue;
        }
        const Ref<SceneNodeMessage>& child = (*children)[top.nextChild++];
        if (child.IsNull())
            ModelSerializationException::Raise(ModelSerializationErrorKind::WrongType, "a list holds a missing message");
        sink.Tag(11, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
        open.push_back(sink.BeginSubMessage());
        WriteNodeOwnFields(sink, *child);
        path.Push(*child);
    }
}

template <class Sink> void WriteFields(Sink& sink, const LevelDocumentMessage& document)
{
    WriteBool(sink, 1, document.Flag);
    WriteOptionalText(sink, 3, document.Text);
    WriteNonZeroFloat(sink, 4, document.FirstValue);
    WriteNonZeroFloat(sink, 5, document.SecondValue);
    WriteRepeated(sink, 10, document.Nodes);
}

template <class Sink> void WriteFields(Sink& sink, const LevelFileHeaderMessage& header)
{
    WriteEnumField(sink, 1, header.Version);
    WriteNonZeroInt32(sink, 2, header.BodyLength);
    WriteNonZeroInt32(sink, 3, header.BodyChecksum);
    WriteRepeated(sink, 4, header.Properties);
}

template <class Sink> void WriteFields(Sink& sink, const ObjectStateMessage& state)
{
    if (state.ObjectType != 0)
        WriteUnsigned(sink, 1, state.ObjectType);
    WriteOptionalMessage(sink, 2, state.Position);
    WriteOptionalMessage(sink, 3, state.Rotation);
    if (state.State != 0)
        WriteUnsigned(sink, 10, state.State);
    WriteOptionalMessage(sink, 15, state.SecondPoint);
}

template <class Sink> void WriteFields(Sink& sink, const ObjectStateListMessage& list)
{
    WriteRepeated(sink, 1, list.States);
}

template <class Sink> void WriteFields(Sink& sink, const SavedBridgeMessage& bridge)
{
    WriteOptionalText(sink, 1, bridge.Name);
    WriteOptionalMessage(sink, 2, bridge.Bridge);
    if (bridge.SavedAt != 0)
        WriteUnsigned(sink, 3, static_cast<uint64_t>(bridge.SavedAt));
    WriteOptionalMessage(sink, 4, bridge.ObjectStates);
}

// A saved bridge in the reference form: its first occurrence in the top-level message carries the new
// key (field 2) and the bridge (field 10), every later one only the key (field 1).
struct SavedBridgeReference
{
    const SavedBridgeMessage* bridge;
};

template <class Sink> void WriteFields(Sink& sink, const SavedBridgeReference& reference)
{
    const auto [key, first] = sink.ReferenceKey(reference.bridge);
    if (!first)
    {
        WriteInt32(sink, 1, key);
        return;
    }
    WriteInt32(sink, 2, key);
    sink.Tag(10, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
    sink.SubMessage(*reference.bridge);
}

template <class Sink> void WriteFields(Sink& sink, const LevelProgressMessage& level)
{
    WriteOptionalText(sink, 1, level.Name);
    WriteEnumField(sink, 2, level.State);
    if (level.FirstNumber != -1)
        WriteInt32(sink, 3, level.FirstNumber);
    WriteNonZeroInt32(sink, 4, level.SecondNumber);
    if (level.SavedBridges.IsNull())
        return;
    for (int32_t i = 0; i < level.SavedBridges->Count(); ++i)
    {
        const Ref<SavedBridgeMessage>& bridge = (*level.SavedBridges)[i];
        if (bridge.IsNull())
            ModelSerializationException::Raise(ModelSerializationErrorKind::WrongType, "a list holds a missing message");
        sink.Tag(11, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
        sink.SubMessage(SavedBridgeReference{bridge.Get()});
    }
}

template <class Sink> void WriteFields(Sink& sink, const NamedFlagMessage& flag)
{
    WriteOptionalText(sink, 1, flag.Name);
    WriteBool(sink, 3, flag.Flag);
}

template <class Sink> void WriteFields(Sink& sink, const NamedOptionMessage& option)
{
    WriteOptionalText(sink, 1, option.Name);
    WriteBool(sink, 2, option.Flag);
}

template <class Sink> void WriteFields(Sink& sink, const SettingsMessage& settings)
{
    if (settings.Factor1 != 1.0f)
        WriteFloat(sink, 1, settings.Factor1);
    if (settings.Factor2 != 1.0f)
        WriteFloat(sink, 2, settings.Factor2);
    if (settings.Factor3 != 1.0f)
        WriteFloat(sink, 3, settings.Factor3);
    // The switches default to true, so only false is written.
    if (!settings.Switch1)
        WriteUnsigned(sink, 10, 0);
    if (!settings.Switch2)
        WriteUnsigned(sink, 20, 0);
    if (settings.Factor4 != 2.0f)
        WriteFloat(sink, 30, settings.Factor4);
    WriteOptionalText(sink, 40, settings.Text1);
    WriteOptionalText(sink, 50, settings.Text2);
    WriteOptionalText(sink, 60, settings.Text3);
    WriteOptionalText(sink, 70, settings.Text4);
    if (!settings.Text5.IsNull() &&
        !System::String::Equals(settings.Text5.Get(), SettingsMessage::get_DefaultText5().Get()))
        WriteText(sink, 80, settings.Text5);
}

template <class Sink> void WriteFields(Sink& sink, const PropertyBagMessage& bag)
{
    WriteRepeated(sink, 1, bag.Bools);
    WriteRepeated(sink, 2, bag.Strings);
    WriteRepeated(sink, 3, bag.Ints);
    WriteRepeated(sink, 4, bag.Floats);
}

template <class Sink> void WriteFields(Sink& sink, const StatisticsMessage& statistics)
{
    const int32_t firstCounts[] = {statistics.Count1, statistics.Count2, statistics.Count3, statistics.Count4,
                                   statistics.Count5, statistics.Count6, statistics.Count7, statistics.Count8};
    for (int32_t i = 0; i < 8; ++i)
        WriteNonZeroInt32(sink, i + 1, firstCounts[i]);
    WriteNonZeroFloat(sink, 9, statistics.Amount);
    const int32_t lastCounts[] = {statistics.Count10, statistics.Count11, statistics.Count12, statistics.Count13,
                                  statistics.Count14};
    for (int32_t i = 0; i < 5; ++i)
        WriteNonZeroInt32(sink, i + 10, lastCounts[i]);
}

template <class Sink> void WriteFields(Sink& sink, const NameListMessage& names)
{
    WriteRepeated(sink, 1, names.Names);
}

template <class Sink> void WriteFields(Sink& sink, const ModelRootMessage& root)
{
    WriteRepeated(sink, 1, root.NamedFlags);
    WriteRepeated(sink, 2, root.Levels);
    WriteOptionalMessage(sink, 3, root.Statistics);
    WriteOptionalMessage(sink, 4, root.Settings);
    WriteRepeated(sink, 5, root.NamedOptions);
    WriteOptionalMessage(sink, 6, root.Names);
    WriteBool(sink, 50, root.Flag);
    WriteOptionalMessage(sink, 99, root.Properties);
}

template <class Sink> void WriteFields(Sink& sink, const SaveFileHeaderMessage& header)
{
    WriteEnumField(sink, 1, header.Version);
    WriteNonZeroInt32(sink, 2, header.BodyLength);
    WriteNonZeroInt32(sink, 3, header.BodyChecksum);
}

// Pairs: the name when present; the value always, except a text value only when present.
template <class Sink, class Pair> void WritePairName(Sink& sink, const Pair& pair)
{
    if (!pair.Key.IsNull())
        WriteText(sink, 1, pair.Key);
}

template <class Sink> void WriteFields(Sink& sink, const StringStringPair& pair)
{
    WritePairName(sink, pair);
    if (!pair.Value.IsNull())
        WriteText(sink, 2, pair.Value);
}

template <class Sink> void WriteFields(Sink& sink, const StringBoolPair& pair)
{
    WritePairName(sink, pair);
    WriteUnsigned(sink, 2, pair.Value ? 1 : 0);
}

template <class Sink> void WriteFields(Sink& sink, const StringIntPair& pair)
{
    WritePairName(sink, pair);
    WriteInt32(sink, 2, pair.Value);
}

template <class Sink> void WriteFields(Sink& sink, const StringFloatPair& pair)
{
    WritePairName(sink, pair);
    WriteFloat(sink, 2, pair.Value);
}

// An enumeration written on its own: field 1, also for member 0.
template <class Sink, class E> requires std::is_enum_v<E> void WriteFields(Sink& sink, const E& value)
{
    WriteMember(sink, 1, value);
}

template <class T> void Measure::SubMessage(const T& message)
{
    const OpenSubMessage open = BeginSubMessage();
    WriteFields(*this, message);
    EndSubMessage(open);
}

// The value behind a known key's object: the message itself, or the boxed value.
template <class T> const T& ValueOf(System::Object* value)
{
    if constexpr (KnownTypes::kIsMessageClass<T>)
        return static_cast<const T&>(*value);
    else
        return ScriptRuntime::Unbox<T>(value);
}
} // namespace ModelWriterSinks

using namespace ModelWriterSinks;

template <class T> void Writer::SubMessage(const T& message)
{
    BeginSubMessage();
    WriteFields(*this, message);
}

uint32_t MeasureByKey(int32_t key, System::Object* value, std::vector<uint64_t>& subMessageSizes)
{
    uint64_t size = 0;
    KnownTypes::VisitKey(key, [&]<class T>(std::type_identity<T>) {
        if constexpr (!std::is_same_v<T, KnownTypes::Reserved>)
        {
            Measure measure;
            WriteFields(measure, ValueOf<T>(value));
            size = measure.GetSize();
            subMessageSizes = measure.TakeSubMessageSizes();
        }
    });
    // The document's count is 32 bits, and the coded streams count in int.
    if (size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        ModelSerializationException::Raise(ModelSerializationErrorKind::Overflow, "the message is larger than 2 GiB");
    return static_cast<uint32_t>(size);
}

void WriteByKey(TessarineSerializer& serializer, int32_t key, System::Object* value, uint8_t* out, uint32_t size,
                const std::vector<uint64_t>& subMessageSizes)
{
    Writer writer(out, size, subMessageSizes);
    serializer.SerializeByKey(key, value, writer);
}
} // namespace KolvaneProtocolBuffersModel::ModelWire

namespace KolvaneProtocolBuffersModel
{
void TessarineSerializer::SerializeByKey(int32_t key, System::Object* value, ModelWire::Writer& writer)
{
    KnownTypes::VisitKey(key, [&]<class T>(std::type_identity<T>) {
        ModelWire::CheckKeyClass<T>(value);
        if constexpr (!std::is_same_v<T, KnownTypes::Reserved>)
            ModelWire::WriteFields(writer, ModelWire::ValueOf<T>(value));
    });
}
} // namespace KolvaneProtocolBuffersModel
