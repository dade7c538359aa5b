/*
 * Tells an editor level by its entry's class, not its kind.
 */
#include "Game/LevelState/LevelSource.h"

#include "Game/LevelCatalog/UserLevelEntry.h"

namespace Brenvik
{
bool LevelSource::IsEditorLevel()
{
    return static_cast<bool>(ScriptRuntime::As<UserLevelEntry>(currentLevel));
}
} // namespace Brenvik
