/*
 * Keeps one loader per bundle name in a static list and serves assets and prefabs from them.
 * Initialisation reads the version and then runs RunRoutine, which makes the loaders for the
 * listed names and waits until they have ended. Names holding the variant marker are passed over
 * there and taken up through LoadVariant, which first unloads another variant of the same base.
 * LoadAsset goes to one named bundle, while Load searches the loaded ones in turn. Loaders take
 * themselves out of the list when unloaded, so code that walks it has to stop or use a copy.
 */
#include "Game/LevelLoading/AssetBundleManager.h"

#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"

#include <cstdio>
#include <limits>
#include <string>

namespace Brenvik
{
using Ostrevan::TaskBehaviour;
using LoaderList = System::Collections::Generic::List<AssetBundleLoader>;

namespace AssetBundleManagerCpp
{
std::string NameText(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}

bool HoldsText(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// A destroyed loader counts as ended: one whose load failed destroys itself, and waiting for its
// status would have no end.
bool LoaderHasEnded(const Ref<AssetBundleLoader>& loader)
{
    return !loader || loader->Status == TaskBehaviour::kTaskCompleted || loader->Status == TaskBehaviour::kTaskFailed;
}

// A decimal integer with white space around it and an optional sign; false for anything else (the empty
// text, other characters, a value outside 32 bits).
bool ParseVersion(const Ref<System::String>& text, int32_t& version)
{
    // The version is written on success alone, so after a false result the caller's value is
    // unchanged.
    if (text.IsNull())
        return false;
    const char16_t* units = text->GetChars();
    int32_t begin = 0;
    int32_t end = text->GetLength();
    // Both loops stop where begin meets end, so a text of nothing but white space becomes empty
    // and is refused below.
    while (begin < end && ScriptRuntime::IsWhiteSpace(units[begin]))
        ++begin;
    while (end > begin && ScriptRuntime::IsWhiteSpace(units[end - 1]))
        --end;
    bool negative = false;
    // The sign is compared first and stepped over afterwards. A sign with no digit behind it
    // leaves nothing to read and is refused.
    if (begin < end && (units[begin] == u'+' || units[begin] == u'-'))
        negative = units[begin++] == u'-';
    if (begin == end)
        return false;
    int64_t value = 0;
    for (int32_t i = begin; i < end; ++i)
    {
        if (units[i] < u'0' || units[i] > u'9')
            return false;
        value = value * 10 + (units[i] - u'0');
        // The limit is one above the largest 32-bit value so that -2147483648 can pass, since its
        // digits are read before the sign is applied. Testing after each digit also keeps a very
        // long text from overflowing the 64-bit value.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return false;
    }
    value = negative ? -value : value;
    // Refuses 2147483648 without a minus, which the limit in the loop lets through.
    if (value > std::numeric_limits<int32_t>::max())
        return false;
    version = static_cast<int32_t>(value);
    return true;
}

// The loaders in creation order, the list made on first use.
Ref<LoaderList>& LoaderListOf()
{
    if (AssetBundleManager::Loaders.IsNull())
        AssetBundleManager::Loaders = ScriptRuntime::New<LoaderList>();
    return AssetBundleManager::Loaders;
}
} // namespace AssetBundleManagerCpp
using namespace AssetBundleManagerCpp;

void AssetBundleManager::Ctor()
{
    bundleNames = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    logEvents = true;
    cacheAssets = true;
    TaskBehaviour::Ctor();
}

// At 12.5 seconds after the start, the text "loading x" becomes "[12.50] Asset bundles: loading
// x".
void AssetBundleManager::LogEvent(const std::string& text, bool warning)
{
    char time[32];
    std::snprintf(time, sizeof(time), "[%.2f] ", static_cast<double>(QuarnEngine::Time::get_realtimeSinceStartup()));
    Ref<System::String> line = System::String::FromUtf8(std::string(time) + "Asset bundles: " + text);
    if (warning)
        QuarnEngine::Debug::LogWarning(Ref<System::Object>(line.Get()));
    else
        QuarnEngine::Debug::Log(Ref<System::Object>(line.Get()));
}

Ref<LoaderList> AssetBundleManager::get_Loaders()
{
    return LoaderListOf();
}

// The last two characters are cut off before the search, so the marker has to end at least two
// characters before the end of the name. The length test comes first because the subtraction would
// wrap around for a shorter text.
bool AssetBundleManager::IsVariantName(Ref<System::String> name)
{
    const std::string text = NameText(name);
    return text.size() >= 2 && HoldsText(text.substr(0, text.size() - 2), VariantMarker);
}

Ref<System::Object> AssetBundleManager::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> AssetBundleManager::InitializeSteps()
{
    // The version is settled before the first yield, because each loader copies it when it is
    // made. A text that cannot be read is reported whatever logEvents says.
    if (!ParseVersion(versionText, version))
    {
        version = 0;
        LogEvent("the version text \"" + NameText(versionText) + "\" is no whole number; the version is 0", true);
    }
    co_yield TaskBehaviour::OnInitialize();
    // The activation starts after the base class has finished its own initialisation.
    Run(1, Ref<Ostrevan::ExtendedBehaviour>());
}

// Looks at every loader in the list, including those that other calls have added since the start.
bool AssetBundleManager::AnyLoaderActivating()
{
    Ref<LoaderList> loaders = LoaderListOf();
    for (int32_t i = 0; i < loaders->Count(); ++i)
        if (!LoaderHasEnded((*loaders)[i]))
            return true;
    return false;
}

Ref<System::Collections::IEnumerator> AssetBundleManager::RunRoutine(int32_t)
{
    for (int32_t i = 0; i < bundleNames->Count(); ++i)
    {
        Ref<System::String> name = (*bundleNames)[i];
        if (logEvents)
            LogEvent("taking up " + NameText(name));
        if (!HoldsText(NameText(name), VariantMarker))
            GetOrCreateLoader(name);
    }
    // Keeps the manager's own activation running until the loaders have ended, with or without a
    // bundle.
    while (AnyLoaderActivating())
        co_yield nullptr;
}

// Asking twice for a name gives the same loader, even while it is still loading. A loader that
// failed leaves the list when it is destroyed, so a later request for its name makes a new one and
// tries again.
Ref<AssetBundleLoader> AssetBundleManager::GetOrCreateLoader(Ref<System::String> name)
{
    Ref<LoaderList> loaders = LoaderListOf();
    for (int32_t i = 0; i < loaders->Count(); ++i)
        if (System::String::Equals((*loaders)[i]->bundleName.Get(), name.Get()))
            return (*loaders)[i];
    Ref<AssetBundleLoader> loader;
    {
        // The open batch holds back the new component's initialisation, which would otherwise meet
        // empty fields, as a component added to an active object starts at once.
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        loader = get_gameObject()->AddComponent<AssetBundleLoader>();
        loader->bundleName = name;
        loader->logEvents = logEvents;
        loader->cacheAssets = cacheAssets;
        loader->download = download;
        loader->baseUrl = baseUrl;
        loader->version = version;
        // Listed before its load begins, so a request for the same name made from then on finds
        // it.
        loaders->Add(loader);
        // The batch is closed by hand because the registration and the start below have to come
        // after it.
        batch.Dispose();
    }
    Ostrevan::InitializationBatch::Register(Ref<Ostrevan::IInitializable>(loader.Get()), true);
    loader->Run(1, Ref<Ostrevan::ExtendedBehaviour>());
    return loader;
}

Ref<System::Collections::IEnumerable> AssetBundleManager::LoadVariant(Ref<System::String> name, Ref<System::Action<>> onLoaded)
{
    return LoadVariantSteps(name, onLoaded);
}

Ref<System::Collections::IEnumerable> AssetBundleManager::LoadVariantSteps(Ref<System::String> name,
                                                                          Ref<System::Action<>> onLoaded)
{
    // A name that is no variant ends here, and onLoaded is not called.
    if (!IsVariantName(name))
    {
        if (logEvents)
            LogEvent(NameText(name) + " names no variant");
        co_return;
    }
    const std::string text = NameText(name);
    // The split is at the last dot: "ui.hd" gives the base "ui" and the variant "hd". A name
    // without a dot is all base, with an empty variant.
    const size_t dot = text.rfind('.');
    const std::string base = dot == std::string::npos ? text : text.substr(0, dot);
    const std::string variant = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (logEvents)
        LogEvent("loading the variant " + text);
    Ref<LoaderList> loaders = LoaderListOf();
    for (int32_t i = 0; i < loaders->Count(); ++i)
    {
        Ref<AssetBundleLoader> other = (*loaders)[i];
        const std::string otherName = NameText(other->bundleName);
        if (!HoldsText(otherName, VariantMarker) || otherName.compare(0, base.size(), base) != 0)
            continue;
        const size_t otherDot = otherName.rfind('.');
        const std::string otherVariant = otherDot == std::string::npos ? std::string() : otherName.substr(otherDot + 1);
        if (otherVariant == variant)
        {
            if (logEvents)
                LogEvent("the variant is loaded already");
            if (!onLoaded.IsNull())
                onLoaded->Invoke();
            co_return;
        }
        if (logEvents)
            LogEvent("unloading the other variant " + (other->bundle ? otherName : std::string()));
        // Unload takes this loader out of the list being walked, so the loop has to end here.
        other->Unload();
        break;
    }
    // The callback follows once the loader has ended, whether it has a bundle or not; the caller
    // has to look for itself.
    co_yield Ref<System::Object>(WaitUntilTaskEnded(GetOrCreateLoader(name)));
    if (!onLoaded.IsNull())
        onLoaded->Invoke();
}

void AssetBundleManager::Unload(Ref<System::String> name)
{
    Ref<LoaderList> loaders = LoaderListOf();
    for (int32_t i = 0; i < loaders->Count(); ++i)
        if (System::String::Equals((*loaders)[i]->bundleName.Get(), name.Get()))
        {
            (*loaders)[i]->Unload();
            // The list has just lost this entry, so the walk must not go on.
            return;
        }
}

Ref<System::Collections::IEnumerable> AssetBundleManager::LoadAsset(Ref<System::String> bundleName, Ref<System::String> assetName,
                                                                    Ref<System::Type> type, Ref<AssetCallback> callback)
{
    return LoadAssetSteps(bundleName, assetName, type, callback);
}

Ref<System::Collections::IEnumerable> AssetBundleManager::LoadAssetSteps(Ref<System::String> bundleName,
                                                                         Ref<System::String> assetName, Ref<System::Type> type,
                                                                         Ref<AssetCallback> callback)
{
    // A bundle that nobody has asked for yet is loaded on demand.
    Ref<AssetBundleLoader> loader = GetOrCreateLoader(bundleName);
    co_yield Ref<System::Object>(WaitUntilTaskEnded(loader));
    if (!loader)
    {
        // The load failed: the loader is gone, and with it the asset.
        if (!callback.IsNull())
            callback->Invoke(Ref<QuarnEngine::Object>());
        co_return;
    }
    // From here the loader calls the callback itself, with null when the bundle lacks the asset.
    co_yield Ref<System::Object>(loader->LoadAsset(assetName, type, callback));
}

// Returns at once; the result arrives through the callback alone.
void AssetBundleManager::Load(Ref<System::String> key, Ref<PrefabCallback> callback)
{
    StartRoutine(LoadPrefab(key, callback));
}

Ref<System::Collections::IEnumerator> AssetBundleManager::LoadPrefab(Ref<System::String> key, Ref<PrefabCallback> callback)
{
    // The search waits for all loaders, since one still loading would be passed over although it
    // may hold the prefab.
    while (AnyLoaderActivating())
        co_yield nullptr;
    // Looked for loader after loader, in creation order, so the first that holds one gives it.
    Ref<LoaderList> loaders = ScriptRuntime::New<LoaderList>();
    // The search yields between bundles and the list can change meanwhile, so it walks a copy. A
    // loader unloaded in that time is skipped by the test below.
    for (int32_t i = 0; i < LoaderListOf()->Count(); ++i)
        loaders->Add((*LoaderListOf())[i]);
    std::string lookedIn;
    for (int32_t i = 0; i < loaders->Count(); ++i)
    {
        Ref<AssetBundleLoader> loader = (*loaders)[i];
        if (!loader || !loader->bundle)
            continue;
        // Collects the names of the bundles searched, such as "a, b", for the error at the end.
        lookedIn += (lookedIn.empty() ? "" : ", ") + NameText(loader->bundleName);
        // The answer lands in this routine's frame, which outlives the load it waits for; the callback
        // holds only its address, so nothing it owns depends on when the runtime destroys it.
        // The callback is made before the yield, so its lambda, a temporary, does not live on in the frame.
        Ref<QuarnEngine::Object> found;
        Ref<QuarnEngine::Object>* slot = &found;
        Ref<AssetCallback> answer =
            AssetCallback::FromLambda([slot](Ref<QuarnEngine::Object> asset) { *slot = asset; });
        co_yield Ref<System::Object>(loader->LoadAsset(key, ScriptRuntime::TypeOf<QuarnEngine::GameObject>(), answer));
        // A bundle without the prefab leaves found null, and the search moves on to the next one.
        if (Ref<QuarnEngine::GameObject> prefab = ScriptRuntime::As<QuarnEngine::GameObject>(found.Get()))
        {
            if (!callback.IsNull())
                callback->Invoke(prefab);
            co_return;
        }
    }
    // Reached when no bundle had the prefab. The callback still runs, with null, so a caller
    // waiting for it is not left hanging.
    QuarnEngine::Debug::LogError(Ref<System::Object>(
        System::String::FromUtf8("Asset bundles: no bundle holds a prefab named \"" + NameText(key) + "\" (looked in: " +
                                 (lookedIn.empty() ? std::string("no loaded bundle") : lookedIn) + ")")
            .Get()));
    if (!callback.IsNull())
        callback->Invoke(Ref<QuarnEngine::GameObject>());
}
} // namespace Brenvik
