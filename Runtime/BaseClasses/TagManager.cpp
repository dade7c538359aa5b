/*
 * Maps tag and layer names to numbers and back, and keeps the ordered list of sorting layers. The
 * constructor and each read start over from ResetDefaults, which installs the built-in names
 * through RegisterTag and RegisterLayer; a read then adds the user entries on top. Both register
 * functions keep the first registration instead of overwriting it. Sorting layers are addressed by
 * a unique ID or by a value, which is the position relative to the default layer, so
 * m_DefaultSortingIndex must be refreshed whenever the list changes.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>

QUARN_IMPLEMENT_OBJECT(TagManager, 78, "", TypeFlags::Sealed)

namespace TagManagerCpp
{
// Version 1 stored each layer name in a field of its own; version 2 has one array.
constexpr int16_t kTagManagerVersion = 2;
constexpr int16_t kLastSeparateLayerFieldsVersion = 1;
constexpr const char* kUnknownSortingLayer = "<unknown layer>";

struct BuiltinName
{
    uint32_t number;
    const char* name;
};
// In registration order.
constexpr BuiltinName kBuiltinTags[] = {{0, "Untagged"},   {1, "Respawn"},        {2, "Finish"}, {3, "EditorOnly"},
                                        {5, "MainCamera"}, {7, "GameController"}, {6, "Player"}};
constexpr BuiltinName kBuiltinLayers[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"},
                                          {5, "UI"}};

// Shared by all managers and raised for each change step: one ResetDefaults adds 8, one for itself
// and one for each of the seven built-in tags. The relaxed order keeps the count exact but gives
// readers no ordering with the maps.
std::atomic<uint32_t> s_TagChanges{0};

void CountTagChange()
{
    s_TagChanges.fetch_add(1, std::memory_order_relaxed);
}

MemLabelId* MakeLabelCell()
{
    void* memory = AllocateWithLabel(sizeof(MemLabelId), kMemResource, 16, __FILE__, __LINE__);
    return new (memory) MemLabelId(kMemResource);
}

// Whether the last field was there to read (the streamed reader always reads it).
template <class TransferFunction> bool FieldWasRead(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsSafeReading())
        return transfer.DidReadLastField();
    else
        return true;
}
} // namespace TagManagerCpp

template <class TransferFunction> void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(uniqueID, "uniqueID");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(SortingLayerEntry)

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_MapLabel(TagManagerCpp::MakeLabelCell()),
      m_StringToTag(LabelAllocator<std::pair<const core::string, uint32_t>>(*m_MapLabel)),
      m_TagToString(LabelAllocator<std::pair<const uint32_t, core::string>>(*m_MapLabel)),
      m_StringToLayer(LabelAllocator<std::pair<const core::string, uint32_t>>(*m_MapLabel))
{
    ResetDefaults();
}

TagManager::~TagManager()
{
    TagManagerCpp::CountTagChange();
    // The maps were given allocators made from the label cell, so their nodes are freed before the
    // cell.
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    FreeWithLabel(m_MapLabel, kMemResource);
}

// Everything is cleared first, because the register functions refuse a name, number or slot that
// is already taken.
void TagManager::ResetDefaults()
{
    TagManagerCpp::CountTagChange();
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    for (core::string& name : m_LayerNames)
        name.clear();
    m_SortingLayerEntries.clear();
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    m_SortingLayerEntries.push_back(defaultLayer);
    m_DefaultSortingIndex = 0;
    for (const TagManagerCpp::BuiltinName& tag : TagManagerCpp::kBuiltinTags)
        RegisterTag(tag.number, core::string(tag.name));
    for (const TagManagerCpp::BuiltinName& layer : TagManagerCpp::kBuiltinLayers)
        RegisterLayer(layer.number, core::string(layer.name));
}

void TagManager::RegisterTag(uint32_t number, const core::string& name)
{
    TagManagerCpp::CountTagChange();
    // The two maps are filled independently. Registering "Player" again under a new number N
    // leaves StringToTag at 6, while TagToString(N) also gives "Player". Repeated empty names are
    // passed over here without a message.
    if (!m_StringToTag.emplace(name, number).second && !name.empty())
        LogWithMode(kLogMessage, Format("Default GameObject Tag: %s already registered", name.c_str()).c_str(),
                    __FILE__, __LINE__, GetInstanceID());
    if (!m_TagToString.emplace(number, name).second)
        LogWithMode(kLogMessage,
                    Format("Default GameObject Tag for name: %s already registered", name.c_str()).c_str(), __FILE__,
                    __LINE__, GetInstanceID());
}

void TagManager::RegisterLayer(uint32_t index, const core::string& name)
{
    if (index >= static_cast<uint32_t>(kLayerCount))
        return;
    if (!m_StringToLayer.emplace(name, index).second && !name.empty())
        LogWithMode(kLogMessage, Format("Default GameObject BitMask: %s already registered", name.c_str()).c_str(),
                    __FILE__, __LINE__, GetInstanceID());
    // An empty name marks a free slot, so an unnamed layer can still be named later, but a named
    // one keeps its first name.
    QUARN_LOG_RETURN_VOID_IF(!m_LayerNames[index].empty(), kLogMessage,
                             Format("Default GameObject BitMask for name: %s already registered", name.c_str()).c_str(),
                             __FILE__, __LINE__, GetInstanceID());
    m_LayerNames[index] = name;
}

int32_t TagManager::StringToTag(const core::string& name) const
{
    const auto it = m_StringToTag.find(name);
    // -1 marks an unknown name, since 0 is a real tag, "Untagged".
    return it != m_StringToTag.end() ? static_cast<int32_t>(it->second) : -1;
}

uint32_t TagManager::GetTagChangeCount()
{
    return TagManagerCpp::s_TagChanges.load(std::memory_order_relaxed);
}

core::string TagManager::TagToString(uint32_t number) const
{
    const auto it = m_TagToString.find(number);
    return it != m_TagToString.end() ? it->second : core::string();
}

int32_t TagManager::StringToLayer(const core::string& name) const
{
    const auto it = m_StringToLayer.find(name);
    return it != m_StringToLayer.end() ? static_cast<int32_t>(it->second) : -1;
}

core::string TagManager::LayerToString(int32_t index) const
{
    QUARN_FAIL_RETURN_IF(index < 0 || index >= kLayerCount, core::string(), "Layer index out of bounds",
                         GetInstanceID());
    return m_LayerNames[index];
}

// Turns a value relative to the default layer into a list position, or -1 outside the list. For
// entries with the IDs 7, 0, 9 the default index is 1, so value -1 gives position 0, value 1 gives
// position 2 and value 2 gives -1. The sum is made in 64 bits, so a value near the int32_t limit
// cannot overflow.
int32_t TagManager::SortingIndexOfValue(int32_t value) const
{
    const int64_t index = static_cast<int64_t>(value) + m_DefaultSortingIndex;
    return index >= 0 && index < static_cast<int64_t>(m_SortingLayerEntries.size()) ? static_cast<int32_t>(index) : -1;
}

core::string TagManager::GetSortingLayerName(int32_t value) const
{
    const int32_t index = SortingIndexOfValue(value);
    return index >= 0 ? m_SortingLayerEntries[index].name : core::string(TagManagerCpp::kUnknownSortingLayer);
}

uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int32_t value) const
{
    const int32_t index = SortingIndexOfValue(value);
    return index >= 0 ? m_SortingLayerEntries[index].uniqueID : 0;
}

// An unknown name gives 0, the same answer as the default layer; with duplicate names the first
// entry wins.
uint32_t TagManager::GetSortingLayerUniqueIDFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayerEntries)
    {
        if (entry.name == name)
            return entry.uniqueID;
    }
    return 0;
}

int32_t TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayerEntries.size(); ++i)
    {
        // The reverse of SortingIndexOfValue: in the list 7, 0, 9, ID 9 sits at position 2 and
        // gives 2 - 1 = 1. An unknown ID gives 0, the default layer's value.
        if (m_SortingLayerEntries[i].uniqueID == uniqueID)
            return static_cast<int32_t>(i) - m_DefaultSortingIndex;
    }
    return 0;
}

int32_t TagManager::GetSortingLayerValueFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    for (size_t i = 0; i < m_SortingLayerEntries.size(); ++i)
    {
        if (m_SortingLayerEntries[i].name == name)
            return static_cast<int32_t>(i) - m_DefaultSortingIndex;
    }
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    // The default layer counts as valid without a search. This function lets a caller tell an
    // unknown ID from the default, as the value lookup returns 0 for both.
    if (uniqueID == 0)
        return true;
    return std::any_of(m_SortingLayerEntries.begin(), m_SortingLayerEntries.end(),
                       [uniqueID](const SortingLayerEntry& entry) { return entry.uniqueID == uniqueID; });
}

void TagManager::EnsureDefaultSortingLayer()
{
    if (std::any_of(m_SortingLayerEntries.begin(), m_SortingLayerEntries.end(),
                    [](const SortingLayerEntry& entry) { return entry.uniqueID == 0; }))
        return;
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    // Put at the front, so IDs 7, 9 become 0, 7, 9 and those two layers get the values 1 and 2.
    m_SortingLayerEntries.insert(m_SortingLayerEntries.begin(), defaultLayer);
    m_DefaultSortingIndex = 0;
}

void TagManager::RefreshDefaultSortingIndex()
{
    m_DefaultSortingIndex = 0;
    for (size_t i = 0; i < m_SortingLayerEntries.size(); ++i)
    {
        if (m_SortingLayerEntries[i].uniqueID == 0)
        {
            m_DefaultSortingIndex = static_cast<int32_t>(i);
            return;
        }
    }
}

template <class TransferFunction> void TagManager::TransferLayersOfVersion1(TransferFunction& transfer)
{
    for (int32_t index = 0; index < kLayerCount; ++index)
    {
        char fieldName[64];
        std::snprintf(fieldName, sizeof(fieldName), index < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d",
                      index);
        core::string name = m_LayerNames[index];
        transfer.Transfer(name, fieldName);
        // A missing field keeps the name the slot already has.
        if (!TagManagerCpp::FieldWasRead(transfer))
            continue;
        // Built-in slots are assigned directly, because RegisterLayer turns down a slot that
        // ResetDefaults has already named.
        if (index < kFirstUserLayer)
            m_LayerNames[index] = name;
        else
            RegisterLayer(static_cast<uint32_t>(index), name);
    }
}

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    using namespace TagManagerCpp;
    Super::Transfer(transfer);
    transfer.SetVersion(kTagManagerVersion);
    if constexpr (TransferFunction::IsRemapping())
    {
        // No object references.
    }
    else if constexpr (TransferFunction::IsReadingAny())
    {
        // Without the reset, reading into a used manager would run into its own old tags and
        // layers as duplicates.
        ResetDefaults();
        dynamic_array<core::string> tags(kMemTempAlloc);
        transfer.Transfer(tags, "tags");
        if (FieldWasRead(transfer))
        {
            // The array position decides the number: entry 0 becomes kFirstUserTag, entry 1 the
            // number after it.
            for (size_t i = 0; i < tags.size(); ++i)
                RegisterTag(kFirstUserTag + static_cast<uint32_t>(i), tags[i]);
        }
        bool separateFields = false;
        // The version is asked of the safe reader only; a streamed read takes the array layout for
        // granted.
        if constexpr (TransferFunction::IsSafeReading())
            separateFields = transfer.IsVersionAtMost(kLastSeparateLayerFieldsVersion);
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (separateFields)
                TransferLayersOfVersion1(transfer);
        }
        if (!separateFields)
        {
            dynamic_array<core::string> layers(kMemTempAlloc);
            transfer.Transfer(layers, "layers");
            if (FieldWasRead(transfer))
            {
                // The built-in layers keep their names whatever the data says.
                const size_t end = std::min(layers.size(), static_cast<size_t>(kLayerCount));
                // Entries beyond kLayerCount are ignored, and a short array leaves the remaining
                // user slots unnamed.
                for (size_t i = kFirstUserLayer; i < end; ++i)
                    RegisterLayer(static_cast<uint32_t>(i), layers[i]);
            }
        }
        transfer.Transfer(m_SortingLayerEntries, "m_SortingLayers");
        // The order matters: the default entry must be in the list before its position is looked
        // up.
        EnsureDefaultSortingLayer();
        RefreshDefaultSortingIndex();
    }
    else
    {
        const bool leaveOutEmpty = transfer.HasFlag(kTransferFileRelativeReferences);
        dynamic_array<core::string> tags(kMemTempAlloc);
        // The map is ordered by number, so this range leaves out the built-in tags and writes user
        // tags in ascending order.
        for (auto it = m_TagToString.lower_bound(kFirstUserTag);
             it != m_TagToString.end() && it->first <= kLastUserTag; ++it)
        {
            // Leaving out an empty tag moves the later ones up: "A", "", "B" is written as "A",
            // "B", and the position gives the number on reading.
            if (!(leaveOutEmpty && it->second.empty()))
                tags.push_back(it->second);
        }
        transfer.Transfer(tags, "tags");
        dynamic_array<core::string> layers(kMemTempAlloc);
        // Empty and built-in slots are written too, so that a position in the array equals the
        // layer index.
        for (const core::string& name : m_LayerNames)
            layers.push_back(name);
        transfer.Transfer(layers, "layers");
        transfer.Transfer(m_SortingLayerEntries, "m_SortingLayers");
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(TagManager)

TagManager& GetTagManager()
{
    return *static_cast<TagManager*>(GetManagerFromContext(kTagManagerSlot));
}

TagManager* GetTagManagerIfExists()
{
    return static_cast<TagManager*>(GetManagerPtrFromContext(kTagManagerSlot));
}
