#include "Game/Menus/LoadSceneButton.h"

#include "Game/SceneTransitions/SceneLoader.h"

namespace Brenvik
{
void LoadSceneButton::OnClick()
{
    // A negative delay: the loader's default.
    SceneLoader::get_Instance()->LoadScene(System::String::FromUtf8(kSceneName));
}
} // namespace Brenvik
