#pragma once
// The least of the player's game settings: the pointer speed (scrollSpeed), which scales the pad's
// pointer and pan. A later issue completes it. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
class GameSettings final : public Ostrevan::Singleton<GameSettings>
{
    SCRIPT_CLASS(GameSettings, Ostrevan::Singleton<GameSettings>)

public:
    float get_PointerSpeed() const { return scrollSpeed; }

    float scrollSpeed = 1.0f;
};
} // namespace Brenvik
