#include "Modules/QuarnAnalytics/ConfigTreeRead.h"

#include "Modules/JSONSerialize/Public/NamedReadCommands.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/MonoSerialization/ScriptFieldTransferHandlers.h"
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/SerializationCommandBuilder.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace QuarnEngine::Analytics
{
namespace ConfigTreeReadCpp
{
using Tag = ConfigSettingsTag;

const ConfigSettingsMap* MembersOf(const ConfigSettingsValue* node)
{
    return node != nullptr && node->tag == Tag::Object ? node->object.get() : nullptr;
}

// A double as an unsigned 64-bit integer: truncated toward zero, negatives (and NaN) 0, beyond the
// range the largest value.
uint64_t UnsignedTruncation(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

// Every number a field takes from a node: integers cut to the field's width, floating fields the value
// with its sign; booleans 0 or 1; every other kind 0.
template <class T> T ConvertNumber(const ConfigSettingsValue& node)
{
    switch (node.tag)
    {
        case Tag::Int32:
        case Tag::UInt32OrInt64:
            if constexpr (std::is_floating_point_v<T>)
                return static_cast<T>(static_cast<int64_t>(node.scalar));
            else
                return static_cast<T>(node.scalar);
        case Tag::UInt64:
        case Tag::Bool:
            return static_cast<T>(node.scalar);
        case Tag::Double:
            if constexpr (std::is_floating_point_v<T>)
                return static_cast<T>(node.number);
            else
                return static_cast<T>(UnsignedTruncation(node.number));
        default:
            return T{};
    }
}

void BuildTraitsTable()
{
    TransferFunctionScriptingTraits* table = QUARN_NEW(TransferFunctionScriptingTraits, kMemSerialization);
    FillConfigTreeReadTraits(*table);
    RegisterTransferScriptingTraits(kTransferKindConfigTreeRead, table);
}

void BuildConfigTreeReadList(ScriptingClassPtr klass, SerializationCache::CacheEntry& entry, bool* depthErrorReported)
{
    BuildCommandsForKey({kTransferKindConfigTreeRead, 0}, klass, entry, depthErrorReported);
}
} // namespace ConfigTreeReadCpp

ConfigTreeRead::ConfigTreeRead(const ConfigSettingsValue& node, InstructionFlags flags)
    : TransferBackendBase(flags), m_CurrentNode(&node), m_CurrentMembers(ConfigTreeReadCpp::MembersOf(&node))
{
}

bool ConfigTreeRead::BeginMember(const char* name, const char* typeName, FieldMetaFlags, MemberScope& scope)
{
    m_DidRead = false;
    scope.node = m_CurrentNode;
    scope.members = m_CurrentMembers;
    scope.typeName = m_TypeName;
    scope.entered = true;
    m_TypeName = typeName;
    const ConfigSettingsValue* found = nullptr;
    if (name != nullptr && m_CurrentMembers != nullptr)
        found = m_CurrentMembers->Find(core::string(name, kMemTempAlloc));
    m_CurrentNode = found;
    if (found == nullptr)
        return false;
    // A node that is no object leaves the enclosing object's members current.
    if (const ConfigSettingsMap* members = ConfigTreeReadCpp::MembersOf(found))
        m_CurrentMembers = members;
    return true;
}

void ConfigTreeRead::EndMember(MemberScope& scope)
{
    if (!scope.entered)
        return;
    m_CurrentNode = scope.node;
    m_CurrentMembers = scope.members;
    m_TypeName = scope.typeName;
    scope = MemberScope();
}

void ConfigTreeRead::SetPosition(Position position)
{
    m_CurrentNode = position.node;
    m_CurrentMembers = position.members;
}

int32_t ConfigTreeRead::ObjectArrayNodeSize() const
{
    if (m_CurrentNode == nullptr ||
        (m_CurrentNode->tag != ConfigSettingsTag::SameKindArray && m_CurrentNode->tag != ConfigSettingsTag::MixedArray))
        return 0;
    return static_cast<int32_t>(m_CurrentNode->elements.size());
}

void ConfigTreeRead::SelectElement(int32_t index, const char* typeName)
{
    m_CurrentNode = &m_CurrentNode->elements[static_cast<size_t>(index)];
    if (const ConfigSettingsMap* members = ConfigTreeReadCpp::MembersOf(m_CurrentNode))
        m_CurrentMembers = members;
    m_TypeName = typeName;
}

bool ConfigTreeRead::IsObjectNode() const
{
    return ConfigTreeReadCpp::MembersOf(m_CurrentNode) != nullptr;
}

#define QUARN_CONFIG_TREE_NUMBER(T)                                                                                    \
    void ConfigTreeRead::ReadNode(T& value)                                                                            \
    {                                                                                                                  \
        value = ConfigTreeReadCpp::ConvertNumber<T>(*m_CurrentNode);                                                   \
    }
QUARN_CONFIG_TREE_NUMBER(int32_t)
QUARN_CONFIG_TREE_NUMBER(int16_t)
QUARN_CONFIG_TREE_NUMBER(int8_t)
QUARN_CONFIG_TREE_NUMBER(uint8_t)
QUARN_CONFIG_TREE_NUMBER(uint16_t)
QUARN_CONFIG_TREE_NUMBER(uint32_t)
QUARN_CONFIG_TREE_NUMBER(int64_t)
QUARN_CONFIG_TREE_NUMBER(uint64_t)
QUARN_CONFIG_TREE_NUMBER(float)
QUARN_CONFIG_TREE_NUMBER(double)
#undef QUARN_CONFIG_TREE_NUMBER

void ConfigTreeRead::ReadNode(core::string& value)
{
    if (m_CurrentNode->tag == ConfigSettingsTag::String)
        value = m_CurrentNode->text;
    else
        value.clear();
}

void JSONReadValue(ConfigTreeRead& reader, StoredColor32& value)
{
    reader.SetVersion(JSONValueShapes::kCurrentVersion);
    reader.Transfer(value.rgba, "rgba", kMetaHidden);
}

void JSONReadValue(ConfigTreeRead& reader, Gradient& value)
{
    reader.SetVersion(JSONValueShapes::kCurrentVersion);
    char name[16];
    StoredColor32 packed;
    packed.rgba = 0;
    for (int32_t i = 0; i < JSONValueShapes::kGradientKeys; ++i)
    {
        reader.Transfer(packed, JSONValueShapes::IndexedName(name, "key", i));
        uint8_t rgba[4];
        std::memcpy(rgba, &packed.rgba, sizeof(rgba));
        value.m_Keys[i] = ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
    }
    JSONReadShapes::ReadGradientTimesAndCounts(reader, value);
}

void JSONReadValue(ConfigTreeRead& reader, JSONStyleFlag& value)
{
    uint8_t byte = 0;
    reader.ReadNode(byte);
    value.value = byte != 0;
}

void FillConfigTreeReadTraits(TransferFunctionScriptingTraits& table)
{
    NamedReadCommands<ConfigTreeRead>::Fill(table);
}

void RegisterConfigTreeTransfer()
{
    using ConfigTreeReadCpp::BuildTraitsTable;
    GlobalCallbacks& global = GetGlobalCallbacks();
    if (!global.didInitializeScripting.IsRegistered(&BuildTraitsTable))
        global.didInitializeScripting.Register(&BuildTraitsTable);
    SerializationCache::RegisterCommandListBuilder(&ConfigTreeReadCpp::BuildConfigTreeReadList, 1);
    RegisterTransferHandler(&TransferConfigTreeFields);
    // A module started after the runtime's load: its announcement has passed.
    if (GetTransferScriptingTraits(kTransferKindStreamedBinaryRead) != nullptr)
        BuildTraitsTable();
}

void UnregisterConfigTreeTransfer()
{
    GetGlobalCallbacks().didInitializeScripting.Unregister(&ConfigTreeReadCpp::BuildTraitsTable);
    SerializationCache::UnregisterCommandListBuilder(&ConfigTreeReadCpp::BuildConfigTreeReadList);
    UnregisterTransferHandler(&TransferConfigTreeFields);
    RegisterTransferScriptingTraits(kTransferKindConfigTreeRead, nullptr);
}

bool TransferConfigTreeFields(const ScriptFieldTransferRequest& request)
{
    if (request.kind != kTransferKindConfigTreeRead || request.transfer == nullptr)
        return false;
    ReadScriptObjectFromConfigTree(*static_cast<const ConfigSettingsValue*>(request.transfer), request.object,
                                   request.flags);
    return true;
}

void ReadScriptObjectFromConfigTree(const ConfigSettingsValue& node, ScriptingObjectPtr object, InstructionFlags flags)
{
    if (object == nullptr)
        return;
    ConfigTreeRead reader(node, flags);
    ManagedReferenceRegistry registry;
    reader.SetManagedReferenceRegistry(&registry);
    SerializationCommandContext context;
    context.transfer = &reader;
    reader.SetTypeName(ScriptingClassGetName(ScriptingObjectGetClass(object)));
    CommandSupport::RunTopLevelCommands({kTransferKindConfigTreeRead, 0}, object, context);
    registry.ApplyFixups();
    reader.SetManagedReferenceRegistry(nullptr);
}
} // namespace QuarnEngine::Analytics
