// The level model's writer: each known type's field table (ModelFields.h) walked over a sink that either
// measures or writes, so the length a sub-message's prefix needs comes from the same code that writes it (a
// coded stream only writes forward).
#include "Libraries/LevelModel/Serialization/ModelFields.h"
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

// A saved bridge in the reference form: its first occurrence in the top-level message carries the new
// key (field 2) and the bridge (field 10), every later one only the key (field 1).
struct SavedBridgeReference
{
    const SavedBridgeMessage* bridge;
};

// The kinds of the field tables (ModelFields.h), written; a field that holds the value its table
// gives as left out writes nothing.
template <class Sink> class FieldWriter
{
public:
    explicit FieldWriter(Sink& sink) : m_Sink(sink) {}

    template <class U> void Unsigned(int32_t field, const U& value)
    {
        if (value != 0)
            WriteUnsigned(m_Sink, field, value);
    }
    void Int32(int32_t field, const int32_t& value, int32_t leftOut = 0)
    {
        if (value != leftOut)
            WriteInt32(m_Sink, field, value);
    }
    void Int32Always(int32_t field, const int32_t& value) { WriteInt32(m_Sink, field, value); }
    void Int64(int32_t field, const int64_t& value)
    {
        if (value != 0)
            WriteUnsigned(m_Sink, field, static_cast<uint64_t>(value));
    }
    void Float(int32_t field, const float& value, float leftOut = 0.0f)
    {
        if (value != leftOut)
            WriteFloat(m_Sink, field, value);
    }
    void FloatAlways(int32_t field, const float& value) { WriteFloat(m_Sink, field, value); }
    void Bool(int32_t field, const bool& value, bool leftOut = false)
    {
        if (value != leftOut)
            WriteUnsigned(m_Sink, field, value ? 1 : 0);
    }
    void BoolAlways(int32_t field, const bool& value) { WriteUnsigned(m_Sink, field, value ? 1 : 0); }
    template <class E> void Enum(int32_t field, const E& value) { WriteEnumField(m_Sink, field, value); }
    template <class E> void EnumAlways(int32_t field, const E& value) { WriteMember(m_Sink, field, value); }
    // A missing text writes nothing; so does one equal to the default leftOut answers, when given.
    void Text(int32_t field, const Ref<System::String>& text, Ref<System::String> (*leftOut)() = nullptr)
    {
        if (text.IsNull() || (leftOut != nullptr && System::String::Equals(text.Get(), leftOut().Get())))
            return;
        WriteText(m_Sink, field, text);
    }
    void Bytes(int32_t field, const Ref<System::Array<uint8_t>>& bytes)
    {
        if (bytes.IsNull())
            return;
        m_Sink.Tag(field, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
        m_Sink.Bytes(bytes->Data(), static_cast<size_t>(bytes->Length()));
    }
    template <class T> void Message(int32_t field, const Ref<T>& message) { WriteOptionalMessage(m_Sink, field, message); }
    template <class T> void Repeated(int32_t field, const Ref<List<T>>& list) { WriteRepeated(m_Sink, field, list); }
    void SavedBridges(int32_t field, const Ref<List<SavedBridgeMessage>>& bridges)
    {
        if (bridges.IsNull())
            return;
        for (int32_t i = 0; i < bridges->Count(); ++i)
        {
            const Ref<SavedBridgeMessage>& bridge = (*bridges)[i];
            if (bridge.IsNull())
                ModelSerializationException::Raise(ModelSerializationErrorKind::WrongType, "a list holds a missing message");
            m_Sink.Tag(field, WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
            m_Sink.SubMessage(SavedBridgeReference{bridge.Get()});
        }
    }

private:
    Sink& m_Sink;
};

// Every message and pair by its table, fields in ascending number.
template <class Sink, class T> void WriteFields(Sink& sink, const T& message)
{
    FieldWriter<Sink> writer(sink);
    ModelFields::Fields(writer, message);
}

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
    FieldWriter<Sink> ownFields(sink);
    ModelFields::Fields(ownFields, root);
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
        ModelFields::Fields(ownFields, *child);
        path.Push(*child);
    }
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
