// The text container: pivots and their anchor names, which setters push unchanged values, the size
// it takes from its rectangle transform, and its corners.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/components/VLD_TextContainer.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"

#include <gtest/gtest.h>

namespace VeldtypeTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using Veldtype::VLD_TextContainer;
using Anchors = Veldtype::VLD_TextContainerAnchors;

namespace
{
// Uses a real text component as a probe: whether a container setter pushed its value shows in the
// vertex mark it leaves on the text.
class TextContainerTest : public VeldtypeTest
{
public:
    // A container beside a canvas-less text, whose vertex marks it counts.
    Ref<VLD_TextContainer> Container()
    {
        Ref<QuarnEngine::GameObject> object = ScriptRuntime::New<QuarnEngine::GameObject>(S("Container"));
        m_Made.push_back(object);
        // The rectangle and the text are added before the container, so both are present when the
        // container comes to life.
        object->AddComponent<QuarnEngine::RectTransform>();
        m_Text = object->AddComponent<Veldtype::VeldtypeTextUI>();
        return object->AddComponent<VLD_TextContainer>();
    }
    bool TakeVerticesMark()
    {
        // Reads the mark and clears it, so each call answers for the time since the one before.
        const bool marked = m_Text->IsVerticesDirty();
        m_Text->ClearDirty();
        return marked;
    }
    Ref<Veldtype::VeldtypeTextUI> m_Text;
};
} // namespace

TEST_F(TextContainerTest, PivotsNameTheirAnchorAndCustomStandsForTheOrigin)
{
    Ref<VLD_TextContainer> container = Container();
    // Simply adding the container logs the start warning, before any setter has been called.
    EXPECT_TRUE(m_Log.HasEntryContaining(VLD_TextContainer::kStartWarningAfter));
    struct Case
    {
        Vector2 pivot;
        Anchors anchor;
    };
    // A pivot that matches no named anchor, such as (0.3, 0.3), reads back as custom.
    for (const Case& c : {Case{Vector2{0.5f, 1.0f}, Anchors::Top}, Case{Vector2{0.3f, 0.3f}, Anchors::Custom},
                          Case{Vector2{1.0f, 0.0f}, Anchors::BottomRight}})
    {
        container->set_pivot(c.pivot);
        EXPECT_EQ(container->get_anchorPosition(), c.anchor) << c.pivot.x << "," << c.pivot.y;
    }
    // Moves the pivot away from the origin first, so that the zero read below must come from
    // setting the custom anchor.
    container->set_anchorPosition(Anchors::Middle);
    container->set_anchorPosition(Anchors::Custom);
    EXPECT_EQ(container->get_pivot(), (Vector2{0.0f, 0.0f}));
}

TEST_F(TextContainerTest, WidthIsPushedEvenUnchangedWhileAnUnchangedSizeIsNot)
{
    Ref<VLD_TextContainer> container = Container();
    container->set_size(Vector2{50.0f, 20.0f});
    // Throws away the marks from the set-up and the first size, so that the next answer belongs to
    // set_width() alone.
    TakeVerticesMark();
    container->set_width(50.0f);
    EXPECT_TRUE(TakeVerticesMark());
    EXPECT_FALSE(container->get_isDefaultWidth());
    // Cleared so that the unchanged size has a chance to set it; it must stay false.
    container->set_hasChanged(false);
    container->set_size(Vector2{50.0f, 20.0f});
    EXPECT_FALSE(TakeVerticesMark());
    EXPECT_FALSE(container->get_hasChanged());
}

TEST_F(TextContainerTest, TheDefaultRectangleSizeIsNotTakenButItsPivotAlwaysIs)
{
    Ref<VLD_TextContainer> container = Container();
    container->set_size(Vector2{40.0f, 30.0f});
    Ref<QuarnEngine::RectTransform> rect = container->get_rectTransform();
    // This is the size a rectangle has by default, so it is not taken for a wish of the user and
    // 40 x 30 stays. The pivot set next is taken regardless.
    rect->set_sizeDelta(VLD_TextContainer::s_defaultSize);
    rect->set_pivot(Vector2{0.0f, 1.0f});
    EXPECT_EQ(container->get_size(), (Vector2{40.0f, 30.0f}));
    EXPECT_EQ(container->get_anchorPosition(), Anchors::TopLeft);
}

TEST_F(TextContainerTest, TheCornersSpanTheSizeAroundThePivot)
{
    Ref<VLD_TextContainer> container = Container();
    container->set_pivot(Vector2{0.5f, 0.5f});
    container->set_size(Vector2{200.0f, 100.0f});
    Ref<System::Array<Vector3>> corners = container->get_corners();
    // The corners go from the bottom left over the top left and top right to the bottom right.
    // With the pivot in the middle, 200 x 100 reaches 100 to each side and 50 up and down.
    EXPECT_EQ((*corners)[0], (Vector3{-100.0f, -50.0f, 0.0f}));
    EXPECT_EQ((*corners)[1], (Vector3{-100.0f, 50.0f, 0.0f}));
    EXPECT_EQ((*corners)[2], (Vector3{100.0f, 50.0f, 0.0f}));
    EXPECT_EQ((*corners)[3], (Vector3{100.0f, -50.0f, 0.0f}));
}
} // namespace VeldtypeTests
