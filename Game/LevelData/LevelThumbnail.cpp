#include "Game/LevelData/LevelThumbnail.h"

#include "ScriptAPI/Debug.h"

namespace Brenvik
{
bool LevelThumbnail::Render(Ref<QuarnEngine::GameObject>, Ref<System::String>)
{
    if (!reported)
    {
        reported = true;
        QuarnEngine::Debug::LogWarning(SCRIPT_STR("Level thumbnails are not rendered on this host; no thumbnail was written."));
    }
    return false;
}
} // namespace Brenvik
