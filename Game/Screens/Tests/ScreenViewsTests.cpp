// The small screen views: the keyword toggle on both sides of 0.95 without a second toggle on one side;
// the keyed material's first match, an unset matching material and the default only without a match;
// the flag visibility following every change; and the console's file entries, in order, under the file
// system's root.
#include "Game/Screens/ConsoleFileRegistration.h"
#include "Game/Screens/FlagVisibility.h"
#include "Game/Screens/MaterialByKey.h"
#include "Game/Screens/MaterialKeywordToggle.h"
#include "Game/Screens/ScreenFlag.h"
#include "Game/Tests/PresetSceneFixture.h"
#include "Libraries/Diagnostics/Console/DeveloperConsole.h"
#include "Libraries/FileSystem/Manager/FileSystemManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace ScreenViewsTests
{
using Brenvik::MaterialKeywordToggle;
using ScriptMaterial = QuarnEngine::Material;

class ScreenViewsTest : public PresetSceneFixture
{
public:
    // Creates the material natively and returns its script object, so a test can assign it to a
    // renderer and read its keywords back.
    Ref<ScriptMaterial> MakeMaterial(const char* name)
    {
        ::Material* native = ::Material::CreateMaterial(name);
        Keep(native);
        return Ref<ScriptMaterial>::FromObject(GetOrCreateScriptingWrapper(native));
    }
    bool Enabled(const Ref<ScriptMaterial>& material, const char* keyword)
    {
        return material->IsKeywordEnabled(S(keyword));
    }
};

TEST_F(ScreenViewsTest, TheKeywordToggleSwitchesAtTheThresholdOnlyWhenTheSideChanges)
{
    Ref<ScriptMaterial> shared = MakeMaterial("shared");
    // The low keyword is on before the component wakes, so its starting side can be told from the
    // material alone.
    shared->EnableKeyword(S(MaterialKeywordToggle::kLowKeyword));
    Ref<QuarnEngine::GameObject> go = Make("toggled");
    go->SetActive(false);
    // The component works on the shared material, so its changes can be read from this same
    // reference.
    go->AddComponent<QuarnEngine::MeshRenderer>()->set_sharedMaterial(shared);
    Ref<MaterialKeywordToggle> toggle = go->AddComponent<MaterialKeywordToggle>();
    go->SetActive(true);
    EXPECT_TRUE(toggle->keywordOn) << "read from the material at wake";

    struct Step
    {
        float value;
        bool low;
        bool high;
    };
    // The threshold itself belongs to the high side: 0.9499 keeps the low keyword and 0.95
    // switches. 1.0 stays on the high side, and 0.2 switches back.
    const Step steps[] = {{0.9499f, true, false}, {0.95f, false, true}, {1.0f, false, true}, {0.2f, true, false}};
    for (const Step& step : steps)
    {
        toggle->value = step.value;
        RunFrame();
        EXPECT_EQ(Enabled(shared, MaterialKeywordToggle::kLowKeyword), step.low) << step.value;
        EXPECT_EQ(Enabled(shared, MaterialKeywordToggle::kHighKeyword), step.high) << step.value;
        // The value is written to the material on every step, including 1.0, where the side does
        // not change.
        EXPECT_FLOAT_EQ(shared->GetFloat(toggle->propertyId), step.value);
    }
    // The last step left the toggle on the low side, and 0.5 is still low. The high keyword set
    // here by hand survives only if the toggle leaves keywords alone until the side changes.
    shared->EnableKeyword(S(MaterialKeywordToggle::kHighKeyword));
    toggle->value = 0.5f;
    RunFrame();
    EXPECT_TRUE(Enabled(shared, MaterialKeywordToggle::kHighKeyword)) << "no second toggle on the same side";
}

TEST_F(ScreenViewsTest, TheKeyedMaterialTakesTheFirstMatchAndTheDefaultOnlyWithoutOne)
{
    Ref<QuarnEngine::GameObject> holder = Make("presets");
    holder->SetActive(false);
    Ref<Brenvik::PresetSelector> selector = holder->AddComponent<Brenvik::PresetSelector>();
    holder->SetActive(true);
    // The selector starts with no presets. The cases below supply the current one themselves.
    RunUntilInitialised(selector);
    Ref<QuarnEngine::GameObject> go = Make("keyed");
    go->SetActive(false);
    Ref<QuarnEngine::MeshRenderer> renderer = go->AddComponent<QuarnEngine::MeshRenderer>();
    Ref<Brenvik::MaterialByKey> keyed = go->AddComponent<Brenvik::MaterialByKey>();
    // The component brings its three entries with it, and they are indexed below, so the count has
    // to hold first.
    ASSERT_EQ(keyed->materials->Count(), 3);
    Ref<ScriptMaterial> first = MakeMaterial("first");
    Ref<ScriptMaterial> second = MakeMaterial("second");
    keyed->defaultMaterial = MakeMaterial("default");
    (*keyed->materials)[0]->key = S("fast");
    (*keyed->materials)[0]->material = first;
    (*keyed->materials)[1]->key = S("fast");
    (*keyed->materials)[1]->material = second;
    (*keyed->materials)[2]->key = S("empty");
    // The third entry has a key but no material, which makes a match whose result is null.
    go->SetActive(true);
    RunUntilInitialised(keyed);
    // No renderer was assigned, so the component must have taken the one on its own object.
    EXPECT_EQ(keyed->targetRenderer.Get(), renderer.Get());

    struct Case
    {
        const char* preset;
        ScriptMaterial* expected;
    };
    // "fast" matches entries 0 and 1 and takes the first. "empty" matches entry 2, so its null
    // material is used and not the default. "Fast" differs in case, matches nothing and gets the
    // default.
    const Case cases[] = {{"fast", first.Get()}, {"empty", nullptr}, {"Fast", keyed->defaultMaterial.Get()}};
    for (const Case& c : cases)
    {
        Ref<Brenvik::Preset> preset = ScriptRuntime::New<Brenvik::Preset>();
        preset->name = S(c.preset);
        // The field is written directly, without SetCurrent, so the refresh is called by hand on
        // the next line.
        selector->currentPreset = preset;
        keyed->OnRefresh();
        EXPECT_EQ(renderer->get_sharedMaterial().Get(), c.expected) << c.preset;
    }
}

TEST_F(ScreenViewsTest, TheFlagVisibilityFollowsEveryChange)
{
    Ref<QuarnEngine::GameObject> go = Make("flagged");
    Ref<QuarnEngine::GameObject> child = Make("element", go);
    go->SetActive(false);
    Ref<Brenvik::ScreenFlag> flag = go->AddComponent<Brenvik::ScreenFlag>();
    Ref<Brenvik::FlagVisibility> visibility = go->AddComponent<Brenvik::FlagVisibility>();
    go->SetActive(true);
    RunUntilInitialised(visibility);
    // The flag was not assigned either; the visibility finds it on its own object.
    ASSERT_EQ(visibility->source.Get(), flag.Get());
    // An unset flag already hides the element at the start, before any change is raised.
    EXPECT_FALSE(child->get_activeSelf());
    // The second true shows that the visibility still follows after it has gone through one full
    // cycle.
    for (bool set : {true, false, true})
    {
        flag->set_isSet(set);
        // Two frames give the change time to reach the element.
        RunFrame();
        RunFrame();
        EXPECT_EQ(child->get_activeSelf(), set);
    }
}

TEST_F(ScreenViewsTest, TheConsoleGetsTheFileEntriesInOrderUnderTheRoot)
{
    Ref<QuarnEngine::GameObject> files = Make("file system");
    files->SetActive(false);
    files->AddComponent<OstrevanFiles::FileSystemManager>()->initializeOnAwake = true;
    files->SetActive(true);
    // The backend appears some frames after the object wakes, so the test waits for it, at most 20
    // frames.
    for (int frame = 0; frame < 20 && !OstrevanFiles::FileSystemManager::get_Backend(); ++frame)
        RunFrame();
    ASSERT_TRUE(OstrevanFiles::FileSystemManager::get_Backend());
    // The console must exist before the registration wakes, since its file list is what the
    // registration fills.
    Ref<OstrevanDiagnostics::DeveloperConsole> console =
        Make("console")->AddComponent<OstrevanDiagnostics::DeveloperConsole>();
    Ref<QuarnEngine::GameObject> go = Make("files");
    go->SetActive(false);
    Ref<Brenvik::ConsoleFileRegistration> registration = go->AddComponent<Brenvik::ConsoleFileRegistration>();
    // Sorted names would put "a/b.txt" first, so this order shows that the list order is kept. The
    // last name also covers a file in a subfolder.
    for (const char* name : {"progress.sav", "settings.json", "a/b.txt"})
        registration->fileNames->Add(S(name));
    go->SetActive(true);
    RunUntilInitialised(registration);
    RunFrame();
    const std::string root = Text(OstrevanFiles::FileSystemManager::get_RootPath());
    std::vector<std::string> paths;
    for (const Ref<OstrevanDiagnostics::ConsoleFileEntry>& entry : *console->files)
    {
        paths.push_back(Text(entry->path));
        // Registration only names the files: an entry has its path but is not loaded, and its text
        // is empty.
        EXPECT_FALSE(entry->loaded);
        EXPECT_EQ(Text(entry->text), "");
    }
    // The expected path is the root followed directly by the name, with no separator added between
    // them.
    EXPECT_EQ(paths, (std::vector<std::string>{root + "progress.sav", root + "settings.json", root + "a/b.txt"}));
}
} // namespace ScreenViewsTests
} // namespace GameTests
