// The validator's check of a buried switch-linked object (kind 98) with the level's own switch-driven
// object: its point in terrain, its switch channel and the link check, as issue bits and markers.
#include "Game/Camera/LinkChecks/LinkCheckService.h"
#include "Game/Camera/LinkChecks/LinkRoute.h"
#include "Game/Switches/SwitchableObject.h"
#include "Game/Validation/Tests/LevelValidatorFixture.h"

namespace GameTests
{
// Each row changes the one condition that it names, so an expected bit can be put down to it: 64
// for channel -1, 4 for the link check or the paths mode, 16 for a point outside terrain.
TEST_F(LevelValidatorTest, ABuriedSwitchLinkNeedsTerrainAChannelAndAPassingLinkCheck)
{
    Ref<Brenvik::LinkCheckService> links = Make("Links")->AddComponent<Brenvik::LinkCheckService>();
    struct Case
    {
        const char* what;
        bool buried;
        int32_t channel;
        bool routeComplete;
        Brenvik::EditorToolMode editorMode;
        int32_t bits;
        int32_t markers;
    };
    const Case cases[] = {
        {"buried, no channel", true, -1, true, Brenvik::EditorToolMode::Objects, 64, 1},
        {"link check false", true, 1, false, Brenvik::EditorToolMode::Objects, 4, 1},
        {"in the air", false, 1, true, Brenvik::EditorToolMode::Objects, 16, 1},
        {"buried and linked", true, 1, true, Brenvik::EditorToolMode::Objects, 0, 0},
        {"painting paths", true, 1, true, Brenvik::EditorToolMode::Paths, 4, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<LevelEditorObject> object = Place(98, At(10, 10));
        object->get_gameObject()->AddComponent<Brenvik::SwitchableObject>()->onChannel = c.channel;
        object->get_gameObject()->AddComponent<Brenvik::LinkRoute>()->complete = c.routeComplete;
        // The pivot lies on the lower-left corner of cell (10, 10), which belongs to that cell, so
        // painting this one cell buries it.
        if (c.buried)
            Fill(m_Ground, 10, 10, 1, 1);
        m_Editor->mode = c.editorMode;
        // States end at 3, so threshold 4 is never reached and Finish leaves the editor in the
        // row's mode.
        m_Validator->ValidateObjects(4);
        EXPECT_EQ(Bits(object), c.bits);
        EXPECT_EQ(Markers(), c.markers);
        // Object, terrain and results all go before the next row, which would otherwise see the
        // last one's ground and link.
        QuarnEngine::Object::DestroyImmediate(object->get_gameObject());
        Fill(m_Ground, 0, 0, LevelArea::kColumns, LevelArea::kRows, 0);
        m_Validator->Clear();
    }
    EXPECT_TRUE(links);
}
} // namespace GameTests
