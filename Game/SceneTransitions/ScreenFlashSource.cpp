/*
 * Routes the scene-state screen flash to the ScreenFader singleton through two captureless hooks,
 * which look the fader up at each call and drop the routine handle it returns.
 */
#include "Game/SceneTransitions/ScreenFlashSource.h"

#include "Game/SceneStates/ScreenFlash.h"
#include "Game/SceneTransitions/ScreenFader.h"

namespace Brenvik
{
namespace
{
constexpr ScreenFlash::Hooks kFaderHooks{
    [](float hold, float reveal, float cover)
    { Ostrevan::Singleton<ScreenFader>::get_Instance()->FadeThrough(hold, reveal, cover); },
    [](float hold) { Ostrevan::Singleton<ScreenFader>::get_Instance()->FadeThrough(hold); },
};
} // namespace

void InstallScreenFlash()
{
    // The table has static storage, so the pointer handed over stays valid after this call
    // returns.
    ScreenFlash::SetHooks(&kFaderHooks);
}
} // namespace Brenvik
