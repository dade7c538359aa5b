#pragma once
// BuildSettings (class ID 141): what the build the player runs was made of: its scenes in build
// order with the file each one's data lies in ("level0", "level1"...), its identity and tags, the
// engine version that wrote the data, hashes of the native classes and scripts it holds and the
// graphics APIs it was made for. Loaded once from the first data file into slot 10 of the manager
// table and only read afterwards.
//
// Threads: main thread (readers on other threads only after loading).
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct TypeRecord;

class BuildSettings final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(BuildSettings, GlobalGameManager)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    // Data written by an older engine cannot be read by this one.
    static constexpr const char* kOldestCompatibleVersion = "5.0.0a1";

    struct RuntimeClassHash
    {
        const TypeRecord* type = nullptr; // null: stored as class ID -1
        Hash128 hash;
        static const char* GetTypeString() { return "pair"; }
        static constexpr bool kMayHoldReferences = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct ScriptHash
    {
        Hash128 script;
        Hash128 layout;
        static const char* GetTypeString() { return "pair"; }
        static constexpr bool kMayHoldReferences = false;
        template <class TransferFunction> void Transfer(TransferFunction& transfer);
    };
    struct HashLookup
    {
        bool found = false;
        Hash128 hash;
    };

    BuildSettings(MemLabelId label, ObjectCreationMode mode);

    // What reading data older than kOldestCompatibleVersion does once it has logged: by default the
    // process ends with status 1 (the player cannot go on). A process that reads data from outside
    // for other ends (a fuzz target, a tool) sets a handler that returns; the read then stops after
    // the version, leaving the rest as it was. Set at start-up, on the main thread; null restores
    // the default.
    using IncompatibleDataHandler = void (*)();
    static void SetIncompatibleDataHandler(IncompatibleDataHandler handler);

    // Rebuilds the level file names: "level%d" for each scene.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // "" for an index outside the scene list.
    core::string GetLevelFileName(int32_t buildIndex) const;
    // The scene's path, "" outside the list.
    core::string GetScenePathAt(int32_t buildIndex) const;
    int32_t GetSceneCount() const { return static_cast<int32_t>(m_Scenes.size()); }
    // A bare name (no "/") matches a scene's file name without folder and extension; a path matches
    // a full scene path, then a short one (GetSceneNameFromPath). ASCII case is ignored; -1 when
    // nothing matches.
    int32_t FindSceneBuildIndex(const char* nameOrPath) const;
    // "Assets/" in front unless the name starts with that folder, ".quarn" behind unless it ends
    // with it (ASCII case ignored both).
    static core::string ToScenePath(const char* name);
    // The path without extension and, under "Assets/", without that first folder.
    static core::string GetSceneNameFromPath(const char* path);

    HashLookup GetRuntimeClassHash(const TypeRecord* type) const;
    HashLookup GetScriptHash(const Hash128& script) const;

    const GUID& GetBuildGUID() const { return m_BuildGUID; }
    const core::string& GetVersion() const { return m_Version; }
    const dynamic_array<int32_t>& GetGraphicsAPIs() const { return m_GraphicsAPIs; }

    // Serialized fields, in stored order.
    dynamic_array<core::string> m_Scenes;
    dynamic_array<core::string> m_PreloadedPlugins;
    dynamic_array<core::string> m_EnabledVRDevices;
    dynamic_array<core::string> m_BuildTags;
    GUID m_BuildGUID;
    // Build switches that are stored and carried but never consulted ("m_BuildSwitch1" to "7").
    bool m_BuildSwitches[7] = {true, false, false, false, false, false, true};
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool m_BuildSwitch8 = true; // stored and carried, never consulted
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    core::string m_Version;
    core::string m_AuthToken;
    dynamic_array<RuntimeClassHash> m_RuntimeClassHashes; // sorted by type record
    dynamic_array<ScriptHash> m_ScriptHashes;             // sorted by script hash
    dynamic_array<int32_t> m_GraphicsAPIs;

protected:
    ~BuildSettings() override = default;

private:
    dynamic_array<core::string> m_LevelFileNames; // runtime: one per scene
};

// The build settings in slot 10; null before they are loaded (the first form expects them).
BuildSettings& GetBuildSettings();
BuildSettings* GetBuildSettingsIfPresent();
