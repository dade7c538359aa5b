#pragma once
// The base of the scene markers that other code finds by type. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class SceneMarker : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneMarker, Ostrevan::ExtendedBehaviour)
};
} // namespace Brenvik
