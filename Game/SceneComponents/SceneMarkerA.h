#pragma once
// A scene marker that other code finds by type. Main thread.
#include "Game/SceneComponents/SceneMarker.h"

namespace Brenvik
{
class SceneMarkerA final : public SceneMarker
{
    SCRIPT_CLASS(SceneMarkerA, SceneMarker)
};
} // namespace Brenvik
