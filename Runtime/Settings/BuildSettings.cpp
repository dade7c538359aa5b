/*
 * Loads the facts recorded when the player was built, hands some of them to other systems and
 * answers lookups on scenes and hashes. Transfer reads the data in a fixed order, checks the
 * version before the hash tables, and sorts both tables because the getters search them by
 * bisection. AwakeFromLoad then passes the flags on and derives the level file names, so
 * GetLevelFileName has nothing to return before it has run. Scene lookups walk the scene list in
 * order, and a scene's position there is its build index.
 */
#include "Runtime/Settings/BuildSettings.h"
#include "Modules/QuarnConnect/ConnectProjectIdentity.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/IdentifierTransfer.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/RenderLoops/DeferredShadingRenderLoop.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Input/MouseEventsSwitch.h"
#include "Runtime/LightData/LightKeywords.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Utilities/WordCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(BuildSettings, 141, "", TypeFlags::None)

namespace BuildSettingsCpp
{
bool EqualIgnoringCase(const core::string& a, const char* b, size_t bLength)
{
    // Comparing lengths first keeps a mere prefix from matching, such as "Main" against "Main2".
    return a.size() == bLength && StrNICmp(a.c_str(), b, bLength) == 0;
}

// Any strict order would serve, but the sort after loading and the search in GetScriptHash must
// use the same one.
bool ScriptKeyLess(const Hash128& a, const Hash128& b)
{
    return a.halves[0] != b.halves[0] ? a.halves[0] < b.halves[0] : a.halves[1] < b.halves[1];
}

// Data of an older engine cannot be converted: the player stops. The streams are flushed and the
// process ends without running static destructors, which would race the engine threads still up.
[[noreturn]] void ExitIncompatible()
{
    fflush(nullptr);
    std::_Exit(1);
}

BuildSettings::IncompatibleDataHandler s_IncompatibleDataHandler = nullptr; // main thread, set at start-up
} // namespace BuildSettingsCpp

void BuildSettings::SetIncompatibleDataHandler(IncompatibleDataHandler handler)
{
    BuildSettingsCpp::s_IncompatibleDataHandler = handler;
}

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Version("1.6.0"), m_LevelFileNames(kMemDynamicArray)
{
}

template <class TransferFunction> void BuildSettings::RuntimeClassHash::Transfer(TransferFunction& transfer)
{
    // The pointer means nothing outside this process, so the class ID stands in for it, with -1
    // for no type.
    int32_t classID = type != nullptr ? type->classID : -1;
    transfer.TransferWithTypeString(classID, "first", "Type*");
    if constexpr (TransferFunction::IsReadingAny())
    {
        TypeManager& types = GetTypeManager();
        // Cleared first so that an ID of -1 reads back as null instead of leaving the previous
        // type in place.
        type = nullptr;
        if (classID != -1)
        {
            type = types.FindTypeByClassID(classID);
            // A class this player does not know gets a placeholder, so its entry keeps a key of
            // its own and is not mixed up with the null type.
            if (type == nullptr)
                type = types.GetOrCreatePlaceholderType(classID);
        }
    }
    transfer.Transfer(hash, "second");
}
QUARN_INSTANTIATE_TRANSFER(BuildSettings::RuntimeClassHash)

template <class TransferFunction> void BuildSettings::ScriptHash::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(script, "first");
    transfer.Transfer(layout, "second");
}
QUARN_INSTANTIATE_TRANSFER(BuildSettings::ScriptHash)

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    using namespace BuildSettingsCpp;
    // The order of these calls is the order of the data, so moving, adding or dropping one changes
    // the layout for reader and writer alike.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Scenes, "scenes");
    transfer.Transfer(m_PreloadedPlugins, "preloadedPlugins");
    transfer.Transfer(m_EnabledVRDevices, "enabledVRDevices");
    transfer.Transfer(m_BuildTags, "buildTags");
    transfer.Transfer(m_BuildGUID, "buildGUID");
    static const char* const kSwitchNames[7] = {"m_BuildSwitch1", "m_BuildSwitch2", "m_BuildSwitch3", "m_BuildSwitch4",
                                                "m_BuildSwitch5", "m_BuildSwitch6", "m_BuildSwitch7"};
    for (int i = 0; i < 7; ++i)
        transfer.Transfer(m_BuildSwitches[i], kSwitchNames[i]);
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(m_BuildSwitch8, "m_BuildSwitch8");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    // Ends the run of fifteen flags, so that the version string begins at an aligned position.
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    if constexpr (TransferFunction::IsReadingAny())
    {
        // Nothing of an older layout can be trusted past this point, so the check comes before
        // the tables are read.
        if (QuarnVersion(m_Version.c_str()) < QuarnVersion(kOldestCompatibleVersion))
        {
            ErrorString("Incompatible build settings.");
            if (s_IncompatibleDataHandler == nullptr)
                ExitIncompatible();
            s_IncompatibleDataHandler();
            // Reached only if the handler returns. The fields above are filled by then, but the
            // hash tables are neither read nor sorted.
            return;
        }
    }
    transfer.Transfer(m_RuntimeClassHashes, "runtimeClassHashes");
    transfer.Transfer(m_ScriptHashes, "scriptHashes");
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    transfer.Align();
    if constexpr (TransferFunction::IsReadingAny())
    {
        // The key is the address of the type record, which can differ from run to run, so an order
        // saved in the file would be of no use. The stable sort keeps entries with equal keys in
        // file order, and the search then finds the first of them.
        std::stable_sort(m_RuntimeClassHashes.begin(), m_RuntimeClassHashes.end(),
                         [](const RuntimeClassHash& a, const RuntimeClassHash& b) { return a.type < b.type; });
        std::stable_sort(m_ScriptHashes.begin(), m_ScriptHashes.end(),
                         [](const ScriptHash& a, const ScriptHash& b) { return ScriptKeyLess(a.script, b.script); });
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(BuildSettings)

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    LightKeywords::SetBuildShadowSupport(hasShadows, hasSoftShadows);
    SetMotionVectorDynamicBatching(enableDynamicBatching);
    SetDeferredDynamicBatching(enableDynamicBatching);
    SetUsesOnMouseEvents(usesOnMouseEvents);
    // The online services identify the build and its kind by them.
    SetConnectBuildFacts(m_BuildGUID, isDebugBuild);
    // The names follow from the index alone: three scenes give level0, level1 and level2, whatever
    // the scenes are called. Resizing first keeps both lists the same length after a reload.
    m_LevelFileNames.resize(m_Scenes.size());
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        m_LevelFileNames[i] = Format("level%d", static_cast<int>(i));
}

core::string BuildSettings::GetLevelFileName(int32_t buildIndex) const
{
    // The negative test has to come first, because the cast would turn -1 into a huge index. A bad
    // index gives an empty string.
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= m_LevelFileNames.size())
        return core::string();
    return m_LevelFileNames[buildIndex];
}

core::string BuildSettings::GetScenePathAt(int32_t buildIndex) const
{
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= m_Scenes.size())
        return core::string();
    return m_Scenes[buildIndex];
}

int32_t BuildSettings::FindSceneBuildIndex(const char* nameOrPath) const
{
    using namespace BuildSettingsCpp;
    const size_t length = strlen(nameOrPath);
    // Without a slash only the file name counts: "main" finds "Assets/Levels/Main.quarn". If
    // several folders hold a scene of that name, the lowest build index wins.
    if (strchr(nameOrPath, '/') == nullptr)
    {
        for (size_t i = 0; i < m_Scenes.size(); ++i)
            if (EqualIgnoringCase(DeletePathNameExtension(GetLastPathNameComponent(m_Scenes[i])), nameOrPath, length))
                return static_cast<int32_t>(i);
        return -1;
    }
    // Full paths are tried over the whole list before short ones, so an exact path wins even when
    // an earlier scene would match in the short form.
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (EqualIgnoringCase(m_Scenes[i], nameOrPath, length))
            return static_cast<int32_t>(i);
    // The short form has neither the leading folder nor the extension, so "Levels/Main" finds
    // "Assets/Levels/Main.quarn".
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (EqualIgnoringCase(GetSceneNameFromPath(m_Scenes[i].c_str()), nameOrPath, length))
            return static_cast<int32_t>(i);
    return -1;
}

core::string BuildSettings::ToScenePath(const char* name)
{
    static const char kFolder[] = "Assets/";
    static const char kExtension[] = ".quarn";
    core::string path(kMemString);
    // Only missing parts are added: "Levels/Main" becomes "Assets/Levels/Main.quarn", while a
    // complete path passes through unchanged.
    if (!BeginsWithCaseInsensitive(name, kFolder))
        path = kFolder;
    path += name;
    // The terminating null counts in sizeof, hence the - 1.
    if (!EndsWithCaseInsensitive(path.c_str(), path.size(), kExtension, sizeof(kExtension) - 1))
        path += kExtension;
    return path;
}

core::string BuildSettings::GetSceneNameFromPath(const char* path)
{
    core::string shortPath = DeletePathNameExtension(path);
    // Other leading folders are kept: "Assets/Levels/Main.quarn" becomes "Levels/Main", but
    // "Packages/Main.quarn" becomes "Packages/Main".
    if (BeginsWith(shortPath.c_str(), "Assets/"))
        shortPath = DeleteFirstPathNameComponent(shortPath);
    return shortPath;
}

BuildSettings::HashLookup BuildSettings::GetRuntimeClassHash(const TypeRecord* type) const
{
    const RuntimeClassHash* found =
        std::lower_bound(m_RuntimeClassHashes.begin(), m_RuntimeClassHashes.end(), type,
                         [](const RuntimeClassHash& entry, const TypeRecord* key) { return entry.type < key; });
    // The search stops at the first entry not below the key, which may be the end or another type,
    // so both are ruled out before use.
    if (found == m_RuntimeClassHashes.end() || found->type != type)
        return HashLookup();
    return HashLookup{true, found->hash};
}

BuildSettings::HashLookup BuildSettings::GetScriptHash(const Hash128& script) const
{
    using namespace BuildSettingsCpp;
    const ScriptHash* found =
        std::lower_bound(m_ScriptHashes.begin(), m_ScriptHashes.end(), script,
                         [](const ScriptHash& entry, const Hash128& key) { return ScriptKeyLess(entry.script, key); });
    // The default result lets callers tell a script without an entry from one whose stored hash
    // happens to be zero.
    if (found == m_ScriptHashes.end() || !(found->script == script))
        return HashLookup();
    return HashLookup{true, found->layout};
}

BuildSettings& GetBuildSettings()
{
    // The result is dereferenced at once, so this is for code that runs while the manager exists;
    // other callers take the pointer form below and test it.
    return *static_cast<BuildSettings*>(GetManagerFromContext(kBuildSettingsSlot));
}

BuildSettings* GetBuildSettingsIfPresent()
{
    return static_cast<BuildSettings*>(GetManagerPtrFromContext(kBuildSettingsSlot));
}
