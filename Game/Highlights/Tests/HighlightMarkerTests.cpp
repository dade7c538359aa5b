// The editor's marker lists: a marker per highlight element or per editor object, made only in the
// level-editor mode, bound to its element and object, destroyed with its entry; in a type-1 level only
// portals get object markers, and removing an object's marker closes an open context menu.
#include "Game/EditorHandles/Tests/ConnectionScene.h"
#include "Game/Highlights/EditorObjectHolder.h"
#include "Game/Highlights/EditorObjectMarkerEntry.h"
#include "Game/Highlights/EditorObjectMarkerList.h"
#include "Game/Highlights/HighlightElementHolder.h"
#include "Game/Highlights/HighlightMarkerList.h"
#include "ScriptAPI/Core/RectTransform.h"

#include <vector>

namespace GameTests
{
using Brenvik::EditorObjectMarkerList;
using Brenvik::HighlightMarkerList;
using Brenvik::IHighlightElement;

namespace
{
class HighlightMarkerTest : public ConnectionScene
{
public:
    void SetUp() override
    {
        ConnectionScene::SetUp();
        MakeConnectionScene();
        // The prefab carries both holders, so one prefab serves both lists: the tests read the
        // bound element from one holder and the bound object from the other.
        m_MarkerPrefab = Make("marker", m_Prefabs);
        m_MarkerPrefab->AddComponent<QuarnEngine::RectTransform>();
        m_MarkerPrefab->AddComponent<Brenvik::HighlightElementHolder>();
        m_MarkerPrefab->AddComponent<Brenvik::EditorObjectHolder>();
        // Only portals are given a marker prefab for the highlight list; switches have none, which
        // the first test relies on.
        m_Editor->portalMarkerPrefab = m_MarkerPrefab;
    }
    // Builds a marker list on an object that is inactive while the component is added and
    // configured, so the list wakes with its prefab already set.
    template <class List> Ref<List> MakeList()
    {
        Ref<QuarnEngine::GameObject> canvas = Make("markers");
        canvas->SetActive(false);
        Ref<List> list = canvas->AddComponent<List>();
        // The object list carries its prefab in a field of its own; the assignment is compiled
        // only for that type.
        if constexpr (std::is_same_v<List, EditorObjectMarkerList>)
            list->markerPrefab = m_MarkerPrefab;
        canvas->SetActive(true);
        // Settling before the return lets callers count entries at once, including those for
        // elements made before the list.
        Settle();
        return list;
    }
    void UseLevel(int32_t kind, bool own)
    {
        m_LevelSource->set_CurrentLevel(MakeLevel(kind, false, own));
    }
    // An entry without a marker gives null, so a test can assert on the result before reading the
    // holders.
    static Ref<QuarnEngine::GameObject> MarkerOf(const Ref<QuarnEngine::RectTransform>& root)
    {
        return root ? root->get_gameObject() : nullptr;
    }

    Ref<QuarnEngine::GameObject> m_MarkerPrefab;
};
} // namespace

// The first two elements exist before the list and the third comes after it, so both the initial
// pass and the event are covered. The entries stand in that order: portal, switch, later portal.
TEST_F(HighlightMarkerTest, EveryElementGetsAnEntryAndThoseWithAPrefabABoundMarker)
{
    Ref<Brenvik::PairHighlight> portal = MakePortal(0, 1.0f);
    Ref<Brenvik::SwitchHighlight> noPrefab = MakeSwitch();
    Ref<HighlightMarkerList> list = MakeList<HighlightMarkerList>();
    Ref<Brenvik::PairHighlight> later = MakePortal(0, 2.0f);
    ASSERT_EQ(list->entries->Count(), 3);
    // Three entries but two child objects: the switch's entry at index 1 exists without a marker.
    EXPECT_EQ(list->get_transform()->get_childCount(), 2);
    EXPECT_FALSE((*list->entries)[1]->markerRoot) << "no marker prefab for switches";
    for (int32_t i : {0, 2})
    {
        SCOPED_TRACE(i);
        Ref<QuarnEngine::GameObject> marker = MarkerOf((*list->entries)[i]->markerRoot);
        ASSERT_TRUE(marker);
        Ref<IHighlightElement> element = (*list->entries)[i]->element;
        EXPECT_EQ(marker->GetComponent<Brenvik::HighlightElementHolder>()->get_Value().GetObject(), element.GetObject());
        EXPECT_EQ(marker->GetComponent<Brenvik::EditorObjectHolder>()->get_Value().Get(), element->get_Owner().Get());
    }
    EXPECT_EQ((*list->entries)[2]->element.GetObject(), later.Get()) << "a later element arrives through the event";

    // Removing the switch drops the entries from 3 to 2 and leaves both markers; removing the
    // first portal then drops both numbers to 1, and the later portal moves to index 0.
    QuarnEngine::Object::DestroyImmediate(noPrefab->get_gameObject());
    EXPECT_EQ(list->entries->Count(), 2);
    EXPECT_EQ(list->get_transform()->get_childCount(), 2) << "nothing to destroy";
    QuarnEngine::Object::DestroyImmediate(portal->get_gameObject());
    ASSERT_EQ(list->entries->Count(), 1);
    EXPECT_EQ(list->get_transform()->get_childCount(), 1);
    EXPECT_EQ((*list->entries)[0]->element.GetObject(), later.Get());
}

// One portal is made before the lists and one after, so neither the initial pass nor the event may
// create an entry. The registry still counts 2, which shows that the lists do the filtering.
TEST_F(HighlightMarkerTest, OutsideTheLevelEditorModeNoMarkersAreMadeThoughElementsRegister)
{
    UseLevel(0, false);
    MakePortal(0, 1.0f);
    Ref<HighlightMarkerList> highlightMarkers = MakeList<HighlightMarkerList>();
    Ref<EditorObjectMarkerList> objectMarkers = MakeList<EditorObjectMarkerList>();
    MakePortal(0, 2.0f);
    EXPECT_EQ(m_Highlights->get_Elements()->Count(), 2);
    EXPECT_EQ(highlightMarkers->entries->Count(), 0);
    EXPECT_EQ(objectMarkers->entries->Count(), 0);
    EXPECT_EQ(highlightMarkers->get_transform()->get_childCount() + objectMarkers->get_transform()->get_childCount(), 0);
}

TEST_F(HighlightMarkerTest, ObjectMarkersInATypeOneLevelAreMadeOnlyForPortals)
{
    struct Case
    {
        int32_t levelType;
        int32_t markers; // of a rock and a portal
    };
    // The same rock and portal give two markers in a level of type 0 and one in an editor-made
    // level.
    for (const Case c : {Case{0, 2}, Case{Brenvik::LevelTypes::kEditorMade, 1}})
    {
        SCOPED_TRACE(c.levelType);
        UseLevel(c.levelType, true);
        Ref<EditorObjectMarkerList> list = MakeList<EditorObjectMarkerList>();
        // The rock is placed before the portal, so the portal's entry is the last in both cases:
        // index 1 with two markers, index 0 with one.
        Ref<Brenvik::LevelEditorObject> rock = Place(kRock, QuarnEngine::Vector3{});
        Ref<Brenvik::LevelEditorObject> portal = Place(Brenvik::EditorObjectKindId::Portal, QuarnEngine::Vector3{}, 3);
        EXPECT_EQ(list->entries->Count(), c.markers);
        EXPECT_EQ(list->get_transform()->get_childCount(), c.markers);
        Ref<Brenvik::EditorObjectMarkerEntry> last = (*list->entries)[list->entries->Count() - 1];
        EXPECT_EQ(last->editorObject.Get(), portal.Get());
        EXPECT_EQ(MarkerOf(last->markerRoot)->GetComponent<Brenvik::EditorObjectHolder>()->get_Value().Get(), portal.Get());
        // The objects and the list are removed before the next round, whose list would otherwise
        // start with entries for the old objects.
        QuarnEngine::Object::DestroyImmediate(rock->get_gameObject());
        QuarnEngine::Object::DestroyImmediate(portal->get_gameObject());
        QuarnEngine::Object::DestroyImmediate(list->get_gameObject());
        Settle();
    }
}

// Three objects are placed and two removed, one in each mode; the third stays to show that only
// the matching entries and markers go.
TEST_F(HighlightMarkerTest, RemovingAnObjectMarkerClosesAnOpenContextMenuOnly)
{
    Ref<EditorObjectMarkerList> list = MakeList<EditorObjectMarkerList>();
    Ref<Brenvik::LevelEditorObject> a = Place(kRock, QuarnEngine::Vector3{});
    Ref<Brenvik::LevelEditorObject> b = Place(kRock, QuarnEngine::Vector3{});
    Ref<Brenvik::LevelEditorObject> c = Place(kRock, QuarnEngine::Vector3{});
    ASSERT_EQ(list->entries->Count(), 3);
    // Moving stands for a mode other than the context menu: removing a marker must not end it.
    m_Interaction->SetMode(Brenvik::EditorMode::Moving);
    QuarnEngine::Object::DestroyImmediate(a->get_gameObject());
    EXPECT_EQ(m_Interaction->get_Mode(), Brenvik::EditorMode::Moving);
    // This replaces Moving, so the second removal meets an open menu and returns the mode to Idle.
    m_Interaction->OpenContextMenu(QuarnEngine::Vector2{});
    QuarnEngine::Object::DestroyImmediate(b->get_gameObject());
    EXPECT_EQ(m_Interaction->get_Mode(), Brenvik::EditorMode::Idle);
    EXPECT_EQ(list->entries->Count(), 1);
    EXPECT_EQ(list->get_transform()->get_childCount(), 1);
    EXPECT_EQ((*list->entries)[0]->editorObject.Get(), c.Get());
}
} // namespace GameTests
