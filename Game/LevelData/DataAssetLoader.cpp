/*
 * Fetches one text asset per request through the scene's AssetSource and passes its bytes to the
 * caller's callback. LoadBytes starts the routine that LoadBytesRoutine builds; its first step
 * logs and yields the source's own routine, and OnArrived, bound as the callback of that, logs
 * again and hands the bytes over. Requests share the assetSource field, so initialisation has to
 * fill it before a routine is built.
 */
#include "Game/LevelData/DataAssetLoader.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"

#include <cstdio>
#include <string>

namespace Brenvik
{
namespace DataAssetTexts
{
constexpr const char* kCollection = "data";
constexpr const char* kAssetPrefix = "level_";
constexpr const char* kExtension = ".bytes";
constexpr const char* kDataFolderSuffix = "/Data";
constexpr const char* kRequested = "Data asset: %.3f s, requesting \"%s\" from \"%s\"";
constexpr const char* kArrived = "Data asset: %.3f s, \"%s\" from \"%s\" arrived";
} // namespace DataAssetTexts

Ref<System::Object> DataAssetLoader::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::Singleton<DataAssetLoader>::OnInitialize(),
                                    ResolveComponent<AssetSource>(this, assetSource));
}

Ref<Ostrevan::RoutineHandle> DataAssetLoader::LoadBytes(Ref<System::String> name, Ref<BytesCallback> onLoaded)
{
    return StartRoutine(LoadBytesRoutine(name, onLoaded));
}

Ref<System::Collections::IEnumerator> DataAssetLoader::LoadBytesRoutine(Ref<System::String> name, Ref<BytesCallback> onLoaded)
{
    // The routine keeps the source as it is now: one built while assetSource is still null raises
    // NullReferenceException on its first step.
    return ScriptRuntime::New<DataAssetLoadRoutine>(assetSource, name, onLoaded);
}

Ref<System::String> DataAssetLoader::DataFolderPath()
{
    return System::String::FromUtf8(TextOf(QuarnEngine::Application::get_dataPath()) + DataAssetTexts::kDataFolderSuffix);
}

Ref<System::String> DataAssetLoader::PersistentFilePath(Ref<System::String> name)
{
    return System::String::FromUtf8(TextOf(QuarnEngine::Application::get_persistentDataPath()) + "/" + TextOf(name) +
                                    DataAssetTexts::kExtension);
}

Ref<System::String> DataAssetLoader::AssetNameOf(const Ref<System::String>& name)
{
    // The name "12" becomes "level_12.bytes".
    return System::String::FromUtf8(DataAssetTexts::kAssetPrefix + TextOf(name) + DataAssetTexts::kExtension);
}

void DataAssetLoader::LogTiming(const char* format, const Ref<System::String>& assetName)
{
    char line[512];
    // Both formats take the time, the asset name and the collection in this order; a line over 511
    // characters is cut there.
    std::snprintf(line, sizeof line, format, static_cast<double>(QuarnEngine::Time::get_realtimeSinceStartup()),
                  TextOf(assetName).c_str(), DataAssetTexts::kCollection);
    QuarnEngine::Debug::Log(System::String::FromUtf8(line));
}

void DataAssetLoadRoutine::Ctor(Ref<AssetSource> source_, Ref<System::String> name_, Ref<BytesCallback> onLoaded_)
{
    System::Object::Ctor();
    source = source_;
    assetName = DataAssetLoader::AssetNameOf(name_);
    onLoaded = onLoaded_;
}

bool DataAssetLoadRoutine::MoveNext()
{
    // The second step and later ones end the routine and drop the yielded object.
    if (started)
    {
        current = Ref<System::Object>();
        return false;
    }
    // Set before the request, so a step that threw on a null source is not tried again: the next
    // one just ends.
    started = true;
    DataAssetLoader::LogTiming(DataAssetTexts::kRequested, assetName);
    if (source.IsNull())
        ScriptRuntime::ThrowNullReference();
    current = source->LoadAssetRoutine(System::String::FromUtf8(DataAssetTexts::kCollection), assetName,
                                       TextAssetCallback::Bind<&DataAssetLoadRoutine::OnArrived>(this));
    return true;
}

void DataAssetLoadRoutine::Reset()
{
    ScriptRuntime::ThrowNotSupported("Specified method is not supported.");
}

void DataAssetLoadRoutine::OnArrived(Ref<QuarnEngine::TextAsset> asset)
{
    DataAssetLoader::LogTiming(DataAssetTexts::kArrived, assetName);
    // The callback is optional. A null asset is passed on as a null array, which a callback can
    // tell from an asset of no bytes.
    if (!onLoaded.IsNull())
        onLoaded->Invoke(asset.IsNull() ? Ref<System::Array<uint8_t>>() : asset->get_bytes());
}
} // namespace Brenvik
