#pragma once
// The transfer backend that writes JSON text. A caller creates one, has transfer functions (or its own code) put named
// fields into it, and renders the result as one JSON object, compact or indented by four spaces. Duplicate field names
// are kept, in writing order; NaN and the infinities are written as NaN, Infinity and -Infinity; both zeros are written
// 0.0. Field writers follow one contract (at the field writers' side below); values are those of JSONValue.h, which
// only field writers need to include.
//
// Lives on its caller's stack for one rendering; one thread at a time; all memory under the temporary label.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferBackendBase.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <rapidjson/fwd.h>

#include <cstdint>

class JSONAllocator;
using JSONValue = rapidjson::GenericValue<rapidjson::UTF8<char>, JSONAllocator>;

// Instruction flag: field writers leave out fields whose effective meta flags hold
// kMetaNameNotEditable (the object name, for example).
constexpr InstructionFlags kJSONWriteSkipNameNotEditableFields = 0x2;
// Meta flag (on the stack top) of 64-bit values written as 16 lowercase hexadecimal digits, two per
// byte in memory order.
constexpr FieldMetaFlags kJSONWriteHexadecimal64 = 0x1000000;

class JSONWrite : public TransferBackendBase
{
public:
    explicit JSONWrite(InstructionFlags flags = 0);
    ~JSONWrite();
    JSONWrite(const JSONWrite&) = delete;
    JSONWrite& operator=(const JSONWrite&) = delete;

    // The current node's value is released and becomes a copy of the zero-terminated text.
    void SetCurrentString(const char* text);

    // --- the per-type transfers ---
    // Each appends one member, value under name, to the current node (an array node takes it without a
    // name), by the field writers' contract below with its skip test on metaFlags alone. The value is
    // read, never changed. Scalars: UInt8 as true/false under kMetaToggleAppearance, 64-bit integers as
    // hexadecimal text under kJSONWriteHexadecimal64, floats widened to double, strings up to their
    // first zero byte. Value types with a shape of their own have an overload
    // JSONWriteValue(JSONWrite&, const T&), found by argument-dependent lookup (JSONWriteValueTypes.h).
    template <class T> void Transfer(const T& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        TransferWith(name, metaFlags, &FillOne<T>, &value);
    }
    // A JSON array of count elements read where they lie, each written as "data" with no flags of its own.
    template <class T>
    void TransferArray(const T* elements, size_t count, const char* name, FieldMetaFlags metaFlags = 0)
    {
        const ElementRun<T> run{elements, count};
        TransferWith(name, metaFlags, &FillArray<T>, &run);
    }
    template <class T>
    void TransferVector(const dynamic_array<T>& values, const char* name, FieldMetaFlags metaFlags = 0)
    {
        TransferArray(values.data(), values.size(), name, metaFlags);
    }
    void TransferSInt8(const int8_t& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferSInt16(const int16_t& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferSInt32(const int32_t& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferSInt64(const int64_t& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferUInt8(const uint8_t& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferUInt16(const uint16_t& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferUInt32(const uint32_t& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferUInt64(const uint64_t& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferFloat(const float& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferDouble(const double& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferBool(const bool& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }
    void TransferString(const core::string& value, const char* name, FieldMetaFlags metaFlags = 0)
    {
        Transfer(value, name, metaFlags);
    }

    // The common step of every transfer: unless metaFlags holds kMetaNameNotEditable while the writer
    // skips such fields, pushes the flags, makes a new empty object current, has fill(writer, data)
    // fill it, appends it under name, pops the flags and makes the parent current again.
    using FillFunction = void (*)(JSONWrite& writer, const void* data);
    void TransferWith(const char* name, FieldMetaFlags metaFlags, FillFunction fill, const void* data);

    // The current node as a scalar (the fill of the scalar transfers).
    void WriteNode(int8_t value);
    void WriteNode(int16_t value);
    void WriteNode(int32_t value);
    void WriteNode(int64_t value);
    void WriteNode(uint8_t value);
    void WriteNode(uint16_t value);
    void WriteNode(uint32_t value);
    void WriteNode(uint64_t value);
    void WriteNode(float value);
    void WriteNode(double value);
    void WriteNode(bool value);
    void WriteNode(const core::string& value);
    template <class T> auto WriteNode(const T& value) -> decltype(JSONWriteValue(*this, value), void())
    {
        JSONWriteValue(*this, value);
    }
    // The current node becomes an empty array.
    void BeginArrayNode();

    // Appends value to an array node, or adds it to an object node under a copy of name (no check
    // for an existing key). value is moved: afterwards it is null. Any other node kind logs
    // "Unexpected node type." and drops the value.
    void AppendValue(JSONValue& node, const char* name, JSONValue& value);

    // Adds "serializedVersion": "<version>" (a string) to the current node.
    void WriteSerializedVersion(int version);

    // Opens a named group: an empty object that becomes the current node until EndNode, which adds
    // it to the group around it (or the root). A null name is the empty name.
    void BeginNode(const char* name);
    void EndNode();

    // Renders the root object into out: compact (no whitespace) or indented by four spaces a level.
    void OutputToString(core::string& out, bool pretty) const;

    // --- the field writers' side ---
    // The field writers' contract (see WriteField in the tests for the minimal form):
    //   if ShouldSkipField(metaFlags): stop;  PushMetaFlags(metaFlags);
    //   parent := GetCurrentNode();  JSONValue local(object);  SetCurrentNode(&local);
    //   fill local (a number, SetCurrentString, an array, or a nested transfer);
    //   if GetCurrentNode() != null: AppendValue(*parent, name, local);
    //   PopMetaFlags();  SetCurrentNode(parent).

    // Null means nothing is written for the field being transferred.
    JSONValue* GetCurrentNode() const { return m_CurrentNode; }
    void SetCurrentNode(JSONValue* node) { m_CurrentNode = node; }
    bool ShouldSkipField(FieldMetaFlags metaFlags) const;
    // Pushes metaFlags combined with the enclosing field's, so nested fields inherit them.
    void PushMetaFlags(FieldMetaFlags metaFlags);
    void PopMetaFlags();
    FieldMetaFlags GetMetaFlags() const;
    JSONAllocator& GetAllocator();

private:
    template <class T> struct ElementRun
    {
        const T* elements;
        size_t count;
    };
    template <class T> static void FillOne(JSONWrite& writer, const void* data)
    {
        writer.WriteNode(*static_cast<const T*>(data));
    }
    template <class T> static void FillArray(JSONWrite& writer, const void* data)
    {
        const ElementRun<T>& run = *static_cast<const ElementRun<T>*>(data);
        writer.BeginArrayNode();
        for (size_t i = 0; i < run.count; ++i)
            writer.Transfer(run.elements[i], "data");
    }

    struct State;   // the document, its allocator, the group and meta-flag stacks
    State* m_State; // owned, under the temporary label
    JSONValue* m_CurrentNode;
};
