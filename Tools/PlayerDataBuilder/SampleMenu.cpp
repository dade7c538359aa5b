#include "Tools/PlayerDataBuilder/SampleMenu.h"

#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelCatalog/HighestLevelTracker.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelGroup.h"
#include "Game/LevelCatalog/LevelList.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelCatalog/EntryView.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/LevelList/LevelItemLabel.h"
#include "Game/LevelList/LevelItemToggle.h"
#include "Game/LevelList/LevelListBuilder.h"
#include "Game/Menus/ObjectPairList.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Game/LevelList/StartLevelButton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "SampleGame/Scripts/RunDriver.h"
#include "SampleGame/Scripts/SampleCatalogue.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/ToggleGroup.h"
#include "Tools/PlayerDataBuilder/SampleLevel.h"

namespace SampleMenuCpp
{
constexpr uint16_t kMainCameraTag = 5; // a built-in tag
using SceneObject = ScriptRuntime::Ref<QuarnEngine::GameObject>;

ScriptRuntime::Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

SceneObject Child(const char* name, const SceneObject& parent)
{
    SceneObject made = ScriptRuntime::New<QuarnEngine::GameObject>(Text(name));
    made->get_transform()->SetParent(parent->get_transform());
    return made;
}

// A root of the scene, below the holder.
SceneObject Root(const char* name, const SceneObject& holder, std::vector<GameObject*>& roots)
{
    SceneObject made = Child(name, holder);
    roots.push_back(static_cast<GameObject*>(made->GetCachedPtr()));
    return made;
}

// The level item: its view, and below it the toggle, the start button and the label.
SceneObject MakeLevelItem(const SceneObject& prefabs)
{
    SceneObject item = Child("Level Item", prefabs);
    item->AddComponent<Brenvik::EntryView>();
    SceneObject toggle = Child("Toggle", item);
    toggle->AddComponent<QuarnEngine::UI::Toggle>();
    toggle->AddComponent<Brenvik::LevelItemToggle>();
    SceneObject start = Child("Start", item);
    start->AddComponent<QuarnEngine::UI::Button>();
    start->AddComponent<Brenvik::StartLevelButton>();
    SceneObject label = Child("Label", item);
    label->AddComponent<QuarnEngine::UI::Text>();
    label->AddComponent<Brenvik::LevelItemLabel>()->mode = Brenvik::LevelItemLabel::kNumberAndTitle;
    return item;
}
} // namespace SampleMenuCpp

std::vector<GameObject*> MakeSampleMenu(MadeObjects& objects)
{
    using namespace SampleMenuCpp;
    std::vector<GameObject*> roots;
    SceneObject holder = ScriptRuntime::New<QuarnEngine::GameObject>(Text("Main"));
    holder->SetActive(false);
    objects.Adopt(*static_cast<GameObject*>(holder->GetCachedPtr()));

    Root("Start Sequencer", holder, roots)->AddComponent<Brenvik::SceneStartSequencer>()->startDelay = 0.0f;
    SceneObject camera = Root("Main Camera", holder, roots);
    static_cast<GameObject*>(camera->GetCachedPtr())->SetTag(kMainCameraTag);
    camera->AddComponent<QuarnEngine::Camera>();
    camera->AddComponent<QuarnEngine::AudioListener>(); // the menu's clicks are heard here
    Root("Scene Loader", holder, roots)->AddComponent<Brenvik::SceneLoader>();
    ScriptRuntime::Ref<Brenvik::LocalizationService> texts =
        Root("Texts", holder, roots)->AddComponent<Brenvik::LocalizationService>();
    texts->keys->Add(Text(kSampleLevelName));
    texts->texts->Add(Text("The Gap"));

    // The level list first, so the catalogue's initialisation finds its descriptor.
    SceneObject catalogue = Root("Catalogue", holder, roots);
    catalogue->AddComponent<Brenvik::LevelList>();
    ScriptRuntime::Ref<SampleGame::SampleCatalogue> sample = catalogue->AddComponent<SampleGame::SampleCatalogue>();
    sample->levelId = Text(kSampleLevelName);
    sample->groupKey = Text(kSampleGroupKey);
    catalogue->AddComponent<Brenvik::HighestLevelTracker>();
    catalogue->AddComponent<Brenvik::LevelGroupView>();
    catalogue->AddComponent<Brenvik::LevelCatalog>();
    catalogue->AddComponent<Brenvik::LevelSelection>();

    // The prefabs never take part themselves.
    SceneObject prefabs = Root("Menu Prefabs", holder, roots);
    prefabs->SetActive(false);
    SceneObject header = Child("Group Header", prefabs);
    header->AddComponent<Brenvik::LevelGroupView>();
    header->AddComponent<Brenvik::ObjectPairList>();
    Child("Toggles", header)->AddComponent<QuarnEngine::UI::ToggleGroup>();
    Child(Brenvik::LevelListBuilder::kLevelContainerPath, header);
    SceneObject tab = Child("Group Tab", prefabs);
    tab->AddComponent<Brenvik::LevelGroupView>();
    SceneObject item = MakeLevelItem(prefabs);

    SceneObject list = Root("Level List", holder, roots);
    ScriptRuntime::Ref<Brenvik::LevelListBuilder> builder = list->AddComponent<Brenvik::LevelListBuilder>();
    builder->groupHeaderPrefab = header;
    builder->groupHeaderParent = Child("Headers", list)->get_transform();
    builder->groupTabPrefab = tab;
    builder->groupTabParent = Child("Tabs", list)->get_transform();
    builder->levelItemPrefab = item;

    Root("Run Driver", holder, roots)->AddComponent<SampleGame::RunDriver>();
    return roots;
}
