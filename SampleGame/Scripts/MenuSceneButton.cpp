#include "SampleGame/Scripts/MenuSceneButton.h"

#include "Game/SceneTransitions/SceneLoader.h"

namespace SampleGame
{
void MenuSceneButton::OnClick()
{
    // A negative delay: the loader's default one.
    Brenvik::SceneLoader::get_Instance()->LoadScene(sceneName);
}
} // namespace SampleGame
