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

#include <rapidjson/fwd.h>

#include <cstdint>

class JSONAllocator;
using JSONValue = rapidjson::GenericValue<rapidjson::UTF8<char>, JSONAllocator>;

// Instruction flag: field writers leave out fields whose effective meta flags hold
// kMetaNameNotEditable (the object name, for example).
constexpr InstructionFlags kJSONWriteSkipNameNotEditableFields = 0x2;

class JSONWrite : public TransferBackendBase
{
public:
    explicit JSONWrite(InstructionFlags flags = 0);
    ~JSONWrite();
    JSONWrite(const JSONWrite&) = delete;
    JSONWrite& operator=(const JSONWrite&) = delete;

    // The current node's value is released and becomes a copy of the zero-terminated text.
    void SetCurrentString(const char* text);
    void TransferString(const char* field) { SetCurrentString(field); }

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
    struct State;   // the document, its allocator, the group and meta-flag stacks
    State* m_State; // owned, under the temporary label
    JSONValue* m_CurrentNode;
};
