// The editor object factory's prefab loading: which keys a level asks its prefab source for, that the
// initialisation ends only once every answer came back (a frame or more later), and that two kinds
// sharing a prefab key fail it; a prefab without a level editor object leaves no copy behind.
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectVariant.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/Tests/LevelEditorTestScripts.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/StandardScripts/Routines/IAwaitable.h"
#include "ScriptAPI/Core/Transform.h"

#include <string>
#include <vector>

namespace GameTests
{
namespace
{
constexpr Brenvik::EditorObjectKindId kPortal = Brenvik::EditorObjectKindId::Portal;
constexpr Brenvik::EditorObjectKindId kRockKind = Brenvik::EditorObjectKinds::FromNumber(7);

class EditorObjectFactoryTest : public SimulationSceneFixture
{
public:
    void TearDown() override
    {
        // The content root is not made through Make, so it is removed here. Looking it up by name
        // first means GetContentRoot is called only when there is a root to destroy.
        if (QuarnEngine::GameObject::Find(System::String::FromUtf8(Brenvik::EditorObjectFactory::kContentRootName)))
            QuarnEngine::Object::DestroyImmediate(Brenvik::EditorObjectFactory::GetContentRoot()->get_gameObject());
        SimulationSceneFixture::TearDown();
    }
    // The editor with a portal kind and a rock kind of the given keys, and the source's prefabs.
    void MakeScene(int32_t levelType, const char* rockKey = "rock", bool hold = false)
    {
        // Object ids are counted for the whole class, so they would otherwise run on from the
        // previous scene, including an earlier one in the same test.
        Brenvik::LevelEditorObject::ResetObjectIds();
        m_Tools = Make("Editor Tools");
        // Inactive while it is filled: the factory must not start loading before the kinds, the
        // level type and the prefab source are in place. Activating the object at the end starts
        // them together.
        m_Tools->SetActive(false);
        m_Editor = m_Tools->AddComponent<Brenvik::LevelEditor>();
        AddKind(kPortal, "portal");
        AddKind(kRockKind, rockKey);
        m_Tools->AddComponent<FixedLevelProvider>()->levelType = levelType;
        m_Source = m_Tools->AddComponent<LaterPrefabSource>();
        m_Source->hold = hold;
        Ref<QuarnEngine::GameObject> prefabs = Make("Prefabs");
        prefabs->SetActive(false);
        // The source holds both prefabs whatever rockKey says. With rockKey "portal", the rock
        // kind therefore asks for the portal's prefab, and the one under "rock" is never
        // requested.
        for (const auto& [key, kind] : {std::pair{"portal", kPortal}, std::pair{"rock", kRockKind}})
        {
            Ref<QuarnEngine::GameObject> prefab = Make(key, prefabs);
            prefab->AddComponent<Brenvik::LevelEditorObject>()->kind = kind;
            m_Source->prefabs->Add(System::String::FromUtf8(key), prefab);
        }
        m_Factory = m_Tools->AddComponent<Brenvik::EditorObjectFactory>();
        m_Tools->SetActive(true);
    }
    void AddKind(Brenvik::EditorObjectKindId id, const char* key)
    {
        Ref<Brenvik::EditorObjectKind> kind = ScriptRuntime::New<Brenvik::EditorObjectKind>();
        kind->id = id;
        Ref<Brenvik::EditorObjectVariant> variant = ScriptRuntime::New<Brenvik::EditorObjectVariant>();
        variant->prefabKey = System::String::FromUtf8(key);
        kind->variants->Add(variant);
        m_Editor->objectKinds->Add(kind);
    }
    void Frames(int32_t count)
    {
        for (int32_t frame = 0; frame < count; ++frame)
            RunFrame();
    }
    // The keys in the order they were asked for, with repeats kept, as plain strings that compare
    // and print readably.
    std::vector<std::string> Asked()
    {
        std::vector<std::string> keys;
        for (int32_t i = 0; i < m_Source->asked->Count(); ++i)
            keys.push_back((*m_Source->asked)[i]->ToUtf8());
        return keys;
    }

    Ref<QuarnEngine::GameObject> m_Tools;
    Ref<Brenvik::LevelEditor> m_Editor;
    Ref<LaterPrefabSource> m_Source;
    Ref<Brenvik::EditorObjectFactory> m_Factory;
};
} // namespace

TEST_F(EditorObjectFactoryTest, AnEditorLevelLoadsEveryKindsPrefabsAndEndsOnlyOnceEveryAnswerCame)
{
    // The source holds its answers back, so the six frames below pass with both requests open. A
    // factory that finished after a fixed number of frames would be caught here.
    MakeScene(Brenvik::LevelTypes::kEditorMade, "rock", true);
    Frames(6);
    EXPECT_EQ(Asked(), (std::vector<std::string>{"portal", "rock"}));
    EXPECT_EQ(m_Source->waiting, 2);
    EXPECT_NE(m_Factory->get_status(), Ostrevan::kStatusCompleted) << "while answers are still to come";
    m_Source->hold = false;
    Frames(3);
    EXPECT_EQ(m_Source->waiting, 0);
    ASSERT_EQ(m_Factory->get_status(), Ostrevan::kStatusCompleted);
    EXPECT_EQ(m_Factory->prefabs->Count(), 2);
    Ref<Brenvik::LevelEditorObject> rock = m_Factory->Create(System::String::FromUtf8("rock"));
    ASSERT_TRUE(rock);
    // The copy carries the kind set on its prefab, which shows that the answer was filed under the
    // right key.
    EXPECT_EQ(rock->kind, kRockKind);
}

TEST_F(EditorObjectFactoryTest, AnyOtherLevelLoadsOnlyThePortalPrefabs)
{
    // Both values stand for a level not made in the editor. The rock kind is in the catalogue each
    // time, so its missing request comes from the level type.
    for (const int32_t levelType : {0, Brenvik::LevelTypes::kNone})
    {
        SCOPED_TRACE(levelType);
        MakeScene(levelType);
        Frames(6);
        EXPECT_EQ(Asked(), (std::vector<std::string>{"portal"}));
        ASSERT_EQ(m_Factory->get_status(), Ostrevan::kStatusCompleted);
        EXPECT_TRUE(m_Factory->Create(System::String::FromUtf8("portal")));
        // A key that was not loaded throws. This differs from a loaded prefab without an editor
        // object, for which Create returns null.
        EXPECT_THROW(m_Factory->Create(System::String::FromUtf8("rock")), ScriptRuntime::ManagedException);
        // Removes the first editor, source and factory before the next pass builds its own, so
        // that two sets never run side by side.
        QuarnEngine::Object::DestroyImmediate(m_Tools);
    }
}

TEST_F(EditorObjectFactoryTest, TwoKindsSharingAPrefabKeyFailTheInitialisation)
{
    MakeScene(Brenvik::LevelTypes::kEditorMade, "portal");
    Frames(6);
    // The shared key is asked for twice, once per kind: repeats are not filtered out beforehand,
    // and the clash is what fails the initialisation.
    EXPECT_EQ(Asked(), (std::vector<std::string>{"portal", "portal"}));
    EXPECT_EQ(m_Factory->get_status(), Ostrevan::kStatusFailed);
    EXPECT_EQ(CountLogged("share the prefab key \"portal\""), 1);
    EXPECT_EQ(m_Factory->prefabs->Count(), 1) << "the first answer kept";
}

TEST_F(EditorObjectFactoryTest, APrefabWithoutALevelEditorObjectGivesNoneAndLeavesNoCopy)
{
    MakeScene(Brenvik::LevelTypes::kEditorMade);
    Frames(6);
    ASSERT_EQ(m_Factory->get_status(), Ostrevan::kStatusCompleted);
    Ref<QuarnEngine::GameObject> prefabs = Make("More Prefabs");
    prefabs->SetActive(false);
    Ref<QuarnEngine::GameObject> plain = Make("plain", prefabs);
    // Put straight into the finished factory's table, so that only Create is tested and loading
    // plays no part.
    m_Factory->prefabs->Add(System::String::FromUtf8("plain"), plain);
    Ref<QuarnEngine::Transform> root = Brenvik::EditorObjectFactory::GetContentRoot();
    const int32_t before = root->get_childCount();
    EXPECT_FALSE(m_Factory->Create(System::String::FromUtf8("plain")));
    // Gives a destruction that waits for the end of the frame time to happen before the children
    // are counted.
    RunFrame();
    EXPECT_EQ(root->get_childCount(), before);
    // The prefab itself is also called "plain" but sits under an inactive parent, where this
    // search must not find it. A hit would therefore be a leftover copy.
    EXPECT_FALSE(QuarnEngine::GameObject::Find(System::String::FromUtf8("plain"))) << "no copy left active in the scene";
    EXPECT_TRUE(m_Factory->Create(System::String::FromUtf8("rock"))) << "the factory still makes objects";
}
} // namespace GameTests
