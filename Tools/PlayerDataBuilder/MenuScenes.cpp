/*
 * Builds the objects of a small menu scene and of the level it opens, ready to be written to data
 * files. Each scene gets an inactive holder, its objects are made as children of that holder, and
 * their pointers are returned in the order they were made.
 */
#include "Tools/PlayerDataBuilder/MenuScenes.h"

#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/SceneTransitions/SceneLoadOverlay.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Libraries/StandardScripts/Singletons/PersistentSingleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "SampleGame/Scripts/MenuSceneButton.h"
#include "SampleGame/Scripts/StartStep.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

namespace MenuScenesCpp
{
using SceneObject = ScriptRuntime::Ref<QuarnEngine::GameObject>;

// The holder is switched off before it has children, so components added below it do not wake. It
// is adopted but not listed among the roots, so it is not written itself.
SceneObject MakeHolder(MadeObjects& objects, const char* name)
{
    SceneObject holder = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    holder->SetActive(false);
    objects.Adopt(*static_cast<GameObject*>(holder->GetCachedPtr()));
    return holder;
}

// Callers add components only after this returns, when the object already sits below the inactive
// holder.
SceneObject MakeChild(const char* name, const SceneObject& holder, std::vector<GameObject*>& roots)
{
    SceneObject made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    made->get_transform()->SetParent(holder->get_transform());
    roots.push_back(static_cast<GameObject*>(made->GetCachedPtr()));
    return made;
}

void AddStep(const char* name, int32_t frames, const SceneObject& holder, std::vector<GameObject*>& roots)
{
    MakeChild(name, holder, roots)->AddComponent<SampleGame::StartStep>()->frames = frames;
}
} // namespace MenuScenesCpp

std::vector<std::string> MenuSceneList()
{
    return {"Assets/Scenes/Menu.quarn", "Assets/Scenes/Level.quarn"};
}

MenuScenes MakeMenuScenes(MadeObjects& objects)
{
    using namespace MenuScenesCpp;
    MenuScenes scenes;
    SceneObject menu = MakeHolder(objects, "Menu");
    SceneObject loading = MakeChild("Scene Loading", menu, scenes.menuRoots);
    loading->AddComponent<Ostrevan::PersistentSingleton>();
    loading->AddComponent<Brenvik::SceneLoader>();
    loading->AddComponent<QuarnEngine::CanvasGroup>()->set_alpha(0.0f);
    loading->AddComponent<Brenvik::SceneLoadOverlay>();
    SceneObject start = MakeChild("Start Button", menu, scenes.menuRoots);
    start->AddComponent<QuarnEngine::UI::Button>();
    // Matches the file name of the second entry in MenuSceneList, without folder and extension.
    start->AddComponent<SampleGame::MenuSceneButton>()->sceneName = System::String::FromUtf8("Level");

    SceneObject level = MakeHolder(objects, "Level");
    // The sequencer must be made first: the caller reverses the level's objects before writing,
    // and loaded scripts wake last listed first, so it wakes ahead of both steps.
    MakeChild("Start Sequencer", level, scenes.levelRoots)->AddComponent<Brenvik::SceneStartSequencer>();
    AddStep("Build Step", 3, level, scenes.levelRoots);
    AddStep("Decorate Step", 1, level, scenes.levelRoots);
    return scenes;
}
