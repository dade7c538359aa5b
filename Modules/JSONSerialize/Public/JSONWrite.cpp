/*
 * Collects named values in an in-memory JSON document and renders it as text. A current-node
 * pointer tells where the next value goes: TransferWith points it at a fresh local object, lets a
 * fill function replace or extend that object, moves the result into the parent and restores the
 * pointer. BeginNode and EndNode do the same with entries on a stack, so a group reaches the
 * document only when it is closed; close groups before rendering. A second stack carries meta
 * flags down to nested fields. The document, its allocator and both stacks share one State, which
 * the writer owns.
 */
#include "Modules/JSONSerialize/Public/JSONWrite.h"

#include "Modules/JSONSerialize/Public/JSONAllocator.h"
#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdio>
#include <cstring>

namespace JSONWriteDetail
{
constexpr size_t kReservedStackEntries = 64;
constexpr size_t kDocumentStackBytes = 1024;
constexpr size_t kWriterLevels = 32;
constexpr unsigned kIndentWidth = 4;

// One open group: its value and the name it is added under when it closes. Held by pointer in the
// stack so that the group's value stays where the current node points while the stack grows.
struct NodeEntry
{
    JSONValue value;
    core::string name{kMemTempAlloc};
};

// Forwards the document walk to a library writer, writing negative zero as zero: the library's
// number conversion keeps the sign of zero, and the text of both zeros is 0.0.
template <class Writer> class ZeroNormalisingHandler
{
public:
    explicit ZeroNormalisingHandler(Writer& writer) : m_Writer(writer) {}
    // The writer's result is passed back here and in the calls below because the document walk
    // stops at the first false.
    bool Null() { return m_Writer.Null(); }
    bool Bool(bool b) { return m_Writer.Bool(b); }
    bool Int(int i) { return m_Writer.Int(i); }
    bool Uint(unsigned u) { return m_Writer.Uint(u); }
    bool Int64(int64_t i) { return m_Writer.Int64(i); }
    bool Uint64(uint64_t u) { return m_Writer.Uint64(u); }
    // Negative zero compares equal to 0.0 and so takes the literal, which has no sign. NaN
    // compares unequal and passes through unchanged.
    bool Double(double d) { return m_Writer.Double(d == 0.0 ? 0.0 : d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return m_Writer.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return m_Writer.String(text, length, copy); }
    bool StartObject() { return m_Writer.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_Writer.Key(text, length, copy); }
    bool EndObject(rapidjson::SizeType count) { return m_Writer.EndObject(count); }
    bool StartArray() { return m_Writer.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return m_Writer.EndArray(count); }

private:
    Writer& m_Writer;
};

using Buffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<char>, JSONAllocator>;
} // namespace JSONWriteDetail

struct JSONWrite::State
{
    // The root starts as an empty object, so a writer that receives no fields renders {}.
    State() : document(rapidjson::kObjectType, &allocator, JSONWriteDetail::kDocumentStackBytes, &allocator)
    {
        nodeStack.reserve(JSONWriteDetail::kReservedStackEntries);
        metaFlagStack.reserve(JSONWriteDetail::kReservedStackEntries);
        // This bottom entry lets the flag functions read back() before any field has pushed flags.
        metaFlagStack.push_back(kNoMetaFlags);
    }

    ~State()
    {
        // Frees the groups that were begun but not ended. The body runs before the members are
        // destroyed, so the allocator behind the entries' values still exists here.
        for (JSONWriteDetail::NodeEntry* entry : nodeStack)
            QUARN_DELETE(entry, kMemTempAlloc);
    }

    dynamic_array<JSONWriteDetail::NodeEntry*> nodeStack{kMemTempAlloc};
    dynamic_array<FieldMetaFlags> metaFlagStack{kMemTempAlloc};
    JSONAllocator allocator;
    JSONDocument document; // declared after the allocator it uses
};

// m_State is declared before m_CurrentNode and is therefore ready when the root's address is
// taken. Until a group or field begins, values go to the root.
JSONWrite::JSONWrite(InstructionFlags flags)
    : TransferBackendBase(flags), m_State(QUARN_NEW(State, kMemTempAlloc)), m_CurrentNode(&m_State->document)
{
}

JSONWrite::~JSONWrite()
{
    QUARN_DELETE(m_State, kMemTempAlloc);
}

void JSONWrite::SetCurrentString(const char* text)
{
    if (m_CurrentNode == nullptr)
        return;
    // This overload copies the characters into the allocator, so text may be a temporary. It must
    // not be null, since strlen reads it.
    m_CurrentNode->SetString(text, static_cast<rapidjson::SizeType>(strlen(text)), m_State->allocator);
}

void JSONWrite::AppendValue(JSONValue& node, const char* name, JSONValue& value)
{
    if (node.IsArray())
        node.PushBack(value, m_State->allocator);
    else if (node.IsObject())
    {
        // The key is copied too. EndNode depends on this, as it deletes the entry that holds the
        // name right after the call.
        JSONValue key(name != nullptr ? name : "", m_State->allocator);
        node.AddMember(key, value, m_State->allocator);
    }
    else
    {
        // Reached when the parent is already a scalar, for example when a fill calls WriteNode and
        // then transfers a nested field.
        ErrorString("Unexpected node type.");
        value.SetNull(); // dropped, as if it had been added: the caller's local is left empty either way
    }
}

void JSONWrite::WriteSerializedVersion(int version)
{
    if (m_CurrentNode == nullptr)
        return;
    // A 32-bit int needs at most 11 characters and a terminator (-2147483648), so the text is not
    // cut off. Version 3 becomes the string "3".
    char text[256];
    snprintf(text, sizeof(text), "%d", version);
    JSONValue value(text, m_State->allocator);
    AppendValue(*m_CurrentNode, "serializedVersion", value);
}

// The enclosing node is not recorded. EndNode picks the entry below or the root as the parent, so
// open groups in the root or in another group, not inside a fill function run by TransferWith.
void JSONWrite::BeginNode(const char* name)
{
    JSONWriteDetail::NodeEntry* entry = QUARN_NEW(JSONWriteDetail::NodeEntry, kMemTempAlloc);
    if (name != nullptr)
        entry->name = name;
    entry->value.SetObject();
    m_State->nodeStack.push_back(entry);
    m_CurrentNode = &entry->value;
}

void JSONWrite::EndNode()
{
    dynamic_array<JSONWriteDetail::NodeEntry*>& stack = m_State->nodeStack;
    QUARN_FAIL_RETURN_VOID_IF(stack.empty(), "JSONWrite::EndNode without a matching BeginNode.");
    JSONWriteDetail::NodeEntry* top = stack.back();
    // The parent is the entry below the top: with three groups open, index 2 closes into index 1.
    // With one open, the group closes into the root.
    JSONValue& parent = stack.size() > 1 ? stack[stack.size() - 2]->value : static_cast<JSONValue&>(m_State->document);
    // Must come before the pop and the delete: it reads the entry's name and moves its value out,
    // leaving only an empty shell to free.
    AppendValue(parent, top->name.c_str(), top->value);
    m_CurrentNode = &parent;
    stack.pop_back();
    QUARN_DELETE(top, kMemTempAlloc);
}

void JSONWrite::OutputToString(core::string& out, bool pretty) const
{
    using namespace JSONWriteDetail;
    // Reached through a pointer, so this const method can still allocate. The document itself is
    // only read and can be rendered again.
    JSONAllocator& allocator = m_State->allocator;
    Buffer buffer(&allocator);
    if (pretty)
    {
        // The level count is the initial capacity of the writer's nesting stack, which grows for
        // deeper documents.
        rapidjson::PrettyWriter<Buffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JSONAllocator> writer(
            buffer, &allocator, kWriterLevels);
        writer.SetIndent(' ', kIndentWidth);
        ZeroNormalisingHandler handler(writer);
        m_State->document.Accept(handler);
    }
    else
    {
        rapidjson::Writer<Buffer, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JSONAllocator> writer(
            buffer, &allocator, kWriterLevels);
        ZeroNormalisingHandler handler(writer);
        m_State->document.Accept(handler);
    }
    // The buffer ends with this call, so its text is copied out.
    out.assign(buffer.GetString(), buffer.GetSize());
}

bool JSONWrite::ShouldSkipField(FieldMetaFlags metaFlags) const
{
    // The field's effective flags: its own and those its enclosing fields pushed.
    const FieldMetaFlags effective = metaFlags | m_State->metaFlagStack.back();
    return (effective & kMetaNameNotEditable) != 0 && HasFlag(kJSONWriteSkipNameNotEditableFields);
}

void JSONWrite::PushMetaFlags(FieldMetaFlags metaFlags)
{
    // A nested field can add flags but not clear inherited ones. This is how array elements,
    // transferred with flags 0, still see the hexadecimal flag of their array.
    m_State->metaFlagStack.push_back(metaFlags | m_State->metaFlagStack.back());
}

void JSONWrite::PopMetaFlags()
{
    // The bottom entry (no flags) stays: an unbalanced pop must not leave the stack empty.
    if (m_State->metaFlagStack.size() > 1)
        m_State->metaFlagStack.pop_back();
}

FieldMetaFlags JSONWrite::GetMetaFlags() const
{
    return m_State->metaFlagStack.back();
}

JSONAllocator& JSONWrite::GetAllocator()
{
    // Strings and arrays built for AppendValue must use this allocator, because the document keeps
    // their memory after the move.
    return m_State->allocator;
}

namespace JSONWriteCpp
{
constexpr int kHexadecimal64Digits = 16;

// The eight bytes of a 64-bit value in memory order, two lowercase digits each.
template <class T> void SetHexadecimal(JSONValue& node, T value, JSONAllocator& allocator)
{
    static const char kDigits[] = "0123456789abcdef";
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    char text[kHexadecimal64Digits];
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        // The high half comes first: byte 0x1f gives 1, then f. The bytes are unsigned, so the
        // shift brings in no sign bits and -1 gives sixteen f digits.
        text[i * 2] = kDigits[bytes[i] >> 4];
        text[i * 2 + 1] = kDigits[bytes[i] & 0xF];
    }
    // The text has no terminator, so its length is passed.
    node.SetString(text, kHexadecimal64Digits, allocator);
}
} // namespace JSONWriteCpp

void JSONWrite::TransferWith(const char* name, FieldMetaFlags metaFlags, FillFunction fill, const void* data)
{
    // Tests the field's own flags, unlike ShouldSkipField, which also counts inherited ones.
    // Returning before the push leaves nothing to pop.
    if ((metaFlags & kMetaNameNotEditable) != 0 && HasFlag(kJSONWriteSkipNameNotEditableFields))
        return;
    PushMetaFlags(metaFlags);
    JSONValue* parent = m_CurrentNode;
    JSONValue local(rapidjson::kObjectType);
    m_CurrentNode = &local;
    fill(*this, data);
    // The fill may set the current node to null to drop the field. A null parent means the
    // enclosing field was dropped, so this one goes with it. For Transfer(5, "a") at the root,
    // local turns from {} into 5 and is added as "a":5.
    if (m_CurrentNode != nullptr && parent != nullptr)
        AppendValue(*parent, name, local);
    PopMetaFlags();
    m_CurrentNode = parent;
}

void JSONWrite::WriteNode(int8_t value)
{
    // This and the other numeric overloads need a non-null current node, which TransferWith
    // provides before it calls the fill.
    m_CurrentNode->SetInt(value);
}

void JSONWrite::WriteNode(int16_t value)
{
    m_CurrentNode->SetInt(value);
}

void JSONWrite::WriteNode(int32_t value)
{
    m_CurrentNode->SetInt(value);
}

void JSONWrite::WriteNode(int64_t value)
{
    if ((GetMetaFlags() & kJSONWriteHexadecimal64) != 0)
        JSONWriteCpp::SetHexadecimal(*m_CurrentNode, value, m_State->allocator);
    else
        m_CurrentNode->SetInt64(value);
}

void JSONWrite::WriteNode(uint8_t value)
{
    // The flag is read from the stack, so bytes in an array inherit it. With it, 2 is written as
    // true; without it, as 2.
    if ((GetMetaFlags() & kMetaToggleAppearance) != 0)
        m_CurrentNode->SetBool(value != 0);
    else
        m_CurrentNode->SetUint(value);
}

void JSONWrite::WriteNode(uint16_t value)
{
    m_CurrentNode->SetUint(value);
}

void JSONWrite::WriteNode(uint32_t value)
{
    m_CurrentNode->SetUint(value);
}

void JSONWrite::WriteNode(uint64_t value)
{
    if ((GetMetaFlags() & kJSONWriteHexadecimal64) != 0)
        JSONWriteCpp::SetHexadecimal(*m_CurrentNode, value, m_State->allocator);
    else
        m_CurrentNode->SetUint64(value);
}

void JSONWrite::WriteNode(float value)
{
    // The exact float value is kept, so 0.1f comes out as about 0.100000001490116, not 0.1.
    m_CurrentNode->SetDouble(static_cast<double>(value));
}

void JSONWrite::WriteNode(double value)
{
    m_CurrentNode->SetDouble(value);
}

void JSONWrite::WriteNode(bool value)
{
    // The byte itself: a script Boolean may hold any non-zero value.
    unsigned char byte = 0;
    // Testing value directly would let the compiler assume it is 0 or 1. Copying the byte makes a
    // stored 2 count as true.
    std::memcpy(&byte, &value, 1);
    m_CurrentNode->SetBool(byte != 0);
}

void JSONWrite::WriteNode(const core::string& value)
{
    SetCurrentString(value.c_str());
}

void JSONWrite::BeginArrayNode()
{
    // Needed before elements are transferred: the node starts as an object, and AppendValue would
    // add them as members named "data".
    m_CurrentNode->SetArray();
}
