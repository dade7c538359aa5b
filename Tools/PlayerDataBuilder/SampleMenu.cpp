#include "Tools/PlayerDataBuilder/SampleMenu.h"

#include "Game/LevelCatalog/LevelList.h"
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/HighestLevelTracker.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelGroupView.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelList/LevelItemLabel.h"
#include "Game/LevelList/LevelItemToggle.h"
#include "Game/LevelList/LevelListBuilder.h"
#include "Game/LevelList/StartLevelButton.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/Menus/PlacedObjects/ObjectPairList.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "SampleGame/Scripts/RunDriver.h"
#include "SampleGame/Scripts/SampleCatalogue.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UI/LayoutGroup.h"
#include "ScriptAPI/UI/MeshEffects.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/ToggleGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "Tools/PlayerDataBuilder/SampleCanvas.h"
#include "Tools/PlayerDataBuilder/SampleLevel.h"

namespace SampleMenuCpp
{
using namespace SampleCanvas;
constexpr uint16_t kMainCameraTag = 5; // a built-in tag
constexpr float kListWidth = 360.0f;
constexpr float kHeaderHeight = 240.0f;
constexpr float kHeaderSpacing = 12.0f;
constexpr float kItemSpacing = 8.0f;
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

// A column that places its children top down at their own sizes and takes the height they need, so
// the headers and level items the list builder adds at run time are placed by it.
void MakeColumn(const SceneObject& object, float width, float spacing)
{
    Place(object, 0.0f, 0.0f, width, 0.0f);
    ScriptRuntime::Ref<QuarnEngine::UI::VerticalLayoutGroup> group = object->AddComponent<QuarnEngine::UI::VerticalLayoutGroup>();
    group->set_spacing(spacing);
    group->set_childControlWidth(false);
    group->set_childControlHeight(false);
    group->set_childForceExpandWidth(false);
    group->set_childForceExpandHeight(false);
    group->set_childAlignment(QuarnEngine::TextAnchor::UpperCenter);
    object->AddComponent<QuarnEngine::UI::ContentSizeFitter>()->set_verticalFit(
        QuarnEngine::UI::ContentSizeFitter::FitMode::PreferredSize);
}

// The level item: its view, and below it the toggle, the start button with a raw image and its shadow
// behind it (made first, so drawn first), and the label, side by side; the toggle and the start button
// carry labels of their own.
SceneObject MakeLevelItem(const SceneObject& prefabs)
{
    SceneObject item = Child("Level Item", prefabs);
    Place(item, 0.0f, 0.0f, 360.0f, 60.0f);
    item->AddComponent<Brenvik::EntryView>();
    SceneObject toggle = Child("Toggle", item);
    Place(toggle, -150.0f, 0.0f, 40.0f, 40.0f);
    ScriptRuntime::Ref<QuarnEngine::UI::Toggle> control = toggle->AddComponent<QuarnEngine::UI::Toggle>();
    control->set_targetGraphic(AddTapTarget(toggle, kToggleColor));
    toggle->AddComponent<Brenvik::LevelItemToggle>();
    // The check mark below the toggle: shown while the toggle is on, so the selected item shows.
    SceneObject check = Child("Checkmark", toggle);
    Place(check, 0.0f, kCheckmarkY, kCheckmarkWidth, kCheckmarkHeight);
    control->graphic = AddTapTarget(check, kCheckmarkColor);
    check->GetComponent<QuarnEngine::UI::Graphic>()->set_raycastTarget(false);
    SceneObject toggleLabel = Child("Label", toggle);
    Place(toggleLabel, 0.0f, 0.0f, 40.0f, 40.0f);
    AddLabel(toggleLabel, "Pick");
    // No texture: the white texture shows the image's colour.
    SceneObject backdrop = Child("Start Backdrop", item);
    Place(backdrop, -40.0f, 0.0f, 120.0f, 48.0f);
    backdrop->AddComponent<QuarnEngine::CanvasRenderer>();
    backdrop->AddComponent<QuarnEngine::UI::RawImage>()->set_color(QuarnEngine::Color{
        kStartBackdropColor[0], kStartBackdropColor[1], kStartBackdropColor[2], kStartBackdropColor[3]});
    backdrop->AddComponent<QuarnEngine::UI::Shadow>()->set_effectDistance(
        QuarnEngine::Vector2{kStartBackdropShadowX, kStartBackdropShadowY});
    SceneObject start = Child("Start", item);
    Place(start, -40.0f, 0.0f, 100.0f, 40.0f);
    start->AddComponent<QuarnEngine::UI::Button>()->set_targetGraphic(AddTapTarget(start, kStartColor));
    start->AddComponent<Brenvik::StartLevelButton>();
    SceneObject startLabel = Child("Label", start);
    Place(startLabel, 0.0f, 0.0f, 100.0f, 40.0f);
    AddLabel(startLabel, "Start");
    SceneObject label = Child("Label", item);
    Place(label, 100.0f, 0.0f, 140.0f, 40.0f);
    AddLabel(label, "");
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
    Place(prefabs, 0.0f, 0.0f, 400.0f, 300.0f);
    SceneObject header = Child("Group Header", prefabs);
    Place(header, 0.0f, 0.0f, kListWidth, kHeaderHeight);
    header->AddComponent<Brenvik::LevelGroupView>();
    header->AddComponent<Brenvik::ObjectPairList>();
    Child("Toggles", header)->AddComponent<QuarnEngine::UI::ToggleGroup>();
    MakeColumn(Child(Brenvik::LevelListBuilder::kLevelContainerPath, header), kListWidth, kItemSpacing);
    SceneObject tab = Child("Group Tab", prefabs);
    tab->AddComponent<Brenvik::LevelGroupView>();
    SceneObject item = MakeLevelItem(prefabs);

    // The level list is the menu's screen-space overlay canvas, so that the level items it builds from
    // the prefab lie under it (and the build script's click paths still start at "Level List").
    // The event system turns the run driver's taps into clicks on the list's controls.
    SceneObject list = Root("Level List", holder, roots);
    MakeOverlayCanvas(list, true);
    ScriptRuntime::Ref<Brenvik::LevelListBuilder> builder = list->AddComponent<Brenvik::LevelListBuilder>();
    builder->groupHeaderPrefab = header;
    SceneObject headers = Child("Headers", list);
    MakeColumn(headers, kListWidth, kHeaderSpacing);
    builder->groupHeaderParent = headers->get_transform();
    builder->groupTabPrefab = tab;
    builder->groupTabParent = Child("Tabs", list)->get_transform();
    builder->levelItemPrefab = item;

    AddEventSystem(Root("Event System", holder, roots));

    Root("Run Driver", holder, roots)->AddComponent<SampleGame::RunDriver>();
    return roots;
}
