#pragma once
// The two-way table between the instance IDs of objects that come from serialized files and their
// identifiers {global file index, path ID}. It hands out the instance IDs of file objects: positive
// even numbers counting up from 2 (objects made at run time get negative ones), and can reserve one
// block of IDs for a whole file (scene loads), whose IDs follow from the path IDs without entries.
//
// Threads: owned by the persistent manager and used only under its stream lock; no lock of its own.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/Serialize/EvenIDTable.h"
#include "Runtime/Core/Containers/hash_functions.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>

// The hash of keys handed out in runs: instance IDs of file objects (counting up by 2) and path IDs
// (most files number their objects 1, 2, 3...). Keys of one run of 64 steps take consecutive
// buckets (of 24 bytes, an index unit of 8) from an offset mixed from the run's number, so loading a
// file walks these tables' memory in order instead of missing the cache once an object. Runs are
// short so that where two runs' buckets overlap, a key probes past few of them; keys whose stride is a
// multiple of the run still spread as a mixed hash spreads them.
template <class Key, uint32_t kKeyStep> struct KeyRunHash
{
    static_assert(kKeyStep == 1 || kKeyStep == 2, "a step of one or two keys");
    static constexpr uint32_t kRunSteps = 64;
    static constexpr uint32_t kBucketIndexUnit = 8;

    uint32_t operator()(Key key) const noexcept
    {
        const uint64_t step = static_cast<uint64_t>(static_cast<std::make_unsigned_t<Key>>(key)) / kKeyStep;
        const uint64_t run = step / kRunSteps;
        const uint32_t offset = core::HashInteger32(static_cast<uint32_t>(run) ^ static_cast<uint32_t>(run >> 32));
        return (static_cast<uint32_t>(step) + offset) * kBucketIndexUnit;
    }
};
using InstanceIDHash = KeyRunHash<int32_t, 2>;
using PathIDHash = KeyRunHash<int64_t, 1>;

struct SerializedObjectIdentifier
{
    int32_t fileIndex = -1;
    int64_t pathID = 0;
    friend bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.fileIndex != b.fileIndex ? a.fileIndex < b.fileIndex : a.pathID < b.pathID;
    }
    friend bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.fileIndex == b.fileIndex && a.pathID == b.pathID;
    }
};

class Remapper
{
public:
    Remapper() = default;
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // 0 for file index -1; the reserved block's ID; the known ID; else a new one. created (when
    // given) says whether the ID is new: above every ID handed out before, so no object has it.
    int32_t GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier, bool* created = nullptr);
    // Room for count more entries of the file without growing (a whole file about to be loaded).
    void Reserve(int32_t fileIndex, size_t count);
    // False (and {-1, 0}) for an ID that belongs to no file.
    bool GetIdentifier(int32_t instanceID, SerializedObjectIdentifier& identifier) const;
    void Remove(int32_t instanceID);
    // Forgets every entry of the file; their IDs in identifier order.
    void RemoveCompleteFile(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs);
    // The file's IDs that name live objects, sorted, without duplicates (block IDs not listed).
    void GetLoadedInstanceIDsOfFile(int32_t fileIndex, dynamic_array<int32_t>& instanceIDs) const;
    // Path IDs 0 .. highestPathID of the file map to first + 2 x path ID until ClearPreallocation.
    void PreallocateIDs(int64_t highestPathID, int32_t fileIndex, int32_t& first, int32_t& last);
    void ClearPreallocation();
    // Ends the process when the IDs would pass 0x7fffffff: two objects must never share an ID.
    void IncreaseHighestID(int64_t count);

    int32_t GetHighestID() const { return m_HighestID; }
    size_t GetEntryCount() const { return m_IDToIdentifier.size(); }

private:
    // Path ID -> instance ID of one file. Most files number their objects 1, 2, 3...: path IDs from 0
    // up to about twice the file's entry count index a dense array (4 bytes an entry, no hash, in
    // load order), any other path ID sits in a hash. A key lives in exactly one of the two: growing
    // the array moves the hash's keys it now covers into it.
    class PathIDTable
    {
    public:
        explicit PathIDTable(MemLabelId label) : m_Dense(label), m_Sparse(label) {}
        // The path ID's instance ID; a new entry holds 0 for the caller to set.
        int32_t& FindOrAdd(int64_t pathID);
        void Erase(int64_t pathID);
        void Reserve(size_t count) { m_Dense.reserve(m_Dense.size() + count); }
        size_t size() const { return m_Count; }
        // visit(pathID, instanceID) for every entry, in no particular order.
        template <class Visit> void ForEach(Visit visit) const
        {
            for (size_t i = 0; i < m_Dense.size(); ++i)
                if (m_Dense[i] != 0)
                    visit(static_cast<int64_t>(i), m_Dense[i]);
            for (const auto& [pathID, instanceID] : m_Sparse)
                visit(pathID, instanceID);
        }

    private:
        void GrowDense(int64_t pathID);

        dynamic_array<int32_t> m_Dense; // indexed by path ID; 0: no entry
        core::hash_map<int64_t, int32_t, PathIDHash> m_Sparse;
        size_t m_Count = 0;
    };
    // The file's table, made when first asked to create (null when absent and create is false).
    PathIDTable* FindFileTable(int32_t fileIndex, bool create);

    // Per file: loading a file's objects costs one array entry each instead of a walk down one
    // ordered tree of every file's entries (and a node allocation). The few whole-file walks sort.
    // Files sit in an ordered map, whose nodes stay put, so the last file asked for is kept at hand.
    std::map<int32_t, PathIDTable> m_FileTables;
    int32_t m_LastFileIndex = -1;
    PathIDTable* m_LastFileTable = nullptr;
    // Every reference read and every object loaded asks this way; the IDs with entries are the
    // ones handed out one by one, so they index pages (a scene's block of IDs makes none).
    EvenIDTable<SerializedObjectIdentifier> m_IDToIdentifier{kMemSerialization};
    int32_t m_HighestID = 0;
    int32_t m_BlockFirst = 0;
    int32_t m_BlockLast = 0;
    int32_t m_BlockFileIndex = -1;
};
