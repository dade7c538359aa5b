#pragma once
// ResourceManager (class ID 147): the assets the script API can load by path. Stored in the first
// data file and held in slot 12 of the manager table: a container from lower-case asset path to the
// asset (several assets may share a path; they keep their stored order), and for each such asset the
// objects it depends on, so that loading it by path can load those first (scripts before anything
// else).
//
// Threads: main thread.
#include "Runtime/Allocator/LabelAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

struct TypeRecord;

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    dynamic_array<PPtr<Object>> m_Dependencies{kMemResource};

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class ResourceManager final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(ResourceManager, GlobalGameManager)
    // "m_Container" ("map" of pairs {string, PPtr<Object>}), then "m_DependentAssets" ("vector" of
    // ResourceManager_Dependency). A read replaces the previous contents and sorts the dependency
    // records by their object's instance ID.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    // Keys compare byte-wise as unsigned characters; equal keys keep their insertion order.
    using Container = std::multimap<core::string, PPtr<Object>, std::less<core::string>,
                                    LabelAllocator<std::pair<const core::string, PPtr<Object>>>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);
    bool QueryExemptFlag() const override { return true; }

    // The entries stored under the path with its ASCII letters lower-cased, in stored order.
    Range FindContainerEntries(const char* path) const;
    // What loading by path gives: the first entry of the path (backslashes read as slashes) whose
    // object derives from `type`, or for a game object and a component type, the game object's first
    // component of that type; null when none. Each entry's dependencies load before its object is
    // looked at.
    Object* FindResourceOfType(const char* path, const TypeRecord* type);
    // Loads the dependency closure of the asset: first every script (MonoScript) in it, then the
    // rest, each in record order. An ID without a record of its own ends its branch; cycles end.
    void PreloadDependencies(int32_t instanceID);
    // One walk of that closure, depth first in record order: each dependency is resolved (loaded
    // when needed) when `onlyOfType` is null or the dependency's class derives from it (asked of
    // the live object, else of its file, without loading), then its own record is walked.
    void WalkDependencies(int32_t instanceID, const TypeRecord* onlyOfType);

    // Appends an entry for code that builds a manager; the key is stored with its ASCII letters in lower
    // case, as lookups search, so a path given in mixed case stays reachable.
    void AddContainerEntry(const core::string& path, PPtr<Object> asset);
    // Adds a dependency record and keeps the records sorted.
    void AddDependentAsset(const ResourceManager_Dependency& record);
    const Container& GetContainer() const { return m_Container; }
    const dynamic_array<ResourceManager_Dependency>& GetDependentAssets() const { return m_DependentAssets; }

protected:
    ~ResourceManager() override = default;

private:
    void SortDependentAssets();
    const ResourceManager_Dependency* FindDependencyRecord(int32_t instanceID) const;

    Container m_Container;
    dynamic_array<ResourceManager_Dependency> m_DependentAssets{kMemResource};
};

// The manager in slot 12; null when the first data file held none.
ResourceManager* GetResourceManagerFromContext();
