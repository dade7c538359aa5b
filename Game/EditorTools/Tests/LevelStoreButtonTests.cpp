// The level store buttons: without a level record a click does nothing; a store writes one node per
// object under the content root with its prefab's name, its name and its placement; the play-test
// button stores and runs once at a time.
#include "Game/EditorTools/LevelStore/PlayTestButton.h"
#include "Game/EditorTools/LevelStore/StoreLevelButton.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/LevelLoading/CloneOrigin.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"

namespace GameTests
{
using QuarnEngine::Vector3;

namespace
{
// An editor scene with one level record. The record is not given to any button here, so a test can
// first click without it and then assign it, and see both outcomes on the same button.
class LevelStoreButtonTest : public EditorToolScene
{
public:
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeScene();
        m_Record = MakeLevel(1, false, false);
    }
    Ref<Brenvik::PlayableEntry> m_Record;
};
} // namespace

TEST_F(LevelStoreButtonTest, AStoreWritesEachObjectUnderTheContentRootWithItsOriginAndPlacement)
{
    Ref<Brenvik::LevelEditorObject> rock = Place(kRock, Vector3{3.0f, -2.0f, 0.0f});
    // Renamed so that the object's name and its prefab's name differ. The checks on Name and Path
    // below could not tell the two apart if both were "rock".
    rock->set_name(System::String::FromUtf8("Big rock"));
    Ref<Brenvik::StoreLevelButton> button = Make("store")->AddComponent<Brenvik::StoreLevelButton>();
    button->OnClick();
    EXPECT_EQ(m_Record->get_Layout()->Nodes->Count(), 0) << "no level record: nothing";
    button->levelRecord = m_Record;
    button->OnClick();
    // Fetched after the second click, so this is the list as the store left it. A count of 1 also
    // shows that the first click added nothing.
    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::SceneNodeMessage>> nodes = m_Record->get_Layout()->Nodes;
    ASSERT_EQ(nodes->Count(), 1) << "a kind without a container puts its objects under the root";
    Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> node = (*nodes)[0];
    EXPECT_EQ(node->Name->ToUtf8(), "Big rock");
    ASSERT_TRUE(node->Path);
    EXPECT_EQ(node->Path->ToUtf8(), "rock") << "the prefab it came from";
    EXPECT_EQ(node->Position->X, 3.0f);
    EXPECT_EQ(node->Position->Y, -2.0f);
    EXPECT_EQ(node->Scale->X, 1.0f);
}

TEST_F(LevelStoreButtonTest, ThePlayTestStoresAndRunsOnceAtATime)
{
    Place(kRock, Vector3{1.0f, 1.0f, 0.0f});
    Ref<Brenvik::PlayTestButton> button = Make("play")->AddComponent<Brenvik::PlayTestButton>();
    button->OnClick();
    // The routine handle doubles as the sign that a play-test is running, so an empty one means
    // the click started nothing.
    EXPECT_FALSE(button->playTestRoutine) << "no level record: nothing";
    button->levelRecord = m_Record;
    button->OnClick();
    ASSERT_TRUE(button->playTestRoutine);
    // Kept to compare by identity: a click that started over would leave a different handle in the
    // button.
    Ref<Ostrevan::RoutineHandle> first = button->playTestRoutine;
    // No frame has run since the click, so the node can only have been written inside OnClick
    // itself, ahead of the routine's first wait.
    EXPECT_EQ(m_Record->get_Layout()->Nodes->Count(), 1) << "stored before the frame's wait";
    button->OnClick();
    EXPECT_EQ(button->playTestRoutine.Get(), first.Get()) << "a second click while it runs does nothing";
}
} // namespace GameTests
