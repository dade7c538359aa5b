#include "Runtime/Settings/ResourceManager.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MultimapTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(ResourceManager, 147, "", TypeFlags::None)

namespace ResourceManagerCpp
{
core::string LowerCaseASCII(const char* path)
{
    core::string lower(path != nullptr ? path : "", kMemTempAlloc);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The class of an object without loading it: the live object's, else what its file records.
const TypeRecord* ClassWithoutLoading(int32_t instanceID)
{
    if (Object* live = FindLiveObject(instanceID))
        return live->GetTypeRecord();
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr ? persistent->GetSerializedType(instanceID) : nullptr;
}
} // namespace ResourceManagerCpp

template <class TransferFunction> void ResourceManager_Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}
QUARN_INSTANTIATE_TRANSFER(ResourceManager_Dependency)

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Container(LabelAllocator<Container::value_type>(kMemResource))
{
}

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::IsReadingAny())
        SortDependentAssets();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ResourceManager)

void ResourceManager::SortDependentAssets()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
                         return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
                     });
}

ResourceManager::Range ResourceManager::FindContainerEntries(const char* path) const
{
    return m_Container.equal_range(ResourceManagerCpp::LowerCaseASCII(path));
}

Object* ResourceManager::FindResourceOfType(const char* path, const TypeRecord* type)
{
    if (path == nullptr || type == nullptr)
        return nullptr;
    core::string slashed(path, kMemTempAlloc);
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    const bool componentType = type->IsDerivedFrom(Component::GetTypeStatic());
    const Range range = FindContainerEntries(slashed.c_str());
    for (auto it = range.first; it != range.second; ++it)
    {
        const int32_t id = it->second.GetInstanceID();
        if (id == 0)
            continue;
        PreloadDependencies(id);
        Object* object = InstanceIDToObject(id);
        if (object == nullptr)
            continue;
        if (object->IsDerivedFrom(type))
            return object;
        if (GameObject* gameObject = DynamicObjectCast<GameObject>(object); gameObject != nullptr && componentType)
            if (Component* component = gameObject->QueryComponentByType(type))
                return component;
    }
    return nullptr;
}

void ResourceManager::AddContainerEntry(const core::string& path, PPtr<Object> asset)
{
    m_Container.emplace(ResourceManagerCpp::LowerCaseASCII(path.c_str()), asset);
}

void ResourceManager::AddDependentAsset(const ResourceManager_Dependency& record)
{
    m_DependentAssets.push_back(record);
    SortDependentAssets();
}

const ResourceManager_Dependency* ResourceManager::FindDependencyRecord(int32_t instanceID) const
{
    auto it = std::lower_bound(
        m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
        [](const ResourceManager_Dependency& record, int32_t id) { return record.m_Object.GetInstanceID() < id; });
    if (it == m_DependentAssets.end() || it->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*it;
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    // Scripts first: the other assets' script components need their scripts when they load. A
    // build without script assets has none to load first.
    if (const TypeRecord* scriptType = GetTypeManager().FindTypeByName("MonoScript"))
        WalkDependencies(instanceID, scriptType);
    WalkDependencies(instanceID, nullptr);
}

void ResourceManager::WalkDependencies(int32_t instanceID, const TypeRecord* onlyOfType)
{
    using namespace ResourceManagerCpp;
    core::hash_set<int32_t> visited(kMemTempAlloc);
    // Depth first with an explicit stack, so a long dependency chain stays off the call stack: each
    // dependency is resolved, then its own record is walked before the next dependency.
    struct Frame
    {
        const ResourceManager_Dependency* record;
        size_t next;
    };
    dynamic_array<Frame> frames(kMemTempAlloc);
    auto enter = [&](int32_t id) {
        if (visited.find(id) != visited.end())
            return;
        const ResourceManager_Dependency* record = FindDependencyRecord(id);
        if (record == nullptr)
            return;
        visited.insert(id);
        frames.push_back(Frame{record, 0});
    };
    enter(instanceID);
    while (!frames.empty())
    {
        Frame& frame = frames.back();
        if (frame.next == frame.record->m_Dependencies.size())
        {
            frames.pop_back();
            continue;
        }
        const int32_t dependencyID = frame.record->m_Dependencies[frame.next++].GetInstanceID();
        if (onlyOfType == nullptr)
            InstanceIDToObject(dependencyID);
        else if (dependencyID != 0)
        {
            const TypeRecord* type = ClassWithoutLoading(dependencyID);
            if (type != nullptr && type->IsDerivedFrom(onlyOfType))
                InstanceIDToObject(dependencyID);
        }
        enter(dependencyID); // may grow the stack: `frame` is not used past this point
    }
}

ResourceManager* GetResourceManagerFromContext()
{
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(kResourceManagerSlot));
}
