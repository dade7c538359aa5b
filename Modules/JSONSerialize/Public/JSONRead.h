#pragma once
// The transfer backend that reads values from a parsed JSON document. Every value is read by name from
// the current object node (or, unnamed, from the next element of the current array node); a member
// that is absent leaves the value as it was, a node of an unexpected kind converts to a neutral value,
// and only an array member of another kind than null or array reports "Unexpected node type.".
// Former field names are looked up in the reader's own rename table first, then in the process-wide
// one. Values that carry a data version find "serializedVersion" in their node or an enclosing one.
//
// Lives on its caller's stack for one read; one thread; all memory under the temporary label.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferBackendBase.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstdint>

class JSONAllocator;
class TransferNameConversions;
using JSONValue = rapidjson::GenericValue<rapidjson::UTF8<char>, JSONAllocator>;

// Instruction flags of the reader (with kTransferFileRelativeReferences, kTransferNoScriptCallbacks and
// kTransferLoadingThread): values whose meta flags hold kMetaNameNotEditable are skipped.
constexpr InstructionFlags kJSONReadSkipNameNotEditableFields = 0x2;
// Meta flag of 64-bit values stored as 16 hexadecimal digits, two per byte in memory order.
constexpr FieldMetaFlags kMetaHexadecimal64 = 0x1000000;

// Where "Unexpected node type." is reported from: the reader's own place, which log filters rely on.
constexpr const char* kJSONReadErrorFile = "Modules/JSONSerialize/Public/JSONRead";
constexpr int kJSONReadErrorLine = 322;

class JSONRead : public TransferBackendBase
{
public:
    // Parses text (copied): a C string to its zero byte, or the given length of bytes. inPlace: the
    // document's strings point into text, which must outlive the reader and is changed by the parse.
    // Text that does not parse, nests deeper than 256 levels or holds a zero byte within its length
    // leaves a null root, from which nothing reads. Beyond JSON, the numbers NaN, Inf and Infinity
    // (each also with a minus sign) are taken, as the JSON writer writes non-finite values.
    explicit JSONRead(const char* text, InstructionFlags flags = 0);
    JSONRead(const char* text, size_t length, InstructionFlags flags);
    JSONRead(char* text, InstructionFlags flags, bool inPlace);
    ~JSONRead();
    JSONRead(const JSONRead&) = delete;
    JSONRead& operator=(const JSONRead&) = delete;

    static constexpr bool IsReadingAny() { return true; }

    // The protocol of every read: looks name up in the current node (null name: the next element of
    // the current array node) and, when found, reads it as T with the value's meta flags combined with
    // the enclosing value's. DidReadLastField tells whether the member was found.
    template <class T> void Transfer(T& value, const char* name, FieldMetaFlags metaFlags = 0);
    bool DidReadLastField() const { return m_DidRead; }

    // The data version of the value being read: "serializedVersion" of its node or the nearest
    // enclosing one (1 when none has it), looked up once per value.
    int32_t DataVersion();
    void SetVersion(int32_t version) { m_TypeVersion = version; }
    int32_t GetTypeVersion() const { return m_TypeVersion; }

    // The member name of node (an object: byte-equal name, then the owner's former names; an array:
    // the element at the innermost cursor, which moves on). Null when there is none.
    const JSONValue* LookupMember(const char* owner, const JSONValue* node, const char* name);
    // The reader's own rename table (not owned), searched before the process-wide one.
    void SetFormerNames(const TransferNameConversions* table) { m_FormerNames = table; }

    // --- the value readers' side ---
    // A named member as the current node for a reader of its own: true when it was found; EndMember
    // must follow whenever BeginMember was called.
    struct MemberScope
    {
        const JSONValue* node = nullptr;
        const char* typeName = nullptr;
        bool entered = false;
        bool found = false;
        bool cursor = false; // an array cursor was pushed for the member
    };
    bool BeginMember(const char* name, const char* typeName, FieldMetaFlags metaFlags, MemberScope& scope);
    void EndMember(MemberScope& scope);
    // The current node as an array: its element count, 0 for null; other kinds report the error and
    // give 0. SelectElement makes element index the current node (typeName as its type name).
    int32_t ArrayNodeSize();
    void SelectElement(int32_t index, const char* typeName);
    const JSONValue* GetCurrentNode() const { return m_CurrentNode; }
    void SetCurrentNode(const JSONValue* node) { m_CurrentNode = node; }
    // Where an element loop returns after each element: the current node.
    const JSONValue* GetPosition() const { return m_CurrentNode; }
    void SetPosition(const JSONValue* node) { m_CurrentNode = node; }
    // The current node as an array of nested objects or managed references: its element count, 0 for
    // null; another kind reports the error and gives -1, which leaves the field's array.
    int32_t ObjectArrayNodeSize();
    const char* GetTypeName() const { return m_TypeName; }
    void SetTypeName(const char* typeName) { m_TypeName = typeName; }
    FieldMetaFlags GetMetaFlags() const;
    bool IsObjectNode() const;
    static void ReportUnexpectedNode();

    // Scalars of the current node, converted by the reader's rules (see JSONRead.cpp).
    void ReadNode(int32_t& value);
    void ReadNode(int16_t& value);
    void ReadNode(int8_t& value);
    void ReadNode(uint8_t& value); // Byte and Boolean: true/false only under kMetaToggleAppearance
    void ReadNode(uint16_t& value);
    void ReadNode(uint32_t& value);
    void ReadNode(int64_t& value);
    void ReadNode(uint64_t& value);
    void ReadNode(float& value);
    void ReadNode(double& value);
    void ReadNode(core::string& value);
    // Arrays of anything ReadNode reads: null gives none, every element starts value-initialised.
    template <class T> void ReadNode(dynamic_array<T>& values);
    // Values with a shape of their own: an overload JSONReadValue(JSONRead&, T&), found by argument-dependent
    // lookup, reads its members.
    template <class T> auto ReadNode(T& value) -> decltype(JSONReadValue(*this, value), void())
    {
        JSONReadValue(*this, value);
    }

private:
    struct State;
    void Construct(char* text, const char* constText, size_t length, bool inPlace);

    bool m_DidRead = false;
    int32_t m_TypeVersion = 0;
    const char* m_TypeName = nullptr;
    const JSONValue* m_CurrentNode = nullptr;
    const TransferNameConversions* m_FormerNames = nullptr;
    State* m_State = nullptr; // the document and the stacks, owned
};

// The type name a value is read under.
template <class T> struct JSONReadTypeName
{
    static const char* Get() { return T::GetTypeString(); }
};
#define QUARN_JSON_READ_TYPE_NAME(T, Name)                                                                             \
    template <> struct JSONReadTypeName<T>                                                                             \
    {                                                                                                                  \
        static const char* Get() { return Name; }                                                                      \
    };
QUARN_JSON_READ_TYPE_NAME(int32_t, "int")
QUARN_JSON_READ_TYPE_NAME(uint8_t, "UInt8")
QUARN_JSON_READ_TYPE_NAME(int8_t, "SInt8")
QUARN_JSON_READ_TYPE_NAME(int16_t, "SInt16")
QUARN_JSON_READ_TYPE_NAME(uint16_t, "UInt16")
QUARN_JSON_READ_TYPE_NAME(uint32_t, "unsigned int")
QUARN_JSON_READ_TYPE_NAME(int64_t, "SInt64")
QUARN_JSON_READ_TYPE_NAME(uint64_t, "UInt64")
QUARN_JSON_READ_TYPE_NAME(float, "float")
QUARN_JSON_READ_TYPE_NAME(double, "double")
QUARN_JSON_READ_TYPE_NAME(core::string, "string")
#undef QUARN_JSON_READ_TYPE_NAME
template <class T> struct JSONReadTypeName<dynamic_array<T>>
{
    static const char* Get() { return "vector"; }
};

// The value a new array element starts from before its node is read: value-initialised; value types
// whose default is not zero (identity matrices, quaternions) specialise it to zero.
template <class T> struct JSONReadNewElement
{
    static T Make() { return T{}; }
};

template <class T> void JSONRead::Transfer(T& value, const char* name, FieldMetaFlags metaFlags)
{
    MemberScope scope;
    if (BeginMember(name, JSONReadTypeName<T>::Get(), metaFlags, scope))
    {
        ReadNode(value);
        m_DidRead = true;
    }
    EndMember(scope);
}

template <class T> void JSONRead::ReadNode(dynamic_array<T>& values)
{
    const int32_t count = ArrayNodeSize();
    values.clear();
    const JSONValue* arrayNode = m_CurrentNode;
    const char* arrayType = m_TypeName;
    for (int32_t i = 0; i < count; ++i)
    {
        values.push_back(JSONReadNewElement<T>::Make());
        SelectElement(i, JSONReadTypeName<T>::Get());
        ReadNode(values.back());
        m_CurrentNode = arrayNode;
    }
    m_TypeName = arrayType;
}
