#pragma once
// TextFileLoader: a text loaded from a file and handed to a callback by a routine the caller runs as a
// coroutine. A failed read runs the error callback, then the loaded one with an empty text. Web addresses
// (with "://") are not loaded here: each is refused with one logged error, the error callback and the
// loaded callback with an empty text. Main thread.
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/Enumerator.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class TextFileLoader final : public System::Object
{
    SCRIPT_CLASS(TextFileLoader, System::Object)

public:
    using ErrorCallback = System::Action<>;
    using LoadedCallback = System::Action<System::String*>;

    SCRIPT_HIDDEN static constexpr const char* kWebMarker = "://";
    SCRIPT_HIDDEN static constexpr const char* kWebRefusedText = "Web addresses cannot be loaded as texts: ";

    // A new UTF-8 encoding that writes no byte-order mark.
    static ScriptRuntime::Ref<System::Text::UTF8Encoding> Utf8NoBom();
    // The file's whole text (a UTF-8 byte-order mark skipped); either callback may be null.
    static ScriptRuntime::Ref<System::Collections::IEnumerator> Load(ScriptRuntime::Ref<System::String> path,
                                                                     ScriptRuntime::Ref<ErrorCallback> onError,
                                                                     ScriptRuntime::Ref<LoadedCallback> onLoaded);
};
} // namespace OstrevanDiagnostics
