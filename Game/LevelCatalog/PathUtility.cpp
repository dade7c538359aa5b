/*
 * Builds and splits file paths: DirectoryOf and Join pass straight through to System::IO::Path,
 * while WithExtension checks the name first, since it may be a player's text.
 */
#include "Game/LevelCatalog/PathUtility.h"

#include "Game/LevelData/Assets/AssetSource.h"
#include "StandIns/ScriptRuntime/Path.h"

#include <string>

namespace Brenvik
{
Ref<System::String> PathUtility::DirectoryOf(Ref<System::String> filePath)
{
    return System::IO::Path::GetDirectoryName(filePath);
}

Ref<System::String> PathUtility::Join(Ref<System::String> directory, Ref<System::String> name)
{
    return System::IO::Path::Combine(directory, name);
}

Ref<System::String> PathUtility::WithExtension(Ref<System::String> name, Ref<System::String> extension)
{
    // Only the name is checked; the extension comes without its dot, so "bridge" and "level" give
    // "bridge.level", and ".level" would give two dots.
    const std::string text = TextOf(name);
    if (text.find('.') != std::string::npos)
        ScriptRuntime::ThrowArgument("The name must not hold the extension separator.", "name");
    // ".." holds the extension separator already; the separators would leave the directory.
    if (text.find('/') != std::string::npos || text.find('\\') != std::string::npos)
        ScriptRuntime::ThrowArgument("The name must not hold a path separator.", "name");
    return System::String::FromUtf8(text + "." + TextOf(extension));
}
} // namespace Brenvik
