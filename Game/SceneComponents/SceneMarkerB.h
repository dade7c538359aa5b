#pragma once
// A scene marker that other code finds by type. Main thread.
#include "Game/SceneComponents/SceneMarker.h"

namespace Brenvik
{
class SceneMarkerB final : public SceneMarker
{
    SCRIPT_CLASS(SceneMarkerB, SceneMarker)
};
} // namespace Brenvik
