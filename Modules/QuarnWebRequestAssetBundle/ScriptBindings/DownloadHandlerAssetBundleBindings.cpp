// The natives of the script class QuarnEngine.Networking.DownloadHandlerAssetBundle: its creation for
// a URL with the cached bundle's name and version and the CRC, and its bundle. A receiver whose
// native field is null raises ArgumentNullException for "_quarn_self". Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/QuarnWebRequestAssetBundle/DownloadHandlerAssetBundle.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Utilities/Hash128.h"

namespace DownloadHandlerAssetBundleBindingsCpp
{
core::string TextOf(ScriptingStringPtr text)
{
    return text != nullptr ? ScriptingStringToCoreString(text) : core::string(kMemTempAlloc);
}
} // namespace DownloadHandlerAssetBundleBindingsCpp

namespace DownloadHandlerAssetBundleBindings
{
void* CreateCached_Injected(ScriptingObjectPtr object, ScriptingStringPtr url, ScriptingStringPtr cachedName,
                            const Hash128* hash, uint32_t crc)
{
    using namespace DownloadHandlerAssetBundleBindingsCpp;
    const Hash128 version = hash != nullptr ? *hash : Hash128();
    DownloadHandler* handler =
        DownloadHandlerAssetBundle::Create(TextOf(url).c_str(), TextOf(cachedName).c_str(), version, crc, object);
    return handler;
}

ScriptingObjectPtr get_assetBundle(ScriptingObjectPtr self)
{
    // The handler is its DownloadHandler part in the field, as every handler's is.
    DownloadHandler* handler = ScriptingObjectWithIntPtrField<DownloadHandler>(self).GetPtr();
    if (handler == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    AssetBundle* bundle = static_cast<DownloadHandlerAssetBundle*>(handler)->GetAssetBundle();
    return bundle != nullptr ? GetOrCreateScriptingWrapper(bundle) : nullptr;
}
} // namespace DownloadHandlerAssetBundleBindings
