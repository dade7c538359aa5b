// Level scenery materials: the fader's progress on the frame clock and its pause under the alternative
// material, the theme material and the material switcher choosing the level's record by key (slashes
// turned into underscores; the record's values tell which was taken), clearing without one, and dropping records whose texture was destroyed.
#include "Game/Decoration/LevelThemeMaterial.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/PathEditing/LevelMaterialSwitcher.h"
#include "Game/PathEditing/MaterialFader.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MeshRenderer.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace LevelMaterialTests
{
using QuarnEngine::Color;
using ScriptMaterial = QuarnEngine::Material;

// Adds builders for materials, textures and records to the scene fixture. The native objects are
// created directly and handed to the tests through their script wrappers.
class LevelMaterialTest : public SimulationSceneFixture
{
public:
    Ref<ScriptMaterial> MakeMaterial(const char* name)
    {
        ::Material* native = ::Material::CreateMaterial(name);
        Keep(native);
        return Ref<ScriptMaterial>::FromObject(GetOrCreateScriptingWrapper(native));
    }
    Ref<QuarnEngine::Texture> MakeTexture(const char* name)
    {
        ::Texture2D* native = ::Object::Produce<::Texture2D>();
        native->Reset();
        native->SetName(name);
        Keep(native);
        return Ref<QuarnEngine::Texture>::FromObject(GetOrCreateScriptingWrapper(native));
    }
    // Only ax differs between records, so it identifies the one applied. The other three values
    // are fixed and distinct, which makes a swapped component show up.
    Ref<Brenvik::LevelTextureRecord> Record(Ref<QuarnEngine::Texture> texture, float ax)
    {
        Ref<Brenvik::LevelTextureRecord> record = ScriptRuntime::New<Brenvik::LevelTextureRecord>();
        record->texture = texture;
        record->valuesA = {ax, -5.0f};
        record->valuesB = {-1.0f, 2.0f};
        return record;
    }
    // Replaces the current level but refreshes nothing; the tests call OnRefresh themselves
    // afterwards.
    void SelectLevel(const char* id)
    {
        m_LevelSource->currentLevel = MakeLevel(0);
        m_LevelSource->currentLevel->id = Text(id);
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
    static Color ColourOf(Ref<ScriptMaterial> material, const char* name) { return material->GetColor(Text(name)); }
};

// A duration of 2 seconds means a rate of 0.5 per second: 0.5 after one second, 1 after two, held
// through the third, then 1 - 0.25 = 0.75 after half a second back.
TEST_F(LevelMaterialTest, FaderReachesHalfAfterOneSecondOfTwoAndRunsBackAtTheSameRate)
{
    Ref<QuarnEngine::GameObject> go = Make("faded");
    Ref<QuarnEngine::MeshRenderer> renderer = go->AddComponent<QuarnEngine::MeshRenderer>();
    renderer->set_sharedMaterial(MakeMaterial("scenery"));
    Ref<Brenvik::MaterialFader> fader = go->AddComponent<Brenvik::MaterialFader>();
    fader->fadeDuration = 2.0f;
    fader->targetRenderer = renderer;
    fader->material = renderer->get_material();
    fader->alternativeMaterial = MakeMaterial("alternative");
    const auto faded = [&] { return fader->material->GetFloat(Text(Brenvik::MaterialFader::kFadeProperty)); };
    const auto advance = [&](float seconds) {
        // Adding a half rounds to the nearest frame count; a quotient of 49.9999 would otherwise
        // be cut to 49 and lose a frame.
        for (int i = 0; i < static_cast<int>(seconds / kFixedStep + 0.5f); ++i)
            RunFrame();
    };
    fader->fadingIn = true;
    advance(1.0f);
    EXPECT_NEAR(faded(), 0.5f, 1e-4f);
    advance(1.0f);
    EXPECT_NEAR(faded(), 1.0f, 1e-4f);
    advance(1.0f);
    EXPECT_FLOAT_EQ(faded(), 1.0f) << "held at the end";
    fader->fadingIn = false;
    advance(0.5f);
    EXPECT_NEAR(faded(), 0.75f, 1e-4f);

    renderer->set_sharedMaterial(fader->alternativeMaterial); // what the editor's mode 2 gives
    // Another half second takes the progress from 0.75 to 0.5, while the fader's own material must
    // keep the 0.75 written last. Checking both separates a paused write from a paused clock.
    advance(0.5f);
    EXPECT_NEAR(faded(), 0.75f, 1e-4f) << "the alternative material shows: nothing is written";
    EXPECT_NEAR(fader->Progress(), 0.5f, 1e-4f) << "but the time moves";
}

// Takes both components through a matching key, a key with no record and, for the switcher, a
// different editor mode. The records are told apart by their first value: 7, 8 or 9.
TEST_F(LevelMaterialTest, ThemeAndSwitcherApplyTheRecordOfTheLevelsKeyAndClearWithoutOne)
{
    MakeLevelState(0);
    Ref<QuarnEngine::GameObject> go = Make("scenery");
    Ref<QuarnEngine::MeshRenderer> renderer = go->AddComponent<QuarnEngine::MeshRenderer>();
    Ref<ScriptMaterial> shared = MakeMaterial("shared");
    renderer->set_sharedMaterial(shared);
    Ref<Brenvik::LevelThemeMaterial> theme = go->AddComponent<Brenvik::LevelThemeMaterial>();
    theme->levelSource = m_LevelSource;

    Ref<QuarnEngine::GameObject> root = Make("switched");
    // The renderer sits on a child of the switcher's object, so the later material checks also
    // prove that children are reached.
    Ref<QuarnEngine::MeshRenderer> below = Make("part", root)->AddComponent<QuarnEngine::MeshRenderer>();
    Ref<Brenvik::LevelMaterialSwitcher> switcher = root->AddComponent<Brenvik::LevelMaterialSwitcher>();
    Ref<QuarnEngine::GameObject> editorObject = Make("editor");
    editorObject->SetActive(false);
    // The test uses this editor only as the holder of the mode that the switcher reads.
    switcher->modeSource = editorObject->AddComponent<Brenvik::LevelEditor>();
    switcher->levelProvider = m_LevelSource;
    switcher->specialMaterial = MakeMaterial("special");
    switcher->defaultMaterial = MakeMaterial("default");
    RunFrame();

    Ref<QuarnEngine::Texture> ab = MakeTexture("a_b");
    Ref<QuarnEngine::Texture> pack = MakeTexture("pack_level3");
    // Both lists get equivalent records in the same order, with the matching ones second and
    // third, so always taking the first would give 7 and fail.
    for (auto records : {theme->themes, switcher->textures})
    {
        records->Add(Record(MakeTexture("other"), 7.0f));
        records->Add(Record(ab, 8.0f));
        records->Add(Record(pack, 9.0f));
    }
    switcher->modeSource->mode = Brenvik::EditorToolMode::Paths;

    SelectLevel("a/b");
    theme->OnRefresh();
    // The id a/b becomes the key a_b and selects the record with 8. Its first pair fills the first
    // two channels with zeros after it, and its second pair is followed by ones.
    EXPECT_EQ(ColourOf(shared, Brenvik::LevelThemeMaterial::kColourA), (Color{8.0f, -5.0f, 0.0f, 0.0f}));
    EXPECT_EQ(ColourOf(shared, Brenvik::LevelThemeMaterial::kColourB), (Color{-1.0f, 2.0f, 1.0f, 1.0f}));

    SelectLevel("pack/level3");
    switcher->OnRefresh();
    Ref<ScriptMaterial> special = switcher->specialMaterial;
    EXPECT_EQ(below->get_sharedMaterial().Get(), special.Get());
    // The switcher also writes each value to a float property of its own, so the four are checked
    // one by one against the record with 9.
    const struct
    {
        const char* property;
        float value;
    } floats[] = {{Brenvik::LevelMaterialSwitcher::kValueAX, 9.0f},
                  {Brenvik::LevelMaterialSwitcher::kValueAY, -5.0f},
                  {Brenvik::LevelMaterialSwitcher::kValueBX, -1.0f},
                  {Brenvik::LevelMaterialSwitcher::kValueBY, 2.0f}};
    for (const auto& f : floats)
        EXPECT_FLOAT_EQ(special->GetFloat(Text(f.property)), f.value) << f.property;

    // A destroyed texture's record goes before the lookup; an unknown level clears.
    QuarnEngine::Object::DestroyImmediate(ab);
    SelectLevel("unknown");
    theme->OnRefresh();
    switcher->OnRefresh();
    // Theme and switcher are held to the same cleared state: no texture, the first colour all
    // zeros and the second all ones.
    for (const auto& [material, texture, a, b] :
         {std::tuple{shared, Brenvik::LevelThemeMaterial::kTextureProperty, Brenvik::LevelThemeMaterial::kColourA,
                     Brenvik::LevelThemeMaterial::kColourB},
          std::tuple{special, Brenvik::LevelMaterialSwitcher::kTextureProperty, Brenvik::LevelMaterialSwitcher::kColourA,
                     Brenvik::LevelMaterialSwitcher::kColourB}})
    {
        EXPECT_TRUE(material->GetTexture(Text(texture)).IsNull());
        EXPECT_EQ(ColourOf(material, a), (Color{0.0f, 0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(ColourOf(material, b), (Color{1.0f, 1.0f, 1.0f, 1.0f}));
    }
    Ref<System::String> key = Text("pack_level3");
    // The key is passed with its underscore already in place. Of the three records added, the one
    // with the destroyed texture is gone, which leaves two.
    switcher->FindTexture(key);
    EXPECT_EQ(switcher->textures->Count(), 2) << "the record of the destroyed texture is dropped";

    switcher->modeSource->mode = Brenvik::EditorToolMode::Objects;
    // The value 42 occurs in no record and is not a cleared value, so a write to the special
    // material in Objects mode would be noticed.
    special->SetFloat(Text(Brenvik::LevelMaterialSwitcher::kValueAX), 42.0f);
    switcher->OnRefresh();
    EXPECT_EQ(below->get_sharedMaterial().Get(), switcher->defaultMaterial.Get());
    EXPECT_FLOAT_EQ(special->GetFloat(Text(Brenvik::LevelMaterialSwitcher::kValueAX)), 42.0f)
        << "another mode leaves the special material alone";
}
} // namespace LevelMaterialTests
} // namespace GameTests
