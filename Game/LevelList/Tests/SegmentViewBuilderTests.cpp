// The segment views of the current level's saved bridge: one copy per segment (by kind and mode), one
// marker per distinct end point compared exactly, the old views destroyed before a new level's are made,
// nothing for a level without segments, and a segment kind without a prefab stopping the rebuild there
// with one error while the initialisation batch still closes.
#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/Tests/CatalogSceneFixture.h"
#include "Game/LevelList/SegmentViews/SegmentView.h"
#include "Game/LevelList/SegmentViews/SegmentViewBuilder.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Tests/LogCounting.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace GameTests
{
namespace SegmentViewBuilderTests
{
using Brenvik::SegmentView;
using KolvaneProtocolBuffersModel::BridgeModelMessage;
using KolvaneProtocolBuffersModel::PackedSegment;
using QuarnEngine::GameObject;

// Kind and mode default to 0, so {0, 0, 2, 0} is a plain segment, a sixth number such as the 1 in
// {2, 0, 1, 2, 0, 1} sets the mode, and a fifth such as the 2 in {2, 0, 4, 0, 2} sets the kind.
struct SegmentSpec
{
    float ax, ay, bx, by;
    int32_t kind = 0, mode = 0;
};

// ShowLevel saves a design and makes its level current, the builder reacts within a frame, and
// Children sorts what it made under m_Parent into views and markers.
class SegmentViewBuilderTest : public CatalogSceneFixture
{
public:
    void SetUp() override
    {
        CatalogSceneFixture::SetUp();
        Build({LevelOf("a1", "A", 0), LevelOf("a2", "A", 0), LevelOf("a3", "A", 0)});
        // The prefabs live under an inactive object, so they do not start up themselves; the
        // copies are made under the active parent.
        m_Prefabs = Make("prefabs");
        m_Prefabs->SetActive(false);
        // Both segment prefabs carry a SegmentView and the marker does not, which is how Children
        // tells their copies apart.
        m_Plain = Prefab("plain segment", true);
        m_Variant = Prefab("variant segment", true);
        m_Marker = Prefab("marker", false);
        m_Source = Make("level source")->AddComponent<Brenvik::LevelSource>();
        Ref<GameObject> go = Make("builder");
        // The builder is activated last, once its prefabs and parent are set, so its first rebuild
        // cannot meet half-filled fields.
        go->SetActive(false);
        m_Builder = go->AddComponent<Brenvik::SegmentViewBuilder>();
        m_Builder->endpointPrefab = m_Marker;
        // With a single entry, kind 0 is the one kind that has prefabs; the last test uses kind 2
        // to fall outside.
        m_Builder->segmentPrefabs = System::Array<Brenvik::SegmentPrefabEntry>::New(1);
        Ref<Brenvik::SegmentPrefabEntry> entry = ScriptRuntime::New<Brenvik::SegmentPrefabEntry>();
        entry->prefabForVariant1 = m_Variant;
        entry->prefabOtherwise = m_Plain;
        (*m_Builder->segmentPrefabs)[0] = entry;
        m_Parent = Make("views");
        m_Builder->parent = m_Parent->get_transform();
        go->SetActive(true);
        RunFrames(3);
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }
    Ref<GameObject> Prefab(const char* name, bool view)
    {
        Ref<GameObject> prefab = Make(name, m_Prefabs);
        if (view)
            prefab->AddComponent<SegmentView>();
        return prefab;
    }
    // The level's automatic design holds these segments; the level becomes the current one.
    void ShowLevel(const char* id, const std::vector<SegmentSpec>& specs, bool withDesign = true)
    {
        Ref<Brenvik::PlayableEntry> level = ScriptRuntime::Cast<Brenvik::PlayableEntry>(Entry(id).Get());
        // Without a design the level still becomes current, so the builder is told of a level that
        // has no bridge data.
        if (withDesign)
        {
            Ref<BridgeModelMessage> bridge = ScriptRuntime::New<BridgeModelMessage>();
            for (const SegmentSpec& spec : specs)
            {
                Ref<PackedSegment> segment = ScriptRuntime::New<PackedSegment>();
                segment->SetKind(spec.kind);
                segment->SetMode(spec.mode);
                segment->SetStart(spec.ax, spec.ay);
                segment->SetEnd(spec.bx, spec.by);
                bridge->Segments->Add(segment);
            }
            // A design without segments is kept for its placed objects.
            Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> placement =
                ScriptRuntime::New<KolvaneProtocolBuffersModel::ObjectStateListMessage>();
            // One empty state is enough to keep the design, so an empty list of segments gives a
            // saved bridge with none in it, which is a different case from no design at all.
            placement->States->Add(ScriptRuntime::New<KolvaneProtocolBuffersModel::ObjectStateMessage>());
            Brenvik::PlayableEntry::SaveDesign(level, bridge, placement, Text(Brenvik::CatalogTexts::kAutomaticSlotKey));
        }
        // The design is saved before the level is announced, because the builder reads it in
        // answer to that notice.
        m_Source->set_CurrentLevel(level);
        m_Source->NotifyChanged();
        RunFrames(1);
    }
    // With views false this gives every child without a SegmentView, whether a marker or an object
    // put there by someone else.
    std::vector<Ref<GameObject>> Children(bool views)
    {
        std::vector<Ref<GameObject>> found;
        Ref<QuarnEngine::Transform> parent = m_Parent->get_transform();
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
        {
            Ref<GameObject> child = parent->GetChild(i)->get_gameObject();
            if (static_cast<bool>(child->GetComponent<SegmentView>()) == views)
                found.push_back(child);
        }
        return found;
    }

    Ref<GameObject> m_Prefabs, m_Plain, m_Variant, m_Marker, m_Parent;
    Ref<Brenvik::LevelSource> m_Source;
    Ref<Brenvik::SegmentViewBuilder> m_Builder;
};

// The three segments have six ends, but (0, 0), (2, 0) and (1, 2) each occur twice, which leaves
// three markers. Views come in the order of the segments, so views[1] belongs to the one with mode
// 1.
TEST_F(SegmentViewBuilderTest, ATriangleGivesThreeViewsAndThreeEndMarkers)
{
    ShowLevel("a1", {{0, 0, 2, 0}, {2, 0, 1, 2, 0, 1}, {1, 2, 0, 0}});
    std::vector<Ref<GameObject>> views = Children(true);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(Children(false).size(), 3u) << "shared end points get one marker";
    Ref<SegmentView> second = views[1]->GetComponent<SegmentView>();
    EXPECT_EQ(second->get_Model()->GetStart().x, 2.0f) << "each copy is bound to its segment";
    EXPECT_TRUE(views[1]->GetComponent<SegmentView>()->get_Model()->GetMode() == 1);
    EXPECT_NE(views[1]->get_name()->ToUtf8().find("variant"), std::string::npos) << "mode 1 takes the variant prefab";
    EXPECT_NE(views[0]->get_name()->ToUtf8().find("plain"), std::string::npos);
    Ref<GameObject> marker = Children(false)[0];
    EXPECT_EQ(marker->get_transform()->get_localPosition().z, Brenvik::SegmentViewBuilder::kEndpointZ);
}

// The ends are at 0 and 0.5, so comparing whole-number parts would merge them into one marker.
TEST_F(SegmentViewBuilderTest, EndPointsHalfAUnitApartAreTwo)
{
    ShowLevel("a1", {{0, 0, 0.5f, 0}});
    EXPECT_EQ(Children(true).size(), 1u);
    EXPECT_EQ(Children(false).size(), 2u);
}

TEST_F(SegmentViewBuilderTest, ALevelChangeDestroysTheOldViewsBeforeMakingTheNew)
{
    ShowLevel("a1", {{0, 0, 2, 0}, {2, 0, 4, 0}});
    // These references outlive the objects, and a reference to a destroyed object tests as false.
    std::vector<Ref<GameObject>> old = Children(true);
    ASSERT_EQ(old.size(), 2u);
    // An object the builder did not make is cleared from the parent as well: the count of 3 below
    // leaves no room for it.
    Make("someone else's", m_Parent);
    ShowLevel("a2", {{8, 8, 9, 9}});
    for (const Ref<GameObject>& gone : old)
        EXPECT_FALSE(gone) << "destroyed";
    EXPECT_EQ(m_Parent->get_transform()->get_childCount(), 3) << "one view, two markers, nothing else";
    ShowLevel("a3", {});
    EXPECT_EQ(m_Parent->get_transform()->get_childCount(), 0) << "no segments: the parent is left empty";
}

TEST_F(SegmentViewBuilderTest, WithoutADesignNothingIsRebuilt)
{
    // The first level supplies the view whose survival is tested.
    ShowLevel("a1", {{0, 0, 2, 0}});
    ShowLevel("a2", {}, false);
    EXPECT_EQ(Children(true).size(), 1u) << "no level data: the views stay";
}

// The first segment is complete with its view and two markers. The second, of kind 2, fails before
// it adds anything, and the third is not reached although its kind has a prefab.
TEST_F(SegmentViewBuilderTest, AKindWithoutAPrefabStopsTheRebuildThereAndTheBatchCloses)
{
    LogCapture log;
    ShowLevel("a1", {{0, 0, 2, 0}, {2, 0, 4, 0, 2}, {4, 0, 6, 0}});
    EXPECT_EQ(CountOf(log, LogType::Exception) + CountOf(log, LogType::Error), 1);
    EXPECT_EQ(Children(true).size(), 1u) << "stopped at the second segment";
    EXPECT_EQ(Children(false).size(), 2u);
    // The error leaves the rebuild early, so the batch has to be closed on that way out too.
    EXPECT_FALSE(Ostrevan::InitializationBatch::get_IsBatching());
}
} // namespace SegmentViewBuilderTests
} // namespace GameTests
