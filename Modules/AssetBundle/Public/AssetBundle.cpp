/*
 * Implements the bundle object: a name-to-asset container, the preload table its entries point
 * into, and the lookups derived from both. Transfer reads or writes the record and then rebuilds
 * the lookups, as AddAsset does after an insertion. An asset load finds a range of entries by
 * name, filters them by stored type and collects their instance IDs with those to preload. Once
 * the objects are loaded, AssetTypeFilter::Resolve makes the final choice, which may be a
 * component of a game object. Ranges are iterators into the container or a lookup, so they must
 * not be kept across a rebuild.
 */
#include "Modules/AssetBundle/Public/AssetBundle.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/Transfer/ConstantStringTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MultimapTransfer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Utilities/PathNameUtility.h"

QUARN_IMPLEMENT_OBJECT(AssetBundle, 142, "", TypeFlags::None)

namespace AssetBundleCpp
{
// New records carry version 3. The two older versions are recognised only in safe reading, where
// Transfer skips the fields they lack.
constexpr int16_t kRecordVersion = 3;
constexpr int16_t kVersionWithoutPreload = 1;
constexpr int16_t kVersionWithoutCompatibility = 2;

// The entries of a version 1 record: a name and the asset alone.
using Version1Container = std::multimap<core::string, PPtr<Object>>;

bool HasFlag(int32_t flags, int32_t flag)
{
    return (flags & flag) != 0;
}

// How an entry's stored type answers an asset load: not at all, by its class, or only once the object
// is loaded (a script-backed object's class, a game object's components).
enum class StoredTypeMatch
{
    None,
    ByClass,
    OnceLoaded,
};

bool AsksForComponent(const AssetTypeFilter& filter)
{
    // Looks at the native type alone, so a filter for a script class counts only if that class was
    // mapped to a native component type.
    return filter.nativeType != nullptr && filter.nativeType->IsDerivedFrom(Component::GetTypeStatic());
}

StoredTypeMatch MatchStoredType(const TypeRecord* stored, const AssetTypeFilter& filter)
{
    if (filter.TakesAny())
        return StoredTypeMatch::ByClass;
    // With a script class the native type is not consulted for the direct match; the stored type
    // is translated to its script class instead. If no such class exists, the checks for
    // script-backed objects and game objects below still apply.
    if (filter.scriptClass != nullptr)
    {
        ScriptingClassPtr storedClass = FindScriptClassForNativeType(stored);
        if (storedClass != nullptr && ScriptingClassIsSubclassOf(storedClass, filter.scriptClass))
            return StoredTypeMatch::ByClass;
    }
    else if (stored->IsDerivedFrom(filter.nativeType))
        return StoredTypeMatch::ByClass;
    // The stored type says only MonoBehaviour, not which script class the object has, so the
    // decision waits for the object.
    if (stored->IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
        return StoredTypeMatch::OnceLoaded;
    // A game object may carry the wanted component, which its stored type cannot tell. For a
    // filter that asks for no component, a game object is refused at once.
    if (stored->IsDerivedFrom(GameObject::GetTypeStatic()) && AsksForComponent(filter))
        return StoredTypeMatch::OnceLoaded;
    return StoredTypeMatch::None;
}

// The object's own class against the filter; without a script wrapper (no scripting runtime) the
// class's native type stands for it.
bool ObjectMatches(Object* object, const AssetTypeFilter& filter)
{
    // When there is a wrapper its class decides alone, and a mismatch is not retried with the
    // native type.
    if (filter.scriptClass != nullptr)
        if (ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(object))
            return ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), filter.scriptClass);
    return filter.nativeType != nullptr && object->GetTypeRecord()->IsDerivedFrom(filter.nativeType);
}

AssetBundle::AssetRange EmptyRange(const AssetBundle::AssetMap& map)
{
    // Both ends are equal, which is how callers recognise an empty range.
    return {map.end(), map.end()};
}
} // namespace AssetBundleCpp

AssetTypeFilter AssetTypeFilter::ForScriptClass(ScriptingClassPtr klass)
{
    // Both fields are kept: the script class for exact matching, the native type for component
    // requests and for objects without a wrapper.
    return AssetTypeFilter{klass != nullptr ? FindNativeTypeForScriptClass(klass) : nullptr, klass};
}

Object* AssetTypeFilter::Resolve(Object* object) const
{
    // The object itself is preferred over its components, and null comes back as null.
    if (object == nullptr || TakesAny() || AssetBundleCpp::ObjectMatches(object, *this))
        return object;
    GameObject* gameObject = DynamicObjectCast<GameObject>(object);
    if (gameObject == nullptr || !AssetBundleCpp::AsksForComponent(*this))
        return nullptr;
    // Components are tried in index order, so the first match is returned when several fit. Empty
    // slots are skipped.
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component != nullptr && AssetBundleCpp::ObjectMatches(component, *this))
            return component;
    }
    return nullptr;
}

core::string ToLowerAscii(core::string_ref text)
{
    core::string lowered(text.data(), text.size(), kMemString);
    // Only A to Z change; the bytes of other characters, such as accented letters in UTF-8, stay
    // as they are.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

template <class TransferFunction> void AssetInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
}
QUARN_INSTANTIATE_TRANSFER(AssetInfo)

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(kHideFlags);
}

// Version 1 kept no preload table: every entry and the main asset become an asset with an empty range,
// and the fields after the main asset were not stored.
template <class TransferFunction> void AssetBundle::TransferVersion1(TransferFunction& transfer)
{
    AssetBundleCpp::Version1Container container;
    transfer.Transfer(container, "m_Container");
    PPtr<Object> mainAsset;
    transfer.Transfer(mainAsset, "m_MainAsset");
    m_Container.clear();
    // The container is a multimap, so several assets under one name all survive the conversion.
    for (const auto& [name, asset] : container)
        m_Container.emplace(name, AssetInfo{0, 0, asset});
    m_MainAsset = AssetInfo{0, 0, mainAsset};
}

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    using namespace AssetBundleCpp;
    Super::Transfer(transfer);
    transfer.SetVersion(kRecordVersion);
    // Defaults for what an older record does not hold. A version 2 record leaves the compatibility
    // at 0, which FinishAssetBundleLoad refuses when asked to check it. Resetting the path flags
    // also drops a case flag that an earlier rebuild added.
    if constexpr (TransferFunction::IsReadingAny())
    {
        m_RuntimeCompatibility = 0;
        m_PathFlags = AssetBundlePathFlags::kAll;
    }
    if constexpr (TransferFunction::IsSafeReading())
        if (transfer.IsVersion(kVersionWithoutPreload))
        {
            // The old layout differs from the second field on, so it is read separately. The
            // lookups must still be rebuilt before this early return.
            TransferVersion1(transfer);
            RebuildLookups();
            return;
        }
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Align();
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    bool readCompatibility = true;
    if constexpr (TransferFunction::IsSafeReading())
        readCompatibility = !transfer.IsVersion(kVersionWithoutCompatibility);
    if (readCompatibility)
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    // The flag is a 32-bit integer in the record but a bool in memory, hence the detour. Any
    // non-zero value read counts as true.
    int32_t explicitLayout = m_ExplicitDataLayout ? 1 : 0;
    transfer.Transfer(explicitLayout, "m_ExplicitDataLayout");
    m_ExplicitDataLayout = explicitLayout != 0;
    transfer.Transfer(m_PathFlags, "m_PathFlags");
    transfer.Transfer(m_SceneHashes, "m_SceneHashes");
    // Must come last, since it needs the container, the layout flag and the path flags read above.
    RebuildLookups();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AssetBundle)

void AssetBundle::RebuildLookups()
{
    using namespace AssetBundlePathFlags;
    using AssetBundleCpp::HasFlag;
    // Lookups by short name, or a bundle without explicit layout, force case-insensitive names.
    // The flag has to be set here because FindAssets tests it to decide whether to lower the name.
    if (HasFlag(m_PathFlags, kNameWithoutExtension) || HasFlag(m_PathFlags, kFileName) || !m_ExplicitDataLayout)
        m_PathFlags |= kCaseInsensitive;
    m_NameWithoutExtensionIndex.clear();
    m_FileNameIndex.clear();
    m_AssetIndex.clear();
    m_TypeIndex.clear();
    dynamic_array<int32_t> assets(kMemTempAlloc);
    for (const auto& [key, info] : m_Container)
    {
        const int32_t instanceID = info.asset.GetInstanceID();
        assets.push_back(instanceID);
        // For the key "assets/ui/icon.png" this index gets "icon" and the next one "icon.png".
        // Each entry copies the AssetInfo, so a changed container needs a rebuild.
        if (HasFlag(m_PathFlags, kNameWithoutExtension))
            m_NameWithoutExtensionIndex.emplace(DeletePathNameExtension(GetLastPathNameComponent(key)), info);
        if (HasFlag(m_PathFlags, kFileName))
            m_FileNameIndex.emplace(GetLastPathNameComponent(key), info);
        m_AssetIndex.emplace(instanceID, info);
    }
    // Without a persistent manager (a bundle being built) no asset has a stored type.
    PersistentManager* persistent = GetPersistentManagerPtr();
    // The name and asset lookups are complete at this point; only the type index stays empty, and
    // CollectAssetsOfType then finds nothing.
    if (assets.empty() || persistent == nullptr)
        return;
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    persistent->GetSerializedTypes(assets, types);
    // The types answer the assets by position, and the second bound covers an answer shorter than
    // the question.
    for (size_t i = 0; i < assets.size() && i < types.size(); ++i)
        m_TypeIndex.emplace(assets[i], types[i]);
}

AssetBundle::AssetRange AssetBundle::FindAssets(core::string_ref name) const
{
    // Works on a copy, because the slashes and perhaps the case are changed. With the case flag
    // set, "Assets\UI\Icon.png" becomes "assets/ui/icon.png".
    core::string key(name.data(), name.size(), kMemTempAlloc);
    for (char& c : key)
        if (c == '\\')
            c = '/';
    if (AssetBundleCpp::HasFlag(m_PathFlags, AssetBundlePathFlags::kCaseInsensitive))
        key = ToLowerAscii(key);
    AssetRange range = m_Container.equal_range(key);
    if (range.first != range.second)
        return range;
    // A name with a folder can only be a full path. The short-name indexes hold last path
    // components, so searching them would be pointless.
    if (key.find('/') != core::string::npos)
        return AssetBundleCpp::EmptyRange(m_Container);
    // No flag test is needed: an index whose flag is off was left empty by the rebuild. A match
    // without extension takes precedence over one by file name.
    range = m_NameWithoutExtensionIndex.equal_range(key);
    if (range.first != range.second)
        return range;
    return m_FileNameIndex.equal_range(key);
}

bool AssetBundle::AppendPreloadForAsset(int32_t instanceID, dynamic_array<int32_t>& preload) const
{
    const auto found = m_AssetIndex.find(instanceID);
    if (found == m_AssetIndex.end())
        return false;
    // True means the asset belongs to this bundle, even if its range adds nothing.
    AppendPreloadRange(found->second.preloadIndex, found->second.preloadSize, preload);
    return true;
}

void AssetBundle::AppendPreloadRange(int32_t index, int32_t count, dynamic_array<int32_t>& preload) const
{
    // A negative index must be refused before the cast, which would turn it into a huge unsigned
    // value.
    if (count <= 0 || index < 0)
        return;
    const size_t first = static_cast<size_t>(index);
    // Cuts the range at the table's end. With 10 entries, index 8 and count 5, last is min(10, 13)
    // = 10 and entries 8 and 9 are appended; an index beyond the end gives an empty loop.
    const size_t last = std::min(m_PreloadTable.size(), first + static_cast<size_t>(count));
    for (size_t i = first; i < last; ++i)
        preload.push_back(m_PreloadTable[i].GetInstanceID());
}

const TypeRecord* AssetBundle::GetAssetType(int32_t instanceID) const
{
    const auto found = m_TypeIndex.find(instanceID);
    return found != m_TypeIndex.end() ? found->second : nullptr;
}

void AssetBundle::CollectAssetsOfType(AssetRange range, const AssetTypeFilter& filter, bool firstOnly,
                                      dynamic_array<int32_t>& preload, dynamic_array<int32_t>& assets) const
{
    using AssetBundleCpp::StoredTypeMatch;
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        const AssetInfo& info = entry->second;
        const TypeRecord* stored = GetAssetType(info.asset.GetInstanceID());
        // An entry whose type is unknown, or has no create function, is passed over.
        if (stored == nullptr || stored->createFunction == nullptr)
            continue;
        const StoredTypeMatch match = AssetBundleCpp::MatchStoredType(stored, filter);
        if (match == StoredTypeMatch::None)
            continue;
        assets.push_back(info.asset.GetInstanceID());
        AppendPreloadRange(info.preloadIndex, info.preloadSize, preload);
        // Only a certain match ends the search. If a game object that may hold the component comes
        // first and a direct match second, both are collected, so a later check still has an
        // answer when the game object turns out not to fit.
        if (firstOnly && match == StoredTypeMatch::ByClass)
            return;
    }
}

void AssetBundle::CollectScenePaths(dynamic_array<core::string>& paths) const
{
    // In a scene bundle the container's keys are the scene paths; in other bundles they name
    // assets, so nothing is added.
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : m_Container)
        paths.push_back(entry.first);
}

bool AssetBundle::GetSceneHash(core::string_ref scenePath, core::string& hash) const
{
    const auto found = m_SceneHashes.find(core::string(scenePath.data(), scenePath.size(), kMemTempAlloc));
    if (found == m_SceneHashes.end())
        return false;
    hash = found->second;
    return true;
}

Object* AssetBundle::FindAsset(const char* name, const TypeRecord* type) const
{
    // A null type is refused instead of being taken as a request for any type.
    if (name == nullptr || type == nullptr)
        return nullptr;
    const AssetTypeFilter filter{type, nullptr};
    const AssetRange range = FindAssets(name);
    for (auto entry = range.first; entry != range.second; ++entry)
        if (Object* asset = filter.Resolve(entry->second.asset))
            return asset;
    return nullptr;
}

void AssetBundle::AddAsset(const char* name, PPtr<Object> asset)
{
    // An empty preload range: the asset is added without anything to load beforehand.
    AddAsset(name, AssetInfo{0, 0, asset});
}

void AssetBundle::AddAsset(const char* name, const AssetInfo& info)
{
    m_Container.emplace(core::string(name != nullptr ? name : "", kMemResource), info);
    // The lookups are rebuilt from the whole container on each call, so adding 100 assets to an
    // empty bundle visits 1 + 2 + ... + 100 = 5050 entries.
    RebuildLookups();
}

void AssetBundle::SetPreloadTable(const dynamic_array<PPtr<Object>>& table)
{
    // No rebuild is needed, as the lookups hold only indexes and counts into this table. Those of
    // existing entries are now read against the new contents.
    m_PreloadTable.assign(table.begin(), table.end());
}

void AssetBundle::SetAssetBundleName(const char* name)
{
    m_AssetBundleName.assign(name != nullptr ? name : "", GetMemoryLabel());
}

void AssetBundle::SetDependencies(const dynamic_array<core::string>& names)
{
    m_Dependencies.clear();
    for (const core::string& name : names)
        m_Dependencies.emplace_back(name.c_str(), GetMemoryLabel());
}

void AssetBundle::SetSceneHash(const char* scenePath, const char* hash)
{
    // A second hash for the same scene path replaces the first.
    m_SceneHashes[core::string(scenePath, kMemResource)] = core::string(hash, kMemResource);
}

void AssetBundle::SetOpenedFrom(ArchiveStorageReader* reader, const core::string& serializedFilePath)
{
    // Stores the pointer without taking a further reference; TakeArchiveReader is the way to get
    // it back.
    m_ArchiveReader = reader;
    m_SerializedFilePath.assign(serializedFilePath.c_str(), serializedFilePath.size());
}

void AssetBundle::SetBackingFile(const core::string& path, bool cached)
{
    m_BackingFile.assign(path.c_str(), path.size());
    m_BackingFileCached = cached;
}

ArchiveStorageReader* AssetBundle::TakeArchiveReader()
{
    ArchiveStorageReader* reader = m_ArchiveReader;
    // Clearing the member hands the reader to the caller, who must see to its release. A second
    // call returns null.
    m_ArchiveReader = nullptr;
    m_SerializedFilePath.clear();
    return reader;
}
