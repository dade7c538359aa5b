/*
 * Opens a bundle from an address and reports on it when polled. Ctor settles the course: a file
 * address sets fileRequest, another one sets failure, and the getters tell the cases apart by
 * which is null. A failed open is noticed only in get_error, which get_assetBundle calls first.
 */
#include "ScriptAPI/AssetBundle/CachedBundleRequest.h"

#include <string>

namespace QuarnEngine
{
void CachedBundleRequest::Ctor(ScriptRuntime::Ref<System::String> url, int32_t version_)
{
    System::Object::Ctor();
    if (url.IsNull())
        ScriptRuntime::ThrowArgumentNull("url");
    address = url;
    version = version_;
    const std::string text = url->ToUtf8();
    const std::string scheme = kFileScheme;
    if (text.compare(0, scheme.size(), scheme) == 0)
    {
        fileRequest = AssetBundle::LoadFromFileAsync(System::String::FromUtf8(text.substr(scheme.size())));
        return;
    }
    failure = System::String::FromUtf8("Cannot download " + text +
                                       ": this build has no web requests, only file:// addresses are read");
}

bool CachedBundleRequest::get_isDone()
{
    return fileRequest.IsNull() || fileRequest->get_isDone();
}

float CachedBundleRequest::get_progress()
{
    if (fileRequest.IsNull())
        return 1.0f;
    const float progress = fileRequest->get_progress();
    return progress < 0.0f ? 0.0f : progress;
}

ScriptRuntime::Ref<System::String> CachedBundleRequest::get_error()
{
    if (!failure.IsNull() || fileRequest.IsNull() || !fileRequest->get_isDone())
        return failure;
    // The open is done here, so the getter does not wait; the message is stored and returned by
    // later calls.
    if (!fileRequest->get_assetBundle())
        failure = System::String::FromUtf8("Cannot read the asset bundle file " +
                                           address->ToUtf8().substr(std::string(kFileScheme).size()));
    return failure;
}

ScriptRuntime::Ref<AssetBundle> CachedBundleRequest::get_assetBundle()
{
    // Not the file request's getter before it is done: that one waits.
    if (!get_error().IsNull() || fileRequest.IsNull() || !fileRequest->get_isDone())
        return ScriptRuntime::Ref<AssetBundle>();
    return fileRequest->get_assetBundle();
}
} // namespace QuarnEngine
