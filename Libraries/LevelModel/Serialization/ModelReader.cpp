// The level model's reader: each field found in its type's table (ModelFields.h), over libprotobuf's coded input
// stream. Reads merge into the object they are given (the constructor's initial values survive for absent
// fields); every length is checked against the bytes left before anything is allocated. What may nest to any
// depth (scene-node trees, skipped groups) is read with a stack of our own, so the native stack stays bounded by
// the model's few message types and depth only by the data's size.
#include "Libraries/LevelModel/Serialization/ModelFields.h"
#include "Libraries/LevelModel/Serialization/ModelWire.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace KolvaneProtocolBuffersModel::ModelWire
{
using google::protobuf::io::CodedInputStream;
using google::protobuf::internal::WireFormatLite;
using System::Collections::Generic::List;

namespace ModelReaderFields
{
int32_t FieldOf(uint32_t tag)
{
    return WireFormatLite::GetTagFieldNumber(tag);
}

WireFormatLite::WireType WireOf(uint32_t tag)
{
    return WireFormatLite::GetTagWireType(tag);
}

// A number field's bits as they arrived: a varint, or 32 or 64 fixed bits.
struct Number
{
    uint64_t bits;
    int32_t fixedWidth; // 0 for a varint
};
} // namespace ModelReaderFields

using namespace ModelReaderFields;

class Reader
{
public:
    Reader(const uint8_t* data, uint32_t size) : m_In(data, static_cast<int>(size))
    {
        m_In.PushLimit(static_cast<int>(size));
    }

    // What entering a sub-message changed, for leaving it again.
    struct SubMessage
    {
        CodedInputStream::Limit outerLimit = 0; // a length-delimited one's
        uint32_t outerGroupEnd = 0;
        bool delimited = false;
    };

    // Enters the sub-message the tag opens, length-delimited or a group; its fields follow.
    SubMessage EnterSubMessage(uint32_t tag)
    {
        SubMessage entered;
        entered.outerGroupEnd = m_GroupEnd;
        switch (WireOf(tag))
        {
        case WireFormatLite::WIRETYPE_LENGTH_DELIMITED:
            entered.delimited = true;
            entered.outerLimit = m_In.PushLimit(static_cast<int>(ReadLength()));
            m_GroupEnd = 0;
            break;
        case WireFormatLite::WIRETYPE_START_GROUP:
            m_GroupEnd = WireFormatLite::MakeTag(FieldOf(tag), WireFormatLite::WIRETYPE_END_GROUP);
            break;
        default:
            ModelSerializationException::Raise(ModelSerializationErrorKind::WireType, "a message field that is neither length-delimited nor a group");
        }
        return entered;
    }

    // After NextField answered 0 inside it: the sub-message ended at its length or its end-group.
    void LeaveSubMessage(const SubMessage& entered)
    {
        m_GroupEnd = entered.outerGroupEnd;
        if (entered.delimited)
            m_In.PopLimit(entered.outerLimit);
    }

    // The next field's tag; 0 at the end of the current message (its length, or its end-group).
    uint32_t NextField()
    {
        if (m_In.BytesUntilLimit() == 0)
        {
            if (m_GroupEnd != 0)
                ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "the data ends inside a group");
            return 0;
        }
        const uint32_t tag = ReadTag();
        if (FieldOf(tag) == 0)
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "field number 0");
        const int wire = WireOf(tag);
        if (wire == WireFormatLite::WIRETYPE_END_GROUP)
        {
            if (tag != m_GroupEnd)
                ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "an end-group with no open group");
            return 0;
        }
        if (wire > WireFormatLite::WIRETYPE_FIXED32)
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "an unknown wire type");
        return tag;
    }

    uint64_t ReadUInt64(uint32_t tag) { return ReadNumber(tag).bits; }

    int64_t ReadInt64(uint32_t tag)
    {
        const Number number = ReadNumber(tag);
        if (number.fixedWidth == 32)
            return static_cast<int32_t>(static_cast<uint32_t>(number.bits));
        return static_cast<int64_t>(number.bits);
    }

    int32_t ReadInt32(uint32_t tag)
    {
        const int64_t value = ReadInt64(tag);
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            ModelSerializationException::Raise(ModelSerializationErrorKind::Overflow, "an int32 field's value does not fit 32 bits");
        return static_cast<int32_t>(value);
    }

    // Also the base of uint16, uint8 and bool, with their own ranges.
    uint32_t ReadUInt32(uint32_t tag, uint32_t maximum = std::numeric_limits<uint32_t>::max())
    {
        const uint64_t value = ReadNumber(tag).bits;
        if (value > maximum)
            ModelSerializationException::Raise(ModelSerializationErrorKind::Overflow, "an unsigned field's value is out of its range");
        return static_cast<uint32_t>(value);
    }

    uint16_t ReadUInt16(uint32_t tag) { return static_cast<uint16_t>(ReadUInt32(tag, 0xFFFF)); }
    uint8_t ReadUInt8(uint32_t tag) { return static_cast<uint8_t>(ReadUInt32(tag, 0xFF)); }
    bool ReadBool(uint32_t tag) { return ReadUInt32(tag, 1) != 0; }

    template <class E> E ReadEnum(uint32_t tag)
    {
        const int32_t number = ReadInt32(tag);
        if (!KnownTypes::IsMember<E>(number))
            ModelSerializationException::RaiseNotMember(number, "an enumeration number is not a member");
        return static_cast<E>(number);
    }

    // 32 bits, or a double narrowed.
    float ReadFloat(uint32_t tag)
    {
        const int wire = WireOf(tag);
        if (wire != WireFormatLite::WIRETYPE_FIXED32 && wire != WireFormatLite::WIRETYPE_FIXED64)
            ModelSerializationException::Raise(ModelSerializationErrorKind::WireType, "a float field with a wire type other than 32 or 64 bits");
        const Number number = ReadNumber(tag);
        if (number.fixedWidth == 32)
            return std::bit_cast<float>(static_cast<uint32_t>(number.bits));
        const double wide = std::bit_cast<double>(number.bits);
        if (std::isfinite(wide) && std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Overflow, "a double beyond the range of a float");
        return static_cast<float>(wide);
    }

    Ref<System::String> ReadText(uint32_t tag)
    {
        if (WireOf(tag) != WireFormatLite::WIRETYPE_LENGTH_DELIMITED)
            ModelSerializationException::Raise(ModelSerializationErrorKind::WireType, "a text field that is not length-delimited");
        const uint32_t length = ReadLength();
        const void* bytes = nullptr;
        int available = 0;
        // The whole document is one flat buffer, so the checked length lies within it.
        m_In.GetDirectBufferPointer(&bytes, &available);
        Ref<System::String> text = System::String::FromUtf8(
            std::string_view(static_cast<const char*>(bytes), length));
        m_In.Skip(static_cast<int>(length));
        return text;
    }

    // A byte field; bytes already held are kept and the new ones appended, so a field that occurs twice
    // is joined.
    void ReadBytes(uint32_t tag, Ref<System::Array<uint8_t>>& into)
    {
        if (WireOf(tag) != WireFormatLite::WIRETYPE_LENGTH_DELIMITED)
            ModelSerializationException::Raise(ModelSerializationErrorKind::WireType, "a byte field that is not length-delimited");
        const uint32_t length = ReadLength();
        const int32_t held = into.IsNull() ? 0 : into->Length();
        if (static_cast<uint64_t>(held) + length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Overflow, "a byte field beyond 2 GiB");
        Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(held + static_cast<int32_t>(length));
        if (held > 0)
            std::memcpy(bytes->Data(), into->Data(), static_cast<size_t>(held));
        if (length > 0 && !m_In.ReadRaw(bytes->Data() + held, static_cast<int>(length)))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a byte field is cut short");
        into = std::move(bytes);
    }

    // Reads a sub-message, length-delimited or as a group, into the given object or a new one.
    template <class T> Ref<T> ReadMessage(uint32_t tag, Ref<T> into);
    // A pair or another value type read as a sub-message.
    template <class T> T ReadValue(uint32_t tag);

    // One element per occurrence, so interleaved runs of a field all reach the same list.
    template <class T> void ReadRepeated(uint32_t tag, Ref<List<T>>& list)
    {
        if (list.IsNull())
            list = ScriptRuntime::New<List<T>>();
        if constexpr (std::is_same_v<T, System::String>)
            list->Add(ReadText(tag));
        else if constexpr (KnownTypes::kIsMessageClass<T>)
            list->Add(ReadMessage<T>(tag, Ref<T>()));
        else
            list->Add(ReadValue<T>(tag));
    }

    // One element of a list of saved bridges in the reference form: either the key of a bridge met
    // earlier in this top-level message (field 1), or a new key (field 2) with the bridge (field 10).
    Ref<SavedBridgeMessage> ReadSavedBridgeReference(uint32_t tag);

    // Unknown fields of every wire type; a group with what it nests, to any depth: the end-group tags
    // of the open groups are kept here rather than on the native stack.
    void Skip(uint32_t tag)
    {
        if (WireOf(tag) != WireFormatLite::WIRETYPE_START_GROUP)
        {
            SkipValue(tag);
            return;
        }
        std::vector<SubMessage> open{EnterSubMessage(tag)};
        while (!open.empty())
        {
            const uint32_t inner = NextField();
            if (inner == 0)
            {
                LeaveSubMessage(open.back());
                open.pop_back();
            }
            else if (WireOf(inner) == WireFormatLite::WIRETYPE_START_GROUP)
                open.push_back(EnterSubMessage(inner));
            else
                SkipValue(inner);
        }
    }

private:
    // A tag is a 32-bit varint: one worth more, or longer than the five bytes the largest takes, is
    // refused (the coded stream's own tag reader would keep its low 32 bits and read another field).
    uint32_t ReadTag()
    {
        constexpr int kLongestTag = 5;
        const int start = m_In.CurrentPosition();
        uint64_t tag = 0;
        if (!m_In.ReadVarint64(&tag))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a tag is cut short");
        if (m_In.CurrentPosition() - start > kLongestTag)
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a tag longer than five bytes");
        if (tag > std::numeric_limits<uint32_t>::max())
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a tag beyond 32 bits");
        return static_cast<uint32_t>(tag);
    }

    Number ReadNumber(uint32_t tag)
    {
        Number number{0, 0};
        bool read = false;
        switch (WireOf(tag))
        {
        case WireFormatLite::WIRETYPE_VARINT:
            read = m_In.ReadVarint64(&number.bits);
            break;
        case WireFormatLite::WIRETYPE_FIXED64:
            number.fixedWidth = 64;
            read = m_In.ReadLittleEndian64(&number.bits);
            break;
        case WireFormatLite::WIRETYPE_FIXED32:
        {
            uint32_t bits = 0;
            number.fixedWidth = 32;
            read = m_In.ReadLittleEndian32(&bits);
            number.bits = bits;
            break;
        }
        default:
            ModelSerializationException::Raise(ModelSerializationErrorKind::WireType, "a number field with a length-delimited or group wire type");
        }
        if (!read)
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a number is cut short");
        return number;
    }

    // A length that fits the bytes left in the current message.
    uint32_t ReadLength()
    {
        uint64_t length = 0;
        if (!m_In.ReadVarint64(&length))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a length is cut short");
        if (length > static_cast<uint64_t>(m_In.BytesUntilLimit()))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a length beyond the data");
        return static_cast<uint32_t>(length);
    }

    // A field that is no group: a number, or length-delimited bytes.
    void SkipValue(uint32_t tag)
    {
        if (WireOf(tag) == WireFormatLite::WIRETYPE_LENGTH_DELIMITED)
        {
            m_In.Skip(static_cast<int>(ReadLength()));
            return;
        }
        if (!WireFormatLite::SkipField(&m_In, tag))
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a field is cut short");
    }

    // Runs body over a sub-message, length-delimited or a group, which must end at its length or its
    // end-group. Body reads a type of bounded nesting (scene nodes have their own reader).
    template <class Body> void InSubMessage(uint32_t tag, Body body)
    {
        const SubMessage entered = EnterSubMessage(tag);
        body();
        LeaveSubMessage(entered);
    }

    CodedInputStream m_In;
    // The saved bridges of this top-level message, by the key each was registered under.
    std::unordered_map<int32_t, Ref<SavedBridgeMessage>> m_SavedBridges;
    // The end-group tag that closes the innermost open group; 0 outside groups.
    uint32_t m_GroupEnd = 0;
};

namespace ModelReaderFields
{
// The kinds of the field tables (ModelFields.h), read: the one whose number the tag names reads its
// value; the defaults the writer leaves out do not matter here.
class FieldReader
{
public:
    FieldReader(Reader& reader, uint32_t tag) : m_Reader(reader), m_Tag(tag), m_Field(FieldOf(tag)) {}

    // Whether the table held the tag's field.
    bool Found() const { return m_Found; }

    template <class U> void Unsigned(int32_t field, U& value)
    {
        if (!Names(field))
            return;
        if constexpr (std::is_same_v<U, uint64_t>)
            value = m_Reader.ReadUInt64(m_Tag);
        else if constexpr (std::is_same_v<U, uint16_t>)
            value = m_Reader.ReadUInt16(m_Tag);
        else
        {
            static_assert(std::is_same_v<U, uint8_t>);
            value = m_Reader.ReadUInt8(m_Tag);
        }
    }
    void Int32(int32_t field, int32_t& value, int32_t = 0)
    {
        if (Names(field))
            value = m_Reader.ReadInt32(m_Tag);
    }
    void Int32Always(int32_t field, int32_t& value) { Int32(field, value); }
    void Int64(int32_t field, int64_t& value)
    {
        if (Names(field))
            value = m_Reader.ReadInt64(m_Tag);
    }
    void Float(int32_t field, float& value, float = 0.0f)
    {
        if (Names(field))
            value = m_Reader.ReadFloat(m_Tag);
    }
    void FloatAlways(int32_t field, float& value) { Float(field, value); }
    void Bool(int32_t field, bool& value, bool = false)
    {
        if (Names(field))
            value = m_Reader.ReadBool(m_Tag);
    }
    void BoolAlways(int32_t field, bool& value) { Bool(field, value); }
    template <class E> void Enum(int32_t field, E& value)
    {
        if (Names(field))
            value = m_Reader.ReadEnum<E>(m_Tag);
    }
    template <class E> void EnumAlways(int32_t field, E& value) { Enum(field, value); }
    void Text(int32_t field, Ref<System::String>& text, Ref<System::String> (*)() = nullptr)
    {
        if (Names(field))
            text = m_Reader.ReadText(m_Tag);
    }
    void Bytes(int32_t field, Ref<System::Array<uint8_t>>& bytes)
    {
        if (Names(field))
            m_Reader.ReadBytes(m_Tag, bytes);
    }
    template <class T> void Message(int32_t field, Ref<T>& message)
    {
        if (Names(field))
            message = m_Reader.ReadMessage(m_Tag, message);
    }
    template <class T> void Repeated(int32_t field, Ref<List<T>>& list)
    {
        if (Names(field))
            m_Reader.ReadRepeated(m_Tag, list);
    }
    void SavedBridges(int32_t field, Ref<List<SavedBridgeMessage>>& bridges)
    {
        if (!Names(field))
            return;
        if (bridges.IsNull())
            bridges = ScriptRuntime::New<List<SavedBridgeMessage>>();
        bridges->Add(m_Reader.ReadSavedBridgeReference(m_Tag));
    }

private:
    bool Names(int32_t field)
    {
        if (field != m_Field)
            return false;
        m_Found = true;
        return true;
    }

    Reader& m_Reader;
    uint32_t m_Tag;
    int32_t m_Field;
    bool m_Found = false;
};

// One field of the message by its table; a field the table does not hold is skipped.
template <class T> void ReadField(Reader& reader, T& message, uint32_t tag)
{
    FieldReader fields(reader, tag);
    ModelFields::Fields(fields, message);
    if (!fields.Found())
        reader.Skip(tag);
}

// Every message and pair by its table.
template <class T> void ReadFields(Reader& reader, T& message)
{
    while (const uint32_t tag = reader.NextField())
        ReadField(reader, message, tag);
}

// Children nest to any depth, so the tree is read with a path of our own rather than the native stack:
// each open node with the sub-message that holds it (none for the tree's root). Each occurrence of
// field 11 appends a new child, read into before its parent's later fields.
void ReadFields(Reader& reader, SceneNodeMessage& root)
{
    struct OpenNode
    {
        SceneNodeMessage* node; // held by its parent's list (the root by the caller) while it is read
        Reader::SubMessage entered;
    };
    std::vector<OpenNode> path{{&root, Reader::SubMessage()}};
    while (!path.empty())
    {
        SceneNodeMessage& node = *path.back().node;
        const uint32_t tag = reader.NextField();
        if (tag == 0)
        {
            if (path.size() > 1)
                reader.LeaveSubMessage(path.back().entered);
            path.pop_back();
        }
        else if (FieldOf(tag) == 11)
        {
            const Reader::SubMessage entered = reader.EnterSubMessage(tag);
            if (node.Children.IsNull())
                node.Children = ScriptRuntime::New<List<SceneNodeMessage>>();
            Ref<SceneNodeMessage> child = ScriptRuntime::New<SceneNodeMessage>();
            node.Children->Add(child);
            path.push_back({child.Get(), entered});
        }
        else
            ReadField(reader, node, tag);
    }
}

} // namespace ModelReaderFields

template <class T> Ref<T> Reader::ReadMessage(uint32_t tag, Ref<T> into)
{
    Ref<T> message = into.IsNull() ? ScriptRuntime::New<T>() : std::move(into);
    InSubMessage(tag, [&] { ReadFields(*this, *message); });
    return message;
}

template <class T> T Reader::ReadValue(uint32_t tag)
{
    T value{};
    InSubMessage(tag, [&] { ReadFields(*this, value); });
    return value;
}

Ref<SavedBridgeMessage> Reader::ReadSavedBridgeReference(uint32_t tag)
{
    bool hasEarlierKey = false;
    bool hasNewKey = false;
    int32_t earlierKey = 0;
    int32_t newKey = 0;
    Ref<SavedBridgeMessage> bridge;
    InSubMessage(tag, [&] {
        while (const uint32_t inner = NextField())
        {
            switch (FieldOf(inner))
            {
            case 1:
                earlierKey = ReadInt32(inner);
                hasEarlierKey = true;
                break;
            case 2:
                newKey = ReadInt32(inner);
                hasNewKey = true;
                break;
            case 10:
                bridge = ReadMessage(inner, bridge);
                break;
            default:
                Skip(inner);
            }
        }
    });
    if (hasEarlierKey)
    {
        if (hasNewKey || !bridge.IsNull())
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a reference holds both an earlier key and an object");
        const auto found = m_SavedBridges.find(earlierKey);
        if (found == m_SavedBridges.end())
            ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a reference names a key no object was registered under");
        return found->second;
    }
    if (bridge.IsNull())
        ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a reference without its object");
    // An object without a key is kept but cannot be referred to again.
    if (hasNewKey && !m_SavedBridges.try_emplace(newKey, bridge).second)
        ModelSerializationException::Raise(ModelSerializationErrorKind::Malformed, "a reference key is registered twice");
    return bridge;
}

Ref<System::Object> ReadByKey(TessarineSerializer& serializer, int32_t key, const uint8_t* data, uint32_t size)
{
    Reader reader(data, size);
    return serializer.DeserializeByKey(key, nullptr, reader);
}
} // namespace KolvaneProtocolBuffersModel::ModelWire

namespace KolvaneProtocolBuffersModel
{
Ref<System::Object> TessarineSerializer::DeserializeByKey(int32_t key, System::Object* value, ModelWire::Reader& reader)
{
    Ref<System::Object> result;
    KnownTypes::VisitKey(key, [&]<class T>(std::type_identity<T>) {
        if constexpr (std::is_same_v<T, KnownTypes::Reserved>)
            ModelWire::CheckKeyClass<T>(value);
        else if constexpr (KnownTypes::kIsMessageClass<T>)
        {
            if (value != nullptr)
                ModelWire::CheckKeyClass<T>(value);
            Ref<T> message = value != nullptr ? Ref<T>::FromObject(value) : ScriptRuntime::New<T>();
            ModelWire::ReadFields(reader, *message);
            result = std::move(message);
        }
        else
        {
            if (value != nullptr)
                ModelWire::CheckKeyClass<T>(value);
            T read{};
            ModelWire::ReadFields(reader, read);
            result = ScriptRuntime::Box(read);
        }
    });
    return result;
}
} // namespace KolvaneProtocolBuffersModel
