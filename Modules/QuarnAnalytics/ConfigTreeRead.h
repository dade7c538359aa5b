#pragma once
// The transfer backend that reads script objects' fields from a node of the analytics configuration
// tree (transfer kind 13): the JSON reader's commands and value shapes over already parsed nodes. A
// value is read by name from the innermost object node entered (a value whose node is no object takes
// its members from the enclosing object); an absent member leaves its field; a node of the wrong kind
// converts to a neutral value (numbers 0, texts and arrays empty). Nothing is logged; no data versions
// (all read as version 1), no former names. One read on the caller's stack and thread; owns nothing:
// the tree stays unchanged meanwhile.
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONReadValueTypes.h"
#include "Modules/QuarnAnalytics/RemoteConfigRouter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferBackendBase.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

struct ScriptFieldTransferRequest;
struct TransferFunctionScriptingTraits;

namespace QuarnEngine::Analytics
{
class ConfigTreeRead : public TransferBackendBase
{
public:
    // Reads from node: its members when it is an object, else nothing.
    ConfigTreeRead(const ConfigSettingsValue& node, InstructionFlags flags);

    static constexpr bool IsReadingAny() { return true; }

    // The named read: looks name up in the current members and, when found, reads the node as T.
    template <class T> void Transfer(T& value, const char* name, FieldMetaFlags metaFlags = 0);
    bool DidReadLastField() const { return m_DidRead; }

    // Every stored value reads as version 1; a type's reader records its current version.
    int32_t DataVersion() const { return 1; }
    void SetVersion(int32_t version) { m_TypeVersion = version; }
    int32_t GetTypeVersion() const { return m_TypeVersion; }
    const char* GetTypeName() const { return m_TypeName; }
    void SetTypeName(const char* typeName) { m_TypeName = typeName; }

    // --- the commands' side (NamedReadCommands.h) ---
    struct MemberScope
    {
        const ConfigSettingsValue* node = nullptr;
        const ConfigSettingsMap* members = nullptr;
        const char* typeName = nullptr;
        bool entered = false;
    };
    bool BeginMember(const char* name, const char* typeName, FieldMetaFlags metaFlags, MemberScope& scope);
    void EndMember(MemberScope& scope);
    struct Position
    {
        const ConfigSettingsValue* node = nullptr;
        const ConfigSettingsMap* members = nullptr;
    };
    Position GetPosition() const { return {m_CurrentNode, m_CurrentMembers}; }
    void SetPosition(Position position);
    // An array node's element count; any other kind has none.
    int32_t ObjectArrayNodeSize() const;
    // Makes element index of the current array node current (an object element's members with it).
    void SelectElement(int32_t index, const char* typeName);
    bool IsObjectNode() const;
    const ConfigSettingsValue* GetCurrentNode() const { return m_CurrentNode; }

    // The current node converted (see ConfigTreeRead.cpp).
    void ReadNode(int32_t& value);
    void ReadNode(int16_t& value);
    void ReadNode(int8_t& value);
    void ReadNode(uint8_t& value);
    void ReadNode(uint16_t& value);
    void ReadNode(uint32_t& value);
    void ReadNode(int64_t& value);
    void ReadNode(uint64_t& value);
    void ReadNode(float& value);
    void ReadNode(double& value);
    void ReadNode(core::string& value);
    template <class T> void ReadNode(dynamic_array<T>& values);
    template <class T> auto ReadNode(T& value) -> decltype(JSONReadValue(*this, value), void())
    {
        JSONReadValue(*this, value);
    }

private:
    bool m_DidRead = false;
    int32_t m_TypeVersion = 0;
    const char* m_TypeName = nullptr;
    const ConfigSettingsValue* m_CurrentNode = nullptr;
    const ConfigSettingsMap* m_CurrentMembers = nullptr;
};

template <class T> void ConfigTreeRead::Transfer(T& value, const char* name, FieldMetaFlags metaFlags)
{
    MemberScope scope;
    if (BeginMember(name, JSONReadTypeName<T>::Get(), metaFlags, scope))
    {
        ReadNode(value);
        m_DidRead = true;
    }
    EndMember(scope);
}

template <class T> void ConfigTreeRead::ReadNode(dynamic_array<T>& values)
{
    values.clear();
    const int32_t count = ObjectArrayNodeSize();
    const Position array = GetPosition();
    const char* arrayType = m_TypeName;
    for (int32_t i = 0; i < count; ++i)
    {
        values.push_back(JSONReadNewElement<T>::Make());
        SelectElement(i, JSONReadTypeName<T>::Get());
        ReadNode(values.back());
        SetPosition(array);
    }
    m_TypeName = arrayType;
}

// The reader's own shapes: a colour of bytes is one "rgba" number (red in the low byte); a gradient's
// keys are such colours, a missing key repeating the one before; a style flag is the low byte of a number.
void JSONReadValue(ConfigTreeRead& reader, StoredColor32& value);
void JSONReadValue(ConfigTreeRead& reader, Gradient& value);
void JSONReadValue(ConfigTreeRead& reader, JSONStyleFlag& value);

// Fills the table of kind 13.
void FillConfigTreeReadTraits(TransferFunctionScriptingTraits& table);

// The analytics module's load hook: builds the table whenever the script runtime has loaded its
// assemblies (at once when it already has), adds the kind's command list to every class's cache
// entry and adds TransferConfigTreeFields to the transfer handler set. Unregister removes them and
// drops the table (its unload hook). Main thread.
void RegisterConfigTreeTransfer();
void UnregisterConfigTreeTransfer();

// The module's transfer handler: takes the requests of kind 13 (transfer: the tree's node) and reads
// them as ReadScriptObjectFromConfigTree does; any other kind, or no node, it leaves.
bool TransferConfigTreeFields(const ScriptFieldTransferRequest& request);

// Reads the fields of object (of its own class) from node's members with flags, then stores the
// objects of its managed references. A node that is no object has no members: no field is read, but
// the commands run (null nested fields get their instances, the after-deserialize callback runs).
// Nothing for a null object or when kind 13 has no table. The tree stays unchanged meanwhile (hold
// the service's lock over a live one).
void ReadScriptObjectFromConfigTree(const ConfigSettingsValue& node, ScriptingObjectPtr object, InstructionFlags flags);
} // namespace QuarnEngine::Analytics
