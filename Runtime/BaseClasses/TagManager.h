#pragma once
// TagManager (class ID 78): the names of three small vocabularies of the scene. Tags: a game object's tag number;
// built-in tags 0-7 (4 unused), user tags from 20000 in stored order. Layers: 32 indices (0-7 built in, 8-31 the
// project's), selected by masks. Sorting layers: an ordered list deciding the drawing order of 2D renderers, which
// store a layer's unique ID; a layer's value is its place relative to the default layer (unique ID 0), which has value
// 0. Loaded with the global game managers; lookups go both ways and never fail (unknown names give -1, or 0 for
// sorting). A global game manager in slot 2 of the manager table.
//
// Threads: main thread; lookups take no lock.
#include "Runtime/Allocator/LabelAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 1; // what a read gives an entry before its fields arrive

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TagManager final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(TagManager, GlobalGameManager)
    // Version 2: "tags" (the user tags' names), "layers" (32 names), "m_SortingLayers". The
    // converting reader also takes version 1's layers, 32 fields "Builtin Layer %d"/"User Layer %d".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int32_t kLayerCount = 32;
    static constexpr int32_t kFirstUserLayer = 8;
    static constexpr uint32_t kFirstUserTag = 20000;
    static constexpr uint32_t kLastUserTag = 30000;

    TagManager(MemLabelId label, ObjectCreationMode mode);

    // Empties the maps, the layer names and the sorting layers, then registers the built-in tags and
    // layers and the default sorting layer.
    void ResetDefaults();
    void Reset() override { ResetDefaults(); }
    bool QueryExemptFlag() const override { return true; }

    // The first registration wins; a repeated (non-empty) name or a repeated number is logged.
    void RegisterTag(uint32_t number, const core::string& name);
    // Indices 0-31; a repeated name or an index already named is logged and changes nothing of it.
    void RegisterLayer(uint32_t index, const core::string& name);

    // -1 for an unknown name; names are case-sensitive.
    int32_t StringToTag(const core::string& name) const;
    // Counts every change of the tag names of any tag manager (one made or gone, reset, a tag
    // registered): a caller that keeps a lookup's answer keeps it while the count stays.
    static uint32_t GetTagChangeCount();
    // Empty for an unknown number.
    core::string TagToString(uint32_t number) const;
    int32_t StringToLayer(const core::string& name) const;
    // Empty when unnamed; an index outside 0-31 logs "Layer index out of bounds".
    core::string LayerToString(int32_t index) const;

    // --- sorting layers: values are indices relative to the default layer ---
    // "<unknown layer>" for a value outside the list.
    core::string GetSortingLayerName(int32_t value) const;
    uint32_t GetSortingLayerUniqueIDFromValue(int32_t value) const;
    uint32_t GetSortingLayerUniqueIDFromName(const core::string& name) const;
    int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    int32_t GetSortingLayerValueFromName(const core::string& name) const;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;
    // Puts {"Default", 0} first when no layer has unique ID 0.
    void EnsureDefaultSortingLayer();
    size_t GetSortingLayerCount() const { return m_SortingLayerEntries.size(); }
    const SortingLayerEntry& GetSortingLayer(size_t index) const { return m_SortingLayerEntries[index]; }

protected:
    ~TagManager() override;

private:
    template <class TransferFunction> void TransferLayersOfVersion1(TransferFunction& transfer);
    void RefreshDefaultSortingIndex();
    // Index in the list for a value; -1 outside it.
    int32_t SortingIndexOfValue(int32_t value) const;

    template <class Key, class Value>
    using LabelledMap = std::map<Key, Value, std::less<Key>, LabelAllocator<std::pair<const Key, Value>>>;

    MemLabelId* m_MapLabel; // a cell of its own, as the maps' allocators name it
    LabelledMap<core::string, uint32_t> m_StringToTag;
    LabelledMap<uint32_t, core::string> m_TagToString;
    LabelledMap<core::string, uint32_t> m_StringToLayer;
    core::string m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayerEntries{kMemDynamicArray};
    int32_t m_DefaultSortingIndex = 0;
};

// The tag manager of the manager table (slot 2); it must exist.
TagManager& GetTagManager();
// Null when the table holds none.
TagManager* GetTagManagerIfExists();
