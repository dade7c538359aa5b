/*
 * A load starts from an empty text and takes one of two branches, a refusal or a file read. Both
 * meet at a single call of the loaded callback. There is no yield, so the routine runs through
 * without pausing.
 */
#include "Libraries/Diagnostics/Services/TextFileLoader.h"

#include "Libraries/Diagnostics/Console/ConsoleStrings.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/File.h"

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;
using System::String;

Ref<System::Text::UTF8Encoding> TextFileLoader::Utf8NoBom()
{
    return ScriptRuntime::New<System::Text::UTF8Encoding>(false);
}

Ref<System::Collections::IEnumerator> TextFileLoader::Load(Ref<String> path, Ref<ErrorCallback> onError,
                                                           Ref<LoadedCallback> onLoaded)
{
    Ref<String> text = String::Empty();
    if (!path.IsNull() && path->IndexOf(ConsoleStrings::Text(kWebMarker).Get()) >= 0)
    {
        QuarnEngine::Debug::LogError(ConsoleStrings::Joined({ConsoleStrings::Text(kWebRefusedText), path}));
        if (onError)
            onError->Invoke();
    }
    else
    {
        try
        {
            text = System::IO::File::ReadAllText(path);
            // The length is tested first because an empty text has no character 0 to look at.
            if (text->GetLength() > 0 && text->GetChars()[0] == u'\uFEFF')
                text = text->Substring(1, text->GetLength() - 1);
        }
        catch (const ScriptRuntime::ManagedException&)
        {
            text = String::Empty();
            if (onError)
                onError->Invoke();
        }
    }
    if (onLoaded)
        onLoaded->Invoke(text.Get());
    co_return;
}
} // namespace OstrevanDiagnostics
