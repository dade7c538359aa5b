#pragma once
// AssetBundle (class ID 142): the table of contents of one loaded asset bundle: its named assets (a
// name may be shared), each asset's range of the preload table, the main asset, the bundle's name, the
// bundles it depends on and, for scenes, each scene's stored file name. Every transfer rebuilds the
// lookups by short name, file name, asset and stored type. A bundle opened from a file also holds its
// mounted archive and, when the open made one, the file it was read from (neither is stored).
// Threads: loaded on the loading thread, then read on the main thread and under the bundle manager's
// lock on the preload thread; not changed once registered.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

class ArchiveStorageReader;
struct TypeRecord;

// One asset of the bundle: the asset and the preload-table range loaded with it.
struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Which name forms of the container's keys are looked up (m_PathFlags).
namespace AssetBundlePathFlags
{
constexpr int32_t kNameWithoutExtension = 1;
constexpr int32_t kFileName = 2;
constexpr int32_t kCaseInsensitive = 4;
constexpr int32_t kAll = kNameWithoutExtension | kFileName | kCaseInsensitive;
} // namespace AssetBundlePathFlags

// What an asset load asks for. A script class (what script code passes) is matched against the
// objects' script classes, interfaces included; nativeType is then the native type the class stands
// for (null for an interface). Without a class, nativeType alone is matched; with neither, any asset.
struct AssetTypeFilter
{
    const TypeRecord* nativeType = nullptr;
    ScriptingClassPtr scriptClass = nullptr;

    static AssetTypeFilter ForScriptClass(ScriptingClassPtr klass);
    bool TakesAny() const { return nativeType == nullptr && scriptClass == nullptr; }
    // The object itself when it matches; for a request of a component type, a game object's first
    // matching component; else null. Main thread (script wrappers are made to read classes).
    Object* Resolve(Object* object) const;
};

// "A" to "Z" lowered, every other byte kept: bundle keys are lowered this way when they are built.
core::string ToLowerAscii(core::string_ref text);

class AssetBundle final : public NamedObject
{
    QUARN_DECLARE_OBJECT(AssetBundle, NamedObject)
    // Version 3: the name, "m_PreloadTable", "m_Container" (key and AssetInfo), "m_MainAsset",
    // "m_RuntimeCompatibility", "m_AssetBundleName", "m_Dependencies", "m_IsStreamedSceneAssetBundle",
    // "m_ExplicitDataLayout" (int), "m_PathFlags", "m_SceneHashes". The converting reader also takes
    // version 1 (assets without preload ranges).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    // Keys compare byte-wise; equal keys keep their insertion order.
    using AssetMap = std::multimap<core::string, AssetInfo>;
    using AssetRange = std::pair<AssetMap::const_iterator, AssetMap::const_iterator>;
    using SceneHashMap = std::map<core::string, core::string>;

    static constexpr uint32_t kCompatibleRuntime = 1;
    static constexpr uint32_t kHideFlags = 61;

    AssetBundle(MemLabelId label, ObjectCreationMode mode);

    // --- lookups (valid once the lookups are rebuilt: after every transfer, AddAsset, RebuildLookups) ---
    // The entries a name matches: the whole key ("\" read as "/", lowered under kCaseInsensitive);
    // failing that, for a name without "/", the short name, then the file name. Empty when none.
    AssetRange FindAssets(core::string_ref name) const;
    // The asset's preload range appended; false when the asset is none of the bundle's.
    bool AppendPreloadForAsset(int32_t instanceID, dynamic_array<int32_t>& preload) const;
    // count entries of the preload table from index (nothing for a count of 0 or less; the part of a
    // damaged range outside the table is left out).
    void AppendPreloadRange(int32_t index, int32_t count, dynamic_array<int32_t>& preload) const;
    // The asset's stored type, known without loading it; null for none.
    const TypeRecord* GetAssetType(int32_t instanceID) const;
    // The entries of the range whose stored type matches the filter, or whose match is only known once
    // loaded (script-backed objects, and game objects when a component type is asked for): their assets
    // and preload ranges appended. With firstOnly the walk ends at the first entry matched by its type.
    void CollectAssetsOfType(AssetRange range, const AssetTypeFilter& filter, bool firstOnly,
                             dynamic_array<int32_t>& preload, dynamic_array<int32_t>& assets) const;
    // A scene bundle's scene paths in key order; nothing for another bundle.
    void CollectScenePaths(dynamic_array<core::string>& paths) const;
    bool GetSceneHash(core::string_ref scenePath, core::string& hash) const;

    // The first entry of that name whose asset derives from type (for a component type, a game object's
    // first component of it), its asset loaded when needed; null when there is none.
    Object* FindAsset(const char* name, const TypeRecord* type) const;

    // --- the record ---
    uint32_t GetRuntimeCompatibility() const { return m_RuntimeCompatibility; }
    const AssetInfo& GetMainAsset() const { return m_MainAsset; }
    const dynamic_array<PPtr<Object>>& GetPreloadTable() const { return m_PreloadTable; }
    const AssetMap& GetContainer() const { return m_Container; }
    const ConstantString& GetAssetBundleName() const { return m_AssetBundleName; }
    const dynamic_array<ConstantString>& GetDependencies() const { return m_Dependencies; }
    bool IsStreamedSceneAssetBundle() const { return m_IsStreamedSceneAssetBundle; }
    bool GetExplicitDataLayout() const { return m_ExplicitDataLayout; }
    int32_t GetPathFlags() const { return m_PathFlags; }
    const SceneHashMap& GetSceneHashes() const { return m_SceneHashes; }

    // For code that builds a bundle (the bundle writer, tests). AddAsset rebuilds the lookups; after the
    // other setters call RebuildLookups.
    void AddAsset(const char* name, PPtr<Object> asset);
    void AddAsset(const char* name, const AssetInfo& info);
    void SetRuntimeCompatibility(uint32_t compatibility) { m_RuntimeCompatibility = compatibility; }
    void SetMainAsset(const AssetInfo& info) { m_MainAsset = info; }
    void SetPreloadTable(const dynamic_array<PPtr<Object>>& table);
    void SetAssetBundleName(const char* name);
    void SetDependencies(const dynamic_array<core::string>& names);
    void SetStreamedSceneAssetBundle(bool scenes) { m_IsStreamedSceneAssetBundle = scenes; }
    void SetExplicitDataLayout(bool explicitLayout) { m_ExplicitDataLayout = explicitLayout; }
    void SetPathFlags(int32_t flags) { m_PathFlags = flags; }
    void SetSceneHash(const char* scenePath, const char* hash);
    // Adds kCaseInsensitive when a name index is on or the layout is not explicit, then rebuilds the
    // name, asset and type lookups.
    void RebuildLookups();

    // --- runtime links (null and empty for a bundle made in code) ---
    ArchiveStorageReader* GetArchiveReader() const { return m_ArchiveReader; }
    const core::string& GetSerializedFilePath() const { return m_SerializedFilePath; }
    const core::string& GetBackingFile() const { return m_BackingFile; }
    bool IsBackingFileCached() const { return m_BackingFileCached; }
    void SetOpenedFrom(ArchiveStorageReader* reader, const core::string& serializedFilePath);
    void SetBackingFile(const core::string& path, bool cached);
    // The reader, handed to the caller (the unload), and the paths forgotten.
    ArchiveStorageReader* TakeArchiveReader();

protected:
    ~AssetBundle() override = default;

private:
    template <class TransferFunction> void TransferVersion1(TransferFunction& transfer);

    uint32_t m_RuntimeCompatibility = kCompatibleRuntime;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable{kMemResource};
    AssetMap m_Container;
    ConstantString m_AssetBundleName;
    dynamic_array<ConstantString> m_Dependencies{kMemResource};
    bool m_IsStreamedSceneAssetBundle = false;
    bool m_ExplicitDataLayout = false;
    int32_t m_PathFlags = AssetBundlePathFlags::kAll;
    SceneHashMap m_SceneHashes;

    AssetMap m_NameWithoutExtensionIndex;
    AssetMap m_FileNameIndex;
    std::unordered_map<int32_t, AssetInfo> m_AssetIndex;
    std::unordered_map<int32_t, const TypeRecord*> m_TypeIndex;
    ArchiveStorageReader* m_ArchiveReader = nullptr; // one reference, released by the unload
    core::string m_SerializedFilePath{kMemResource};
    core::string m_BackingFile{kMemResource};
    bool m_BackingFileCached = false;
};
