// The canvas UI's layout components run by the layout rebuild: the line groups' sizes and positions
// over width, padding, spacing, the children's sizes, force expand and alignment; the grid's cells;
// the layout element's priority and the two fitters; the canvas scaler's factor on the headless
// screen; and which changes mark the layout, and when.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Export/Tests/CanvasUpdateTestScripts.h"
#include "Modules/UI/Canvas.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/UI/CanvasScaler.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UI/LayoutGroup.h"
#include "ScriptAPI/UI/LayoutRebuilder.h"
#include "ScriptAPI/UI/LayoutUtility.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <iterator>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

namespace LayoutGroupTests
{
using QuarnEngine::TextAnchor;
using QuarnEngine::Vector2;
using QuarnEngine::UI::AspectRatioFitter;
using QuarnEngine::UI::CanvasScaler;
using QuarnEngine::UI::CanvasUpdateRegistry;
using QuarnEngine::UI::ContentSizeFitter;
using QuarnEngine::UI::GridLayoutGroup;
using QuarnEngine::UI::HorizontalLayoutGroup;
using QuarnEngine::UI::LayoutElement;
using QuarnEngine::UI::LayoutRebuilder;
using QuarnEngine::UI::LayoutUtility;
using QuarnEngine::UI::VerticalLayoutGroup;
using ScriptRuntime::Ref;
using Object = Ref<QuarnEngine::GameObject>;
using Rect = Ref<QuarnEngine::RectTransform>;

class LayoutTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        CanvasUpdateRegistry::get_instance();
        m_Canvas = MakeRect("Canvas", {}, 1280.0f, 720.0f);
        m_Canvas->AddComponent<QuarnEngine::Canvas>();
    }
    void TearDown() override
    {
        QuarnEngine::Canvas::SendWillRenderCanvases();
        m_Canvas = nullptr;
        ScriptAPIFixture::TearDown();
    }

    // A rectangle of the size, centred in its parent (the canvas by default), pivot (0.5, 0.5).
    Object MakeRect(const char* name, const Object& parent, float width, float height)
    {
        ::Transform* parentTransform = parent ? static_cast<::Transform*>(parent->get_transform()->GetCachedPtr())
                                       : m_Canvas ? static_cast<::Transform*>(m_Canvas->get_transform()->GetCachedPtr())
                                                  : nullptr;
        Object object = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject(name, parentTransform, true));
        RectOf(object)->set_sizeDelta(Vector2{width, height});
        RectOf(object)->set_pivot(Vector2{0.5f, 0.5f});
        return object;
    }
    // A child whose layout element states the sizes along x (and the same along y).
    Object MakeSized(const char* name, const Object& parent, float min, float preferred, float flexible)
    {
        Object child = MakeRect(name, parent, 10.0f, 10.0f);
        Ref<LayoutElement> element = child->AddComponent<LayoutElement>();
        element->set_minWidth(min);
        element->set_preferredWidth(preferred);
        element->set_flexibleWidth(flexible);
        element->set_minHeight(min);
        element->set_preferredHeight(preferred);
        element->set_flexibleHeight(flexible);
        return child;
    }
    static Rect RectOf(const Object& object) { return ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform()); }
    // The child's top-left corner from its group's top-left corner, y downwards.
    static float Left(const Object& child)
    {
        return RectOf(child)->get_anchoredPosition().x - RectOf(child)->get_sizeDelta().x * RectOf(child)->get_pivot().x;
    }
    static float Top(const Object& child)
    {
        return -(RectOf(child)->get_anchoredPosition().y + RectOf(child)->get_sizeDelta().y * (1.0f - RectOf(child)->get_pivot().y));
    }
    static void SetPadding(const Ref<QuarnEngine::UI::LayoutGroup>& group, int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        Ref<QuarnEngine::RectOffset> padding = ScriptRuntime::New<QuarnEngine::RectOffset>();
        *padding->GetNative() = ::RectOffset{left, right, top, bottom};
        group->set_padding(padding);
    }
    // Whether a rebuild waits in the registry; the frame's layout stage then runs it.
    static bool Queued() { return LayoutRebuilder::Pool().get_inUseCount() > 0; }
    static void Frame() { QuarnEngine::Canvas::SendWillRenderCanvases(); }

    // A vertical group's rectangle and its children, top to bottom, and a change made to them between two
    // rebuilds with the children's heights after it, in order (the children go one below the other).
    struct Column
    {
        Object holder;
        std::vector<Object> children;
    };
    struct ColumnChange
    {
        const char* change;
        std::function<void(Column&)> between;
        std::vector<float> heights;
    };

    Object m_Canvas;
};

// Main axis: interpolation between the minimum and preferred totals, then flexible shares of the
// surplus, or the block placed by the alignment when nothing is flexible; cross axis: each child
// alone within the padding.
TEST_F(LayoutTest, LineGroupsShareTheirLengthByMinPreferredAndFlexibleSizes)
{
    struct Case
    {
        const char* what;
        bool vertical;
        float length;
        int32_t paddingStart, paddingEnd;
        float spacing;
        float flexible;
        bool forceExpand;
        TextAnchor alignment;
        float firstStart, firstSize, secondStart, secondSize;
    };
    const Case cases[] = {
        {"surplus shared by flexible", false, 300, 0, 0, 0, 1, true, TextAnchor::UpperLeft, 0, 150, 150, 150},
        {"between min and preferred", false, 150, 0, 0, 0, 1, true, TextAnchor::UpperLeft, 0, 75, 75, 75},
        {"no flexible: centred block", false, 300, 0, 0, 0, 0, false, TextAnchor::MiddleCenter, 50, 100, 150, 100},
        {"no flexible: right block", false, 300, 0, 0, 0, 0, false, TextAnchor::UpperRight, 100, 100, 200, 100},
        {"no surplus: at the padding", false, 150, 5, 5, 0, 0, false, TextAnchor::MiddleRight, 5, 70, 75, 70},
        {"padding and spacing", false, 300, 10, 10, 10, 1, true, TextAnchor::UpperLeft, 10, 135, 155, 135},
        {"vertical, same rules", true, 300, 0, 0, 0, 1, true, TextAnchor::UpperLeft, 0, 150, 150, 150},
        {"vertical centred block", true, 300, 0, 0, 0, 0, false, TextAnchor::MiddleCenter, 50, 100, 150, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Object holder = MakeRect("Group", {}, c.vertical ? 120.0f : c.length, c.vertical ? c.length : 120.0f);
        Ref<QuarnEngine::UI::HorizontalOrVerticalLayoutGroup> group;
        if (c.vertical)
            group = holder->AddComponent<VerticalLayoutGroup>();
        else
            group = holder->AddComponent<HorizontalLayoutGroup>();
        if (c.vertical)
            SetPadding(group, 0, 0, c.paddingStart, c.paddingEnd);
        else
            SetPadding(group, c.paddingStart, c.paddingEnd, 0, 0);
        group->set_spacing(c.spacing);
        group->set_childForceExpandWidth(c.forceExpand);
        group->set_childForceExpandHeight(c.forceExpand);
        group->set_childAlignment(c.alignment);
        Object first = MakeSized("First", holder, 50, 100, c.flexible);
        Object second = MakeSized("Second", holder, 50, 100, c.flexible);
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        auto start = [&](const Object& o) { return c.vertical ? Top(o) : Left(o); };
        auto size = [&](const Object& o) { return c.vertical ? RectOf(o)->get_sizeDelta().y : RectOf(o)->get_sizeDelta().x; };
        EXPECT_FLOAT_EQ(start(first), c.firstStart);
        EXPECT_FLOAT_EQ(size(first), c.firstSize);
        EXPECT_FLOAT_EQ(start(second), c.secondStart);
        EXPECT_FLOAT_EQ(size(second), c.secondSize);
        // Across the line each child fills the 120 (flexible) or stops at its preferred 100.
        const float across = c.vertical ? RectOf(first)->get_sizeDelta().x : RectOf(first)->get_sizeDelta().y;
        EXPECT_FLOAT_EQ(across, c.forceExpand ? 120.0f : 100.0f);
        QuarnEngine::Object::DestroyImmediate(holder);
    }
}

TEST_F(LayoutTest, InactiveAndIgnoredChildrenAreNeitherMeasuredNorMoved)
{
    Object holder = MakeRect("Group", {}, 300, 80);
    Ref<HorizontalLayoutGroup> group = holder->AddComponent<HorizontalLayoutGroup>();
    group->set_childForceExpandWidth(false);
    Object first = MakeSized("First", holder, 50, 100, 1);
    Object inactive = MakeSized("Inactive", holder, 50, 100, 1);
    inactive->SetActive(false);
    Object ignored = MakeSized("Ignored", holder, 50, 100, 1);
    ignored->GetComponent<LayoutElement>()->set_ignoreLayout(true);
    // A disabled ignorer still counts: every ignorer on the object ignores layout.
    Ref<LayoutElement> second = ignored->AddComponent<LayoutElement>();
    second->set_ignoreLayout(true);
    second->set_enabled(false);
    Object last = MakeSized("Last", holder, 50, 100, 1);
    // One ignorer of two that does not ignore keeps the child in.
    Object kept = MakeSized("Kept", holder, 0, 0, 0);
    kept->AddComponent<LayoutElement>()->set_ignoreLayout(true);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));

    EXPECT_EQ(group->get_rectChildren()->Count(), 3);
    EXPECT_FLOAT_EQ(group->get_preferredWidth(), 200.0f);
    EXPECT_FLOAT_EQ(Left(last), 150.0f);
    EXPECT_FLOAT_EQ(Left(kept), 300.0f);
    for (const Object& untouched : {inactive, ignored})
    {
        EXPECT_EQ(RectOf(untouched)->get_sizeDelta(), (Vector2{10, 10})) << untouched->get_name()->ToUtf8();
        EXPECT_EQ(RectOf(untouched)->get_anchorMin(), (Vector2{0.5f, 0.5f})) << untouched->get_name()->ToUtf8();
    }
}

// The rebuild looks each rectangle's layout components up once and keeps them while it runs; a change
// a layout call makes in the horizontal passes still reaches the vertical ones of the same rebuild.
TEST_F(LayoutTest, AnElementAddedDisabledOrDestroyedDuringTheRebuildCountsInItsLaterPasses)
{
    struct Case
    {
        const char* change;
        std::function<void(const Object&)> during;
        float height;
    };
    const std::vector<Case> cases{
        {"an element of preferred height 60 added",
         [](const Object& child) { child->AddComponent<LayoutElement>()->set_preferredHeight(60.0f); }, 60.0f},
        {"the element disabled", [](const Object& child) { child->GetComponent<LayoutElement>()->set_enabled(false); }, 0.0f},
        {"the element destroyed at once",
         [](const Object& child) { QuarnEngine::Object::DestroyImmediate(child->GetComponent<LayoutElement>()); }, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Object holder = MakeRect("Column", {}, 100, 300);
        holder->AddComponent<VerticalLayoutGroup>()->set_childForceExpandHeight(false);
        Object child = MakeSized("Child", holder, 20, 20, 0);
        Ref<CanvasUpdateTestScripts::RecordingSelfController> hook =
            child->AddComponent<CanvasUpdateTestScripts::RecordingSelfController>();
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        ASSERT_FLOAT_EQ(RectOf(child)->get_sizeDelta().y, 20.0f);
        bool changed = false;
        hook->m_OnHorizontal = [&] {
            if (!std::exchange(changed, true))
                c.during(child);
        };
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        EXPECT_FLOAT_EQ(RectOf(child)->get_sizeDelta().y, c.height);
        QuarnEngine::Object::DestroyImmediate(holder);
        Frame();
    }
}

// The rebuild keeps each rectangle's layout components from one frame to the next: a child added,
// moved or removed, a size changed, and a layout element added through the script API or by native
// code between two frames all show in the second frame's layout.
TEST_F(LayoutTest, TheComponentsKeptBetweenRebuildsFollowTheHierarchyAndTheComponents)
{
    const std::vector<ColumnChange> cases{
        {"a child added",
         [this](Column& c) { c.children.push_back(MakeSized("D", c.holder, 40, 40, 0)); },
         {20, 0, 30, 40}},
        {"a child moved to the front",
         [](Column& c)
         {
             RectOf(c.children[2])->SetSiblingIndex(0);
             std::rotate(c.children.begin(), c.children.begin() + 2, c.children.end());
         },
         {30, 20, 0}},
        {"a child removed",
         [](Column& c)
         {
             QuarnEngine::Object::DestroyImmediate(c.children[0]);
             c.children.erase(c.children.begin());
         },
         {0, 30}},
        {"a size changed",
         [](Column& c) { c.children[0]->GetComponent<LayoutElement>()->set_preferredHeight(50.0f); },
         {50, 0, 30}},
        {"an element added through the script API",
         [](Column& c) { c.children[1]->AddComponent<LayoutElement>()->set_preferredHeight(60.0f); },
         {20, 60, 30}},
        {"an element added by native code",
         [](Column& c)
         {
             ::GameObject* native = static_cast<::GameObject*>(c.children[1]->GetCachedPtr());
             core::string error;
             ASSERT_NE(AddComponent(*native, ::MonoBehaviour::GetTypeStatic(), LayoutElement::StaticClass(), &error),
                       nullptr)
                 << error.c_str();
             c.children[1]->GetComponent<LayoutElement>()->set_preferredHeight(60.0f);
         },
         {20, 60, 30}},
    };
    for (const ColumnChange& c : cases)
    {
        SCOPED_TRACE(c.change);
        Column column{MakeRect("Column", {}, 100, 300), {}};
        column.holder->AddComponent<VerticalLayoutGroup>()->set_childForceExpandHeight(false);
        column.children.push_back(MakeSized("A", column.holder, 20, 20, 0));
        column.children.push_back(MakeRect("B", column.holder, 10, 10));
        column.children.push_back(MakeSized("C", column.holder, 30, 30, 0));
        Frame();
        ASSERT_FLOAT_EQ(Top(column.children[2]), 20.0f);
        c.between(column);
        Frame();
        ASSERT_EQ(column.children.size(), c.heights.size());
        float top = 0.0f;
        for (size_t i = 0; i < c.heights.size(); ++i)
        {
            EXPECT_FLOAT_EQ(RectOf(column.children[i])->get_sizeDelta().y, c.heights[i]) << "child " << i;
            EXPECT_FLOAT_EQ(Top(column.children[i]), top) << "child " << i;
            top += c.heights[i];
        }
        QuarnEngine::Object::DestroyImmediate(column.holder);
        Frame();
    }
}

// A group keeps its children's stated sizes from one rebuild to the next and reads a child's elements
// again only after one of them changed; a rectangle's node keeps whether its children are leaves of
// stated sizes and without controllers. A change to one child between two rebuilds (an element's value,
// priority or switch, the object deactivated, the child moved to another parent, its rectangle moved or
// resized directly) shows in the second rebuild's placements of every child.
TEST_F(LayoutTest, TheSizesKeptBetweenRebuildsFollowEachChildsChanges)
{
    const std::vector<ColumnChange> cases{
        {"a later child's preferred height raised",
         [](Column& c) { c.children[2]->GetComponent<LayoutElement>()->set_preferredHeight(50.0f); },
         {20, 30, 50}},
        // The second element (preferred 70, priority 1) was outranked from the start.
        {"a child's second element raised above the first",
         [](Column& c) { (*c.children[1]->GetComponents<LayoutElement>())[1]->set_layoutPriority(2); },
         {20, 70, 40}},
        {"a child's element disabled",
         [](Column& c) { (*c.children[1]->GetComponents<LayoutElement>())[0]->set_enabled(false); },
         {20, 70, 40}},
        {"a child's elements all disabled",
         [](Column& c)
         {
             for (const Ref<LayoutElement>& element : *c.children[1]->GetComponents<LayoutElement>())
                 element->set_enabled(false);
         },
         {20, 0, 40}},
        {"a child deactivated",
         [](Column& c)
         {
             c.children[1]->SetActive(false);
             c.children.erase(c.children.begin() + 1);
         },
         {20, 40}},
        {"a child moved to another parent",
         [this](Column& c)
         {
             RectOf(c.children[0])->SetParent(RectOf(m_Canvas));
             c.children.erase(c.children.begin());
         },
         {30, 40}},
        // More dirtying calls than the elements kept by their counts: every child is read again.
        {"more elements changed than the changes kept name",
         [](Column& c)
         {
             for (int32_t k = 0; k < 70; ++k)
                 c.children[static_cast<size_t>(k % 3)]->GetComponent<LayoutElement>()->set_preferredHeight(
                     static_cast<float>(41 + k % 7));
         },
         {47, 45, 46}},
        {"a child's rectangle moved and resized directly",
         [](Column& c)
         {
             RectOf(c.children[1])->set_localPosition(QuarnEngine::Vector3{33.0f, -77.0f, 0.0f});
             RectOf(c.children[2])->set_sizeDelta(Vector2{5.0f, 5.0f});
         },
         {20, 30, 40}},
    };
    for (const ColumnChange& c : cases)
    {
        SCOPED_TRACE(c.change);
        Column column{MakeRect("Column", {}, 100, 300), {}};
        column.holder->AddComponent<VerticalLayoutGroup>()->set_childForceExpandHeight(false);
        column.children.push_back(MakeSized("A", column.holder, 20, 20, 0));
        column.children.push_back(MakeSized("B", column.holder, 30, 30, 0));
        Ref<LayoutElement> outranked = column.children[1]->AddComponent<LayoutElement>();
        outranked->set_preferredHeight(70.0f);
        outranked->set_layoutPriority(0);
        column.children.push_back(MakeSized("C", column.holder, 40, 40, 0));
        // Two rebuilds: the second one reads from what the first one kept.
        Frame();
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(column.holder));
        ASSERT_FLOAT_EQ(Top(column.children[2]), 50.0f);
        c.between(column);
        // Not every change marks the layout (a disabled element does not): the next rebuild is asked for.
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(column.holder));
        Frame();
        ASSERT_EQ(column.children.size(), c.heights.size());
        float top = 0.0f;
        for (size_t i = 0; i < c.heights.size(); ++i)
        {
            EXPECT_FLOAT_EQ(RectOf(column.children[i])->get_sizeDelta().y, c.heights[i]) << "child " << i;
            EXPECT_FLOAT_EQ(Left(column.children[i]), 0.0f) << "child " << i;
            EXPECT_FLOAT_EQ(Top(column.children[i]), top) << "child " << i;
            top += c.heights[i];
        }
        QuarnEngine::Object::DestroyImmediate(column.holder);
        Frame();
    }
}

// A column laid out twice reads its third rebuild's sizes from its kept arrays, measures them in runs and
// moves the children whose anchors and size stand straight into their slots; after each change made
// between the rebuilds, every child holds bit for bit what a column built afresh with the changed
// settings and children, measured and placed one by one, holds, and the moved ones are marked changed.
TEST_F(LayoutTest, TheRunsFromKeptArraysPlaceAsAColumnBuiltAfresh)
{
    using Group = Ref<VerticalLayoutGroup>;
    struct Case
    {
        const char* change;
        std::function<void(const Object& holder, const Group& group, std::vector<Object>& children)> between;
    };
    auto element = [](const Object& child) { return child->GetComponent<LayoutElement>(); };
    const std::vector<Case> cases{
        {"the first child's preferred height raised",
         [&](const Object&, const Group&, std::vector<Object>& children) { element(children[0])->set_preferredHeight(37.0f); }},
        {"a child added",
         [this](const Object& holder, const Group&, std::vector<Object>& children)
         {
             children.insert(children.begin() + 1, MakeSized("New", holder, 11, 13, 0));
             RectOf(children[1])->SetSiblingIndex(1);
         }},
        {"a child removed",
         [](const Object&, const Group&, std::vector<Object>& children)
         {
             QuarnEngine::Object::DestroyImmediate(children[1]);
             children.erase(children.begin() + 1);
         }},
        {"the last child moved to the front",
         [](const Object&, const Group&, std::vector<Object>& children)
         {
             RectOf(children.back())->SetSiblingIndex(0);
             std::rotate(children.begin(), children.end() - 1, children.end());
         }},
        {"a child deactivated",
         [](const Object&, const Group&, std::vector<Object>& children)
         {
             children[2]->SetActive(false);
             children.erase(children.begin() + 2);
         }},
        {"a child's minimum and flexible sizes changed",
         [&](const Object&, const Group&, std::vector<Object>& children)
         {
             element(children[1])->set_minHeight(45.0f);
             element(children[3])->set_flexibleHeight(2.0f);
         }},
        {"a child moved and the column moved from outside",
         [](const Object& holder, const Group&, std::vector<Object>& children)
         {
             RectOf(children[2])->set_localPosition(QuarnEngine::Vector3{9.0f, -61.0f, 3.0f});
             RectOf(holder)->set_localPosition(QuarnEngine::Vector3{-14.0f, 22.0f, 0.0f});
         }},
        {"a child moved by its world position after the column was read",
         [](const Object& holder, const Group&, std::vector<Object>& children)
         {
             RectOf(holder)->get_rect();
             RectOf(children[3])->set_position(QuarnEngine::Vector3{5.0f, -40.0f, 1.0f});
         }},
        {"a child's pivot and width set from outside",
         [](const Object&, const Group&, std::vector<Object>& children)
         {
             RectOf(children[1])->set_pivot(Vector2{0.25f, 0.75f});
             RectOf(children[3])->set_sizeDelta(Vector2{3.0f, 5.0f});
         }},
        {"a child given a child of its own",
         [this](const Object&, const Group&, std::vector<Object>& children) { MakeRect("Grandchild", children[1], 4, 4); }},
        {"the group's padding, spacing, alignment and expansion changed",
         [](const Object&, const Group& group, std::vector<Object>&)
         {
             SetPadding(group, 3, 5, 7, 2);
             group->set_spacing(1.5f);
             group->set_childAlignment(TextAnchor::LowerRight);
             group->set_childForceExpandWidth(false);
             group->set_childForceExpandHeight(true);
         }},
        // The widths' pass is left out while its kept sizes, the group and its list stand: each of
        // these must bring it back.
        {"children's minimum widths raised past the column's",
         [&](const Object&, const Group&, std::vector<Object>& children)
         {
             element(children[2])->set_minWidth(150.0f);
             element(children[4])->set_minWidth(130.0f);
         }},
        {"the column widened", [](const Object& holder, const Group&, std::vector<Object>&)
         { RectOf(holder)->set_sizeDelta(Vector2{160.0f, 400.0f}); }},
    };
    // The column's settings and, per child, its element's sizes and its pivot.
    struct ChildSpec
    {
        float minHeight, preferredHeight, flexibleHeight;
        Vector2 pivot;
        bool hasChild;
        float minWidth = 8.0f, preferredWidth = 8.0f, flexibleWidth = 0.0f;
    };
    auto makeColumn = [this](const Ref<VerticalLayoutGroup>* settings, const std::vector<ChildSpec>& specs,
                             std::vector<Object>& children, Vector2 size)
    {
        Object holder = MakeRect("Column", {}, size.x, size.y);
        Group group = holder->AddComponent<VerticalLayoutGroup>();
        group->set_childForceExpandHeight(false);
        if (settings != nullptr)
        {
            const ::RectOffset* padding = (*settings)->get_padding()->GetNative();
            SetPadding(group, padding->m_Left, padding->m_Right, padding->m_Top, padding->m_Bottom);
            group->set_spacing((*settings)->get_spacing());
            group->set_childAlignment((*settings)->get_childAlignment());
            group->set_childForceExpandWidth((*settings)->get_childForceExpandWidth());
            group->set_childForceExpandHeight((*settings)->get_childForceExpandHeight());
        }
        for (const ChildSpec& spec : specs)
        {
            Object child = MakeSized("Item", holder, 8, 8, 0);
            Ref<LayoutElement> sized = child->GetComponent<LayoutElement>();
            sized->set_minHeight(spec.minHeight);
            sized->set_preferredHeight(spec.preferredHeight);
            sized->set_flexibleHeight(spec.flexibleHeight);
            sized->set_minWidth(spec.minWidth);
            sized->set_preferredWidth(spec.preferredWidth);
            sized->set_flexibleWidth(spec.flexibleWidth);
            RectOf(child)->set_pivot(spec.pivot);
            if (spec.hasChild)
                MakeRect("Grandchild", child, 4, 4);
            // An image, outranked by the element in every size, makes the child one the group measures
            // and places one by one (not of stated sizes only).
            if (settings != nullptr)
                child->AddComponent<QuarnEngine::UI::Image>();
            children.push_back(child);
        }
        return std::make_pair(holder, group);
    };
    auto bits = [](float value) { return std::bit_cast<uint32_t>(value); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        std::vector<Object> children;
        std::vector<ChildSpec> specs;
        for (int32_t i = 0; i < 5; ++i)
            specs.push_back(ChildSpec{10.0f + static_cast<float>(i), 20.0f + 3.0f * static_cast<float>(i), 0.0f,
                                      Vector2{0.5f, 0.5f}, false});
        auto [holder, group] = makeColumn(nullptr, specs, children, Vector2{120.0f, 400.0f});
        Frame();
        element(children[0])->set_preferredHeight(21.0f);
        Frame();
        element(children[0])->set_preferredHeight(20.0f);
        Frame();
        for (const Object& child : children)
            RectOf(child)->set_hasChanged(false);
        std::vector<std::pair<Object, float>> before;
        for (const Object& child : children)
            before.emplace_back(child, RectOf(child)->get_localPosition().y);
        c.between(holder, group, children);
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(holder));
        Frame();
        specs.clear();
        for (const Object& child : children)
        {
            Ref<LayoutElement> sized = element(child);
            specs.push_back(ChildSpec{sized->get_minHeight(), sized->get_preferredHeight(), sized->get_flexibleHeight(),
                                      RectOf(child)->get_pivot(), RectOf(child)->get_childCount() > 0,
                                      sized->get_minWidth(), sized->get_preferredWidth(), sized->get_flexibleWidth()});
        }
        std::vector<Object> fresh;
        auto [freshHolder, freshGroup] = makeColumn(&group, specs, fresh, RectOf(holder)->get_sizeDelta());
        RectOf(freshHolder)->set_localPosition(RectOf(holder)->get_localPosition());
        Frame();
        ASSERT_EQ(fresh.size(), children.size());
        // The totals the group reports to its parent, summed from the kept sizes or read again.
        for (const auto& [name, a, b] :
             {std::tuple{"minWidth", group->get_minWidth(), freshGroup->get_minWidth()},
              std::tuple{"preferredWidth", group->get_preferredWidth(), freshGroup->get_preferredWidth()},
              std::tuple{"flexibleWidth", group->get_flexibleWidth(), freshGroup->get_flexibleWidth()},
              std::tuple{"minHeight", group->get_minHeight(), freshGroup->get_minHeight()},
              std::tuple{"preferredHeight", group->get_preferredHeight(), freshGroup->get_preferredHeight()},
              std::tuple{"flexibleHeight", group->get_flexibleHeight(), freshGroup->get_flexibleHeight()}})
            EXPECT_EQ(bits(a), bits(b)) << "the group's " << name;
        for (size_t i = 0; i < children.size(); ++i)
        {
            const Rect kept = RectOf(children[i]);
            const Rect built = RectOf(fresh[i]);
            for (const auto& [name, a, b] :
                 {std::tuple{"anchorMin", kept->get_anchorMin(), built->get_anchorMin()},
                  std::tuple{"anchorMax", kept->get_anchorMax(), built->get_anchorMax()},
                  std::tuple{"sizeDelta", kept->get_sizeDelta(), built->get_sizeDelta()},
                  std::tuple{"anchoredPosition", kept->get_anchoredPosition(), built->get_anchoredPosition()}})
            {
                EXPECT_EQ(bits(a.x), bits(b.x)) << name << ".x of child " << i;
                EXPECT_EQ(bits(a.y), bits(b.y)) << name << ".y of child " << i;
            }
            const QuarnEngine::Vector3 local = kept->get_localPosition();
            const QuarnEngine::Vector3 freshLocal = built->get_localPosition();
            EXPECT_EQ(bits(local.x), bits(freshLocal.x)) << "local x of child " << i;
            EXPECT_EQ(bits(local.y), bits(freshLocal.y)) << "local y of child " << i;
            EXPECT_EQ(kept->get_position().y, built->get_position().y) << "world y of child " << i;
            // A child the rebuild moved is marked changed.
            const auto was = std::find_if(before.begin(), before.end(),
                                          [&](const std::pair<Object, float>& entry) { return entry.first == children[i]; });
            if (was != before.end() && local.y != was->second)
                EXPECT_TRUE(kept->get_hasChanged()) << "child " << i;
        }
        QuarnEngine::Object::DestroyImmediate(holder);
        QuarnEngine::Object::DestroyImmediate(freshHolder);
        Frame();
    }
}

// A group keeps its children list from one rebuild to the next and makes it again only after a child's
// activity, an ignore switch or the list itself may have changed: each change between two rebuilds
// shows in the second one's placements, and changes that leave every answer as it was leave them so.
TEST_F(LayoutTest, TheChildrenListKeptBetweenRebuildsFollowsActivityAndIgnoreSwitches)
{
    // The children A to D, 20, 30, 40 and 50 high; B starts inactive and C ignored.
    using Children = std::vector<Object>;
    auto element = [](const Object& child) { return child->GetComponent<LayoutElement>(); };
    struct Case
    {
        const char* change;
        std::function<void(const Children&, const Ref<VerticalLayoutGroup>&)> between;
        // The laid-out children, top to bottom, each with its height.
        std::vector<std::pair<size_t, float>> laidOut;
    };
    const std::vector<Case> cases{
        {"nothing changed", [](const Children&, const Ref<VerticalLayoutGroup>&) {}, {{0, 20}, {3, 50}}},
        {"the inactive child activated", [](const Children& all, const Ref<VerticalLayoutGroup>&) { all[1]->SetActive(true); },
         {{0, 20}, {1, 30}, {3, 50}}},
        {"a laid-out child deactivated", [](const Children& all, const Ref<VerticalLayoutGroup>&) { all[3]->SetActive(false); },
         {{0, 20}}},
        {"the ignored child's switch turned off",
         [&](const Children& all, const Ref<VerticalLayoutGroup>&) { element(all[2])->set_ignoreLayout(false); },
         {{0, 20}, {2, 40}, {3, 50}}},
        {"a laid-out child's switch turned on",
         [&](const Children& all, const Ref<VerticalLayoutGroup>&) { element(all[0])->set_ignoreLayout(true); }, {{3, 50}}},
        {"a laid-out child's switch turned on and off again",
         [&](const Children& all, const Ref<VerticalLayoutGroup>&)
         {
             element(all[0])->set_ignoreLayout(true);
             element(all[0])->set_ignoreLayout(false);
         },
         {{0, 20}, {3, 50}}},
        {"the inactive child's switch turned on, then the child activated",
         [&](const Children& all, const Ref<VerticalLayoutGroup>&)
         {
             element(all[1])->set_ignoreLayout(true);
             all[1]->SetActive(true);
         },
         {{0, 20}, {3, 50}}},
        {"a laid-out child's size changed", [&](const Children& all, const Ref<VerticalLayoutGroup>&)
         { element(all[3])->set_preferredHeight(60.0f); }, {{0, 20}, {3, 60}}},
        // More dirtying calls than the elements kept by their counts: every child is asked again.
        {"more elements changed than the changes kept name, the last a switch turned on",
         [&](const Children& all, const Ref<VerticalLayoutGroup>&)
         {
             for (int32_t k = 0; k < 70; ++k)
                 element(all[3])->set_preferredHeight(static_cast<float>(50 + k % 2));
             element(all[0])->set_ignoreLayout(true);
         },
         {{3, 51}}},
        {"the list cleared by a script",
         [](const Children&, const Ref<VerticalLayoutGroup>& group) { group->get_rectChildren()->Clear(); },
         {{0, 20}, {3, 50}}},
        // Edits that keep the list's count: only its contents tell.
        {"the list's two entries swapped by a script",
         [](const Children& all, const Ref<VerticalLayoutGroup>& group)
         {
             group->get_rectChildren()->Set(0, RectOf(all[3]));
             group->get_rectChildren()->Set(1, RectOf(all[0]));
         },
         {{0, 20}, {3, 50}}},
        {"an entry of the list replaced by a script with a child left out",
         [](const Children& all, const Ref<VerticalLayoutGroup>& group) { group->get_rectChildren()->Set(1, RectOf(all[2])); },
         {{0, 20}, {3, 50}}},
        {"the list's first entry taken out and put back at its end by a script",
         [](const Children& all, const Ref<VerticalLayoutGroup>& group)
         {
             group->get_rectChildren()->RemoveAt(0);
             group->get_rectChildren()->Add(RectOf(all[0]));
         },
         {{0, 20}, {3, 50}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Object holder = MakeRect("Column", {}, 100, 300);
        Ref<VerticalLayoutGroup> group = holder->AddComponent<VerticalLayoutGroup>();
        group->set_childForceExpandHeight(false);
        Children all;
        for (const auto& [name, height] : {std::pair{"A", 20.0f}, {"B", 30.0f}, {"C", 40.0f}, {"D", 50.0f}})
            all.push_back(MakeSized(name, holder, height, height, 0));
        all[1]->SetActive(false);
        element(all[2])->set_ignoreLayout(true);
        // Two rebuilds: the second one keeps the list the first one made.
        Frame();
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        ASSERT_EQ(group->get_rectChildren()->Count(), 2);
        c.between(all, group);
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(holder));
        Frame();
        ASSERT_EQ(group->get_rectChildren()->Count(), static_cast<int32_t>(c.laidOut.size()));
        float top = 0.0f;
        for (size_t i = 0; i < c.laidOut.size(); ++i)
        {
            const auto& [index, height] = c.laidOut[i];
            EXPECT_EQ((*group->get_rectChildren())[static_cast<int32_t>(i)].Get(), RectOf(all[index]).Get()) << "entry " << i;
            EXPECT_FLOAT_EQ(RectOf(all[index])->get_sizeDelta().y, height) << "child " << index;
            EXPECT_FLOAT_EQ(Top(all[index]), top) << "child " << index;
            top += height;
        }
        QuarnEngine::Object::DestroyImmediate(holder);
        Frame();
    }
}

// A group leaves out a pass whose placements equal its last pass's along the axis while no layout value
// of any rectangle changed since but by its own placements: a child's value changed between two
// rebuilds (its anchors, width, anchored position or pivot, a direct move), or by a child's dimension
// message in the other axis's pass, is placed again by the next pass.
TEST_F(LayoutTest, APassLeftOutFollowsEveryChangeOfTheChildrensRectangles)
{
    using CanvasUpdateTestScripts::RecordingElement;
    struct Case
    {
        const char* change;
        std::function<void(const std::vector<Object>& children)> between;
        // The change is made by the first child's dimension message in the vertical pass of the next
        // rebuild, after its height changed: the horizontal pass of that rebuild ran before it.
        bool duringVerticalPass = false;
    };
    const std::vector<Case> cases{
        {"nothing changed", [](const std::vector<Object>&) {}},
        {"a child's anchors set",
         [](const std::vector<Object>& children)
         {
             RectOf(children[1])->set_anchorMin(Vector2{0.5f, 0.5f});
             RectOf(children[1])->set_anchorMax(Vector2{0.5f, 0.5f});
         }},
        {"a child's width set", [](const std::vector<Object>& children) { RectOf(children[1])->set_sizeDelta(Vector2{7.0f, 30.0f}); }},
        {"a child's anchored position set",
         [](const std::vector<Object>& children)
         { RectOf(children[1])->set_anchoredPosition(Vector2{13.0f, RectOf(children[1])->get_anchoredPosition().y}); }},
        {"a child's pivot set", [](const std::vector<Object>& children) { RectOf(children[1])->set_pivot(Vector2{0.0f, 1.0f}); }},
        {"a child moved directly",
         [](const std::vector<Object>& children)
         { RectOf(children[1])->set_localPosition(QuarnEngine::Vector3{21.0f, -5.0f, 0.0f}); }},
        {"a later child's anchored position set by a dimension message",
         [](const std::vector<Object>& children)
         { RectOf(children[2])->set_anchoredPosition(Vector2{13.0f, RectOf(children[2])->get_anchoredPosition().y}); },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Object holder = MakeRect("Column", {}, 100, 300);
        holder->AddComponent<VerticalLayoutGroup>()->set_childForceExpandHeight(false);
        std::vector<Object> children{MakeSized("A", holder, 20, 20, 0), MakeSized("B", holder, 30, 30, 0),
                                     MakeSized("C", holder, 40, 40, 0)};
        Ref<RecordingElement> hook = children[0]->AddComponent<RecordingElement>();
        // Two rebuilds: the second one's passes are left out.
        Frame();
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        float firstHeight = 20.0f;
        if (c.duringVerticalPass)
        {
            bool changed = false;
            hook->m_OnDimensionsChange = [&]
            {
                if (!std::exchange(changed, true))
                    c.between(children);
            };
            firstHeight = 25.0f;
            children[0]->GetComponent<LayoutElement>()->set_preferredHeight(firstHeight);
            Frame();
            ASSERT_TRUE(changed);
            hook->m_OnDimensionsChange = nullptr;
        }
        else
            c.between(children);
        LayoutRebuilder::MarkLayoutForRebuild(RectOf(holder));
        Frame();
        const float heights[] = {firstHeight, 30.0f, 40.0f};
        float top = 0.0f;
        for (size_t i = 0; i < children.size(); ++i)
        {
            const Rect rect = RectOf(children[i]);
            EXPECT_EQ(rect->get_anchorMin(), (Vector2{0.0f, 1.0f})) << "child " << i;
            EXPECT_EQ(rect->get_anchorMax(), (Vector2{0.0f, 1.0f})) << "child " << i;
            EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 100.0f) << "child " << i;
            EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, heights[i]) << "child " << i;
            EXPECT_FLOAT_EQ(Left(children[i]), 0.0f) << "child " << i;
            EXPECT_FLOAT_EQ(Top(children[i]), top) << "child " << i;
            top += heights[i];
        }
        QuarnEngine::Object::DestroyImmediate(holder);
        Frame();
    }
}

// The passes skip a group's children when all are leaves of stated sizes (calculation) or none has a
// controller (control); a child that gained a child of its own, or a controller, between two rebuilds is
// visited by the second one.
TEST_F(LayoutTest, ThePassesVisitWhatALeafGainedBetweenRebuilds)
{
    using CanvasUpdateTestScripts::CallLog;
    struct Case
    {
        const char* change;
        std::function<void(const Object& leaf)> between;
        std::string visit;
    };
    const std::vector<Case> cases{
        {"a child with a layout group",
         [this](const Object& leaf) { MakeRect("G", leaf, 10, 10)->AddComponent<CanvasUpdateTestScripts::RecordingLayoutGroup>(); },
         "G:CalcH"},
        {"a controller of its own rectangle",
         [](const Object& leaf) { leaf->AddComponent<CanvasUpdateTestScripts::RecordingSelfController>(); }, "A:SelfH"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Object holder = MakeRect("Column", {}, 100, 300);
        holder->AddComponent<VerticalLayoutGroup>();
        Object leaf = MakeSized("A", holder, 20, 20, 0);
        MakeSized("B", holder, 20, 20, 0);
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        c.between(leaf);
        CallLog().clear();
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        EXPECT_NE(std::find(CallLog().begin(), CallLog().end(), c.visit), CallLog().end());
        QuarnEngine::Object::DestroyImmediate(holder);
        Frame();
    }
}

// The rebuild keeps each rectangle's children from one rebuild to the next: a child added, moved or
// removed in the middle of the control pass (by a controller on the group's object) is visited, or
// not, by that same pass.
TEST_F(LayoutTest, TheChildrenKeptByTheRebuildFollowChangesMadeDuringIt)
{
    using CanvasUpdateTestScripts::CallLog;
    using CanvasUpdateTestScripts::RecordingSelfController;
    struct Case
    {
        const char* change;
        std::function<void(const Object& holder, std::vector<Object>& children)> during;
        std::vector<std::string> visits;
    };
    const std::vector<Case> cases{
        {"a child added",
         [this](const Object& holder, std::vector<Object>& children)
         {
             children.push_back(MakeRect("C", holder, 10, 10));
             children.back()->AddComponent<RecordingSelfController>();
         },
         {"Column:SelfH", "A:SelfH", "B:SelfH", "C:SelfH"}},
        {"a child moved to the front",
         [](const Object&, std::vector<Object>& children) { RectOf(children[1])->SetSiblingIndex(0); },
         {"Column:SelfH", "B:SelfH", "A:SelfH"}},
        {"a child removed",
         [](const Object&, std::vector<Object>& children) { QuarnEngine::Object::DestroyImmediate(children[0]); },
         {"Column:SelfH", "B:SelfH"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Object holder = MakeRect("Column", {}, 100, 300);
        holder->AddComponent<VerticalLayoutGroup>();
        Ref<RecordingSelfController> hook = holder->AddComponent<RecordingSelfController>();
        std::vector<Object> children{MakeRect("A", holder, 10, 10), MakeRect("B", holder, 10, 10)};
        for (const Object& child : children)
            child->AddComponent<RecordingSelfController>();
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        bool changed = false;
        hook->m_OnHorizontal = [&] {
            if (!std::exchange(changed, true))
                c.during(holder, children);
        };
        CallLog().clear();
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        std::vector<std::string> visits;
        std::copy_if(CallLog().begin(), CallLog().end(), std::back_inserter(visits),
                     [](const std::string& call) { return call.ends_with(":SelfH"); });
        EXPECT_EQ(visits, c.visits);
        hook->m_OnHorizontal = nullptr;
        QuarnEngine::Object::DestroyImmediate(holder);
        Frame();
    }
}

// A pass asks a rectangle's children again after a visit that made a layout call: a child added, moved
// or removed by a child's own calculation or control (between its siblings' visits) is visited, or not,
// by that same pass as the hierarchy then holds it.
TEST_F(LayoutTest, EachPassFollowsChildrenChangedByASiblingsVisit)
{
    using CanvasUpdateTestScripts::CallLog;
    using CanvasUpdateTestScripts::RecordingLayoutGroup;
    struct Case
    {
        const char* change;
        std::function<void(const Object& holder, std::vector<Object>& children)> during;
        std::vector<std::string> visited;
    };
    const std::vector<Case> cases{
        {"a child added",
         [this](const Object& holder, std::vector<Object>& children)
         {
             children.push_back(MakeRect("C", holder, 10, 10));
             children.back()->AddComponent<RecordingLayoutGroup>();
         },
         {"A", "B", "C"}},
        // The first child is then at the second place, and visited there again.
        {"a later child moved to the front",
         [](const Object&, std::vector<Object>& children) { RectOf(children[1])->SetSiblingIndex(0); },
         {"A", "A"}},
        {"a later child removed",
         [](const Object&, std::vector<Object>& children) { QuarnEngine::Object::DestroyImmediate(children[1]); },
         {"A"}},
    };
    for (const char* pass : {"CalcH", "GroupH"})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << pass << ", " << c.change);
            Object holder = MakeRect("Column", {}, 100, 300);
            holder->AddComponent<VerticalLayoutGroup>();
            std::vector<Object> children{MakeRect("A", holder, 10, 10), MakeRect("B", holder, 10, 10)};
            for (const Object& child : children)
                child->AddComponent<RecordingLayoutGroup>();
            LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
            bool changed = false;
            children[0]->GetComponent<RecordingLayoutGroup>()->m_OnCall = [&](const std::string& call)
            {
                if (call == pass && !std::exchange(changed, true))
                    c.during(holder, children);
            };
            CallLog().clear();
            LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
            std::vector<std::string> visited;
            for (const std::string& call : CallLog())
                if (call.ends_with(std::string(":") + pass))
                    visited.push_back(call.substr(0, call.find(':')));
            EXPECT_EQ(visited, c.visited);
            QuarnEngine::Object::DestroyImmediate(holder);
            Frame();
        }
}

// A group's placement pass reads each child's sizes and places it in child order: a change made by a
// child's dimension message in the middle of the pass (a later child's minimum raised, a later child
// deactivated, destroyed or moved to another parent, a child added) shows in the placements after it. A
// pass that read the sizes ahead of placing (or placed several children in one call) must stop and read
// again after such a message.
TEST_F(LayoutTest, ThePlacementsFollowChangesMadeByAChildsDimensionMessage)
{
    using CanvasUpdateTestScripts::RecordingElement;
    struct Case
    {
        const char* change;
        std::function<void(std::vector<Object>& children, const Object& holder, const Object& elsewhere)> during;
        float lastTop;
    };
    // Four children 20 high, the first raised to 40 before the rebuild: its placement sends the message.
    const std::vector<Case> cases{
        {"a later child's minimum raised",
         [](std::vector<Object>& children, const Object&, const Object&)
         { children[2]->GetComponent<LayoutElement>()->set_minHeight(50.0f); },
         110.0f},
        {"a later child deactivated",
         [](std::vector<Object>& children, const Object&, const Object&) { children[2]->SetActive(false); }, 60.0f},
        {"a later child destroyed",
         [](std::vector<Object>& children, const Object&, const Object&)
         { QuarnEngine::Object::DestroyImmediate(children[2]); },
         60.0f},
        {"a later child moved to another parent",
         [](std::vector<Object>& children, const Object&, const Object& elsewhere)
         { RectOf(children[2])->SetParent(RectOf(elsewhere)); },
         80.0f},
        // The children list is made in the calculation pass: the new one waits for the next rebuild.
        {"a child added before the last",
         [this](std::vector<Object>& children, const Object& holder, const Object&)
         {
             children.push_back(MakeSized("E", holder, 20, 20, 0));
             RectOf(children.back())->SetSiblingIndex(3);
         },
         80.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Object holder = MakeRect("Column", {}, 100, 300);
        holder->AddComponent<VerticalLayoutGroup>()->set_childForceExpandHeight(false);
        Object elsewhere = MakeRect("Elsewhere", {}, 200, 200);
        std::vector<Object> children{MakeSized("A", holder, 20, 20, 0), MakeSized("B", holder, 20, 20, 0),
                                     MakeSized("C", holder, 20, 20, 0), MakeSized("D", holder, 20, 20, 0)};
        Ref<RecordingElement> hook = children[0]->AddComponent<RecordingElement>();
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        ASSERT_FLOAT_EQ(Top(children[3]), 60.0f);
        bool changed = false;
        hook->m_OnDimensionsChange = [&]
        {
            if (!std::exchange(changed, true))
                c.during(children, holder, elsewhere);
        };
        children[0]->GetComponent<LayoutElement>()->set_minHeight(40.0f);
        children[0]->GetComponent<LayoutElement>()->set_preferredHeight(40.0f);
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        EXPECT_TRUE(changed);
        EXPECT_FLOAT_EQ(RectOf(children[0])->get_sizeDelta().y, 40.0f);
        EXPECT_FLOAT_EQ(Top(children[1]), 40.0f);
        EXPECT_FLOAT_EQ(Top(children[3]), c.lastTop);
        hook->m_OnDimensionsChange = nullptr;
        QuarnEngine::Object::DestroyImmediate(holder);
        QuarnEngine::Object::DestroyImmediate(elsewhere);
        Frame();
    }
}

// A long column's placements reach the rectangles a part at a time (the first placement alone, then
// parts of 512): a dimension message from the last child of a part, the first of the next, one inside a
// part or the very last child ends the run there, and what its code changed (a later child raised or
// destroyed) shows in the rest as it would one by one.
TEST_F(LayoutTest, ALongColumnsPlacementsStopAtTheMessageWhereverItFalls)
{
    using CanvasUpdateTestScripts::RecordingElement;
    constexpr size_t kChildren = 600;
    enum class During
    {
        Nothing,
        NextRaised,
        NextDestroyed,
    };
    struct Case
    {
        size_t messenger;
        During during;
    };
    const Case cases[] = {{0, During::NextRaised},    {1, During::NextRaised},      {63, During::NextRaised},
                          {64, During::NextRaised},   {100, During::NextRaised},    {512, During::NextRaised},
                          {513, During::NextRaised},  {0, During::NextDestroyed},   {63, During::NextDestroyed},
                          {100, During::NextDestroyed}, {512, During::NextDestroyed}, {kChildren - 1, During::Nothing}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "message from child " << c.messenger << ", change "
                                        << static_cast<int32_t>(c.during));
        Object holder = MakeRect("Column", {}, 100, 20000);
        holder->AddComponent<VerticalLayoutGroup>()->set_childForceExpandHeight(false);
        std::vector<Object> children;
        for (size_t i = 0; i < kChildren; ++i)
            children.push_back(MakeSized("Item", holder, 20, 20, 0));
        Ref<RecordingElement> hook = children[c.messenger]->AddComponent<RecordingElement>();
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        Frame();
        std::vector<float> heights(kChildren, 20.0f);
        heights[c.messenger] = 40.0f;
        const size_t next = c.messenger + 1;
        bool changed = false;
        hook->m_OnDimensionsChange = [&]
        {
            if (std::exchange(changed, true))
                return;
            if (c.during == During::NextRaised)
                children[next]->GetComponent<LayoutElement>()->set_minHeight(50.0f);
            else if (c.during == During::NextDestroyed)
                QuarnEngine::Object::DestroyImmediate(children[next]);
        };
        if (c.during == During::NextRaised)
            heights[next] = 50.0f;
        else if (c.during == During::NextDestroyed)
            heights[next] = 0.0f;
        Ref<LayoutElement> messenger = children[c.messenger]->GetComponent<LayoutElement>();
        messenger->set_minHeight(40.0f);
        messenger->set_preferredHeight(40.0f);
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        EXPECT_TRUE(changed);
        float top = 0.0f;
        for (size_t i = 0; i < kChildren; ++i)
        {
            if (c.during == During::NextDestroyed && i == next)
                continue;
            EXPECT_FLOAT_EQ(Top(children[i]), top) << "child " << i;
            EXPECT_FLOAT_EQ(RectOf(children[i])->get_sizeDelta().y, heights[i]) << "child " << i;
            top += heights[i];
        }
        hook->m_OnDimensionsChange = nullptr;
        QuarnEngine::Object::DestroyImmediate(holder);
        Frame();
    }
}

// Children of stated sizes are placed in batches computed ahead: a dimension message sent by one
// placement lets other code run, which may change what the rest was computed from (the group's spacing,
// padding, alignment or scaling, the children list itself) or rebuild the group from inside the message;
// the rest of the pass then follows the change as the placements one by one would.
TEST_F(LayoutTest, TheBatchedPlacementsFollowTheGroupChangedByAChildsDimensionMessage)
{
    using CanvasUpdateTestScripts::RecordingElement;
    using QuarnEngine::UI::VerticalLayoutGroup;
    struct Case
    {
        const char* change;
        // The first child is widened (axis 0) or heightened (axis 1) before the rebuild: the message comes
        // from its placement along that axis.
        int32_t axis;
        std::function<void(const Ref<VerticalLayoutGroup>& group, std::vector<Object>& children)> during;
        // The later children's left edges (axis 0) or tops (axis 1).
        std::vector<float> after;
    };
    // Four children 20 by 20 in a column 100 wide whose children keep their preferred widths.
    const std::vector<Case> cases{
        {"the spacing widened",
         1,
         [](const Ref<VerticalLayoutGroup>& group, std::vector<Object>&) { group->set_spacing(10.0f); },
         {50, 80, 110}},
        {"the left padding widened",
         0,
         [](const Ref<VerticalLayoutGroup>& group, std::vector<Object>&) { SetPadding(group, 10, 0, 0, 0); },
         {10, 10, 10}},
        {"the alignment moved to the right",
         0,
         [](const Ref<VerticalLayoutGroup>& group, std::vector<Object>&)
         { group->set_childAlignment(TextAnchor::UpperRight); },
         {80, 80, 80}},
        // The third child is scaled twice along y: with scaling on, its box reaches 40 down from 60 (its
        // unscaled rectangle sits in the middle of it) and the fourth comes below that.
        {"the children's height scaling turned on",
         1,
         [](const Ref<VerticalLayoutGroup>& group, std::vector<Object>&) { group->set_childScaleHeight(true); },
         {40, 70, 100}},
        // The list the group made: the fourth child takes the third one's place, which keeps its own.
        {"a later entry taken out of the group's children list",
         1,
         [](const Ref<VerticalLayoutGroup>& group, std::vector<Object>& children)
         { group->get_rectChildren()->Remove(RectOf(children[2])); },
         {40, 40, 60}},
        // The same count: the rest goes one by one in the list's new order.
        {"two later entries of the group's children list swapped",
         1,
         [](const Ref<VerticalLayoutGroup>& group, std::vector<Object>& children)
         {
             group->get_rectChildren()->Set(2, RectOf(children[3]));
             group->get_rectChildren()->Set(3, RectOf(children[2]));
         },
         {40, 80, 60}},
        {"the group rebuilt from inside the message",
         1,
         [](const Ref<VerticalLayoutGroup>& group, std::vector<Object>&)
         {
             LayoutRebuilder::ForceRebuildLayoutImmediate(
                 ScriptRuntime::Cast<QuarnEngine::RectTransform>(group->get_transform()));
         },
         {40, 60, 80}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Object holder = MakeRect("Column", {}, 100, 300);
        Ref<VerticalLayoutGroup> group = holder->AddComponent<VerticalLayoutGroup>();
        group->set_childForceExpandHeight(false);
        group->set_childForceExpandWidth(false);
        std::vector<Object> children{MakeSized("A", holder, 20, 20, 0), MakeSized("B", holder, 20, 20, 0),
                                     MakeSized("C", holder, 20, 20, 0), MakeSized("D", holder, 20, 20, 0)};
        RectOf(children[2])->set_localScale(QuarnEngine::Vector3{1.0f, 2.0f, 1.0f});
        // Not a layout component: the first child stays of stated sizes, placed in the batch.
        Ref<RecordingElement> hook = children[0]->AddComponent<RecordingElement>();
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        ASSERT_FLOAT_EQ(Top(children[3]), 60.0f);
        ASSERT_FLOAT_EQ(Left(children[3]), 0.0f);
        bool changed = false;
        hook->m_OnDimensionsChange = [&]
        {
            if (!std::exchange(changed, true))
                c.during(group, children);
        };
        Ref<LayoutElement> first = children[0]->GetComponent<LayoutElement>();
        if (c.axis == 0)
            first->set_preferredWidth(40.0f);
        else
        {
            first->set_minHeight(40.0f);
            first->set_preferredHeight(40.0f);
        }
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        EXPECT_TRUE(changed);
        for (size_t i = 1; i < children.size(); ++i)
            EXPECT_FLOAT_EQ(c.axis == 0 ? Left(children[i]) : Top(children[i]), c.after[i - 1]) << "child " << i;
        hook->m_OnDimensionsChange = nullptr;
        QuarnEngine::Object::DestroyImmediate(holder);
        Frame();
    }
}

// A group reads each child's sizes once along an axis and places the child from them later in the same
// rebuild: a layout element changed, disabled, deactivated with its object or joined by another one
// between the group's measuring and its placing (by a controller on the group's object) shows in the
// placing.
TEST_F(LayoutTest, TheSizesKeptWithinARebuildFollowChangesMadeDuringIt)
{
    struct Case
    {
        const char* change;
        std::function<void(const Object& child)> during;
        float width;
    };
    // The group is 100 wide and expands its children across it: a child narrower than its minimum
    // width of 150 would mean a stale size.
    const std::vector<Case> cases{
        {"its minimum width raised", [](const Object& child) { child->GetComponent<LayoutElement>()->set_minWidth(180.0f); },
         180.0f},
        {"the element disabled", [](const Object& child) { child->GetComponent<LayoutElement>()->set_enabled(false); },
         100.0f},
        {"its object deactivated", [](const Object& child) { child->SetActive(false); }, 100.0f},
        {"an element stating more added",
         [](const Object& child) { child->AddComponent<LayoutElement>()->set_minWidth(200.0f); }, 200.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Object holder = MakeRect("Column", {}, 100, 300);
        holder->AddComponent<VerticalLayoutGroup>()->set_childForceExpandHeight(false);
        Ref<CanvasUpdateTestScripts::RecordingSelfController> hook =
            holder->AddComponent<CanvasUpdateTestScripts::RecordingSelfController>();
        Object child = MakeSized("Child", holder, 150, 150, 0);
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        ASSERT_FLOAT_EQ(RectOf(child)->get_sizeDelta().x, 150.0f);
        bool changed = false;
        hook->m_OnHorizontal = [&] {
            if (!std::exchange(changed, true))
                c.during(child);
        };
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
        EXPECT_FLOAT_EQ(RectOf(child)->get_sizeDelta().x, c.width);
        hook->m_OnHorizontal = nullptr;
        QuarnEngine::Object::DestroyImmediate(holder);
        Frame();
    }
}

TEST_F(LayoutTest, GridFillsRowsFromItsStartCornerAndReportsTheRowsItNeeds)
{
    Object holder = MakeRect("Grid", {}, 250, 400);
    Ref<GridLayoutGroup> grid = holder->AddComponent<GridLayoutGroup>();
    std::vector<Object> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(MakeRect(("Cell" + std::to_string(i)).c_str(), holder, 10, 10));
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
    EXPECT_FLOAT_EQ(grid->get_minHeight(), 300.0f);
    EXPECT_FLOAT_EQ(grid->get_minWidth(), 100.0f) << "one column at least";
    EXPECT_FLOAT_EQ(grid->get_preferredWidth(), 300.0f) << "the ceiling of the square root of 5";
    const float expected[5][2] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}, {0, 200}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ(Left(cells[i]), expected[i][0]) << i;
        EXPECT_FLOAT_EQ(Top(cells[i]), expected[i][1]) << i;
        EXPECT_EQ(RectOf(cells[i])->get_sizeDelta(), (Vector2{100, 100}));
    }

    grid->set_startCorner(GridLayoutGroup::Corner::UpperRight);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
    EXPECT_FLOAT_EQ(Left(cells[0]), 100.0f) << "the first child in the right column";
    EXPECT_FLOAT_EQ(Left(cells[1]), 0.0f);

    grid->set_startCorner(GridLayoutGroup::Corner::UpperLeft);
    grid->set_cellSize(Vector2{10, 10});
    grid->set_spacing(Vector2{-10, 0});
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(Top(cells[i]), 0.0f) << "a cell that takes no room along x: one row";

    grid->set_constraintCount(0);
    EXPECT_EQ(grid->get_constraintCount(), 1);
    grid->set_constraintCount(-4);
    EXPECT_EQ(grid->get_constraintCount(), 1);
    grid->set_constraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->set_constraintCount(2);
    grid->set_cellSize(Vector2{100, 100});
    grid->set_spacing(Vector2{0, 0});
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
    EXPECT_FLOAT_EQ(grid->get_preferredWidth(), 200.0f);
    EXPECT_FLOAT_EQ(Top(cells[4]), 200.0f);
}

TEST_F(LayoutTest, TheLayoutElementWinsByPriorityAndTheFittersSizeTheirRectangle)
{
    Object holder = MakeRect("Group", {}, 400, 100);
    holder->AddComponent<HorizontalLayoutGroup>()->set_spacing(20);
    MakeSized("A", holder, 10, 150, 0);
    MakeSized("B", holder, 10, 150, 0);
    Ref<LayoutElement> element = holder->AddComponent<LayoutElement>();
    for (float (LayoutElement::*read)() : {&LayoutElement::get_minWidth, &LayoutElement::get_minHeight,
                                            &LayoutElement::get_preferredWidth, &LayoutElement::get_preferredHeight,
                                            &LayoutElement::get_flexibleWidth, &LayoutElement::get_flexibleHeight})
        EXPECT_EQ((element.Get()->*read)(), -1.0f);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(RectOf(holder)), 320.0f) << "the group's answer stands";
    element->set_minWidth(40);
    EXPECT_FLOAT_EQ(LayoutUtility::GetMinWidth(RectOf(holder)), 40.0f) << "the element's priority 1 beats the group's 0";
    element->set_minWidth(-1);

    Ref<ContentSizeFitter> fitter = holder->AddComponent<ContentSizeFitter>();
    fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
    EXPECT_FLOAT_EQ(RectOf(holder)->get_sizeDelta().x, 320.0f);
    EXPECT_FLOAT_EQ(RectOf(holder)->get_sizeDelta().y, 100.0f) << "unconstrained vertically";
    fitter->set_verticalFit(ContentSizeFitter::FitMode::MinSize);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectOf(holder));
    EXPECT_FLOAT_EQ(RectOf(holder)->get_sizeDelta().y, 10.0f);

    struct Case
    {
        AspectRatioFitter::AspectMode mode;
        float ratio;
        Vector2 size;
    };
    const Case cases[] = {
        {AspectRatioFitter::AspectMode::FitInParent, 1, {100, 100}},
        {AspectRatioFitter::AspectMode::EnvelopeParent, 1, {200, 200}},
        {AspectRatioFitter::AspectMode::FitInParent, 4, {200, 50}},
        {AspectRatioFitter::AspectMode::WidthControlsHeight, 2, {300, 150}},
        {AspectRatioFitter::AspectMode::HeightControlsWidth, 2, {120, 60}},
        {AspectRatioFitter::AspectMode::None, 2, {300, 60}},
    };
    Object parent = MakeRect("Parent", {}, 200, 100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Object framed = MakeRect("Framed", parent, 300, 60);
        Ref<AspectRatioFitter> aspect = framed->AddComponent<AspectRatioFitter>();
        aspect->set_aspectRatio(c.ratio);
        aspect->set_aspectMode(c.mode);
        EXPECT_EQ(RectOf(framed)->get_rect().get_size(), c.size);
        QuarnEngine::Object::DestroyImmediate(framed);
    }
    // Under a parent that is no rectangle the parent counts as (0, 0).
    Object plain = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Plain"));
    Object orphan = MakeRect("Orphan", plain, 300, 60);
    Ref<AspectRatioFitter> aspect = orphan->AddComponent<AspectRatioFitter>();
    aspect->set_aspectMode(AspectRatioFitter::AspectMode::EnvelopeParent);
    EXPECT_EQ(RectOf(orphan)->get_sizeDelta(), (Vector2{0, 0}));
    EXPECT_EQ(RectOf(orphan)->get_anchorMax(), (Vector2{1, 1}));
}

// Only a stored change marks the layout; one made while the registry lays out reaches the next frame.
TEST_F(LayoutTest, OnlyChangesMarkTheLayoutAndAChangeDuringTheRebuildWaitsAFrame)
{
    FakeLoopClock clock;
    LoopTestManagers managers;
    managers.Create(0.125);
    auto nextFrame = [&]() {
        clock.Advance(0.125);
        managers.Time().Update();
        managers.Delayed().Update(DelayedCallManager::kDelayedFrame);
        ScriptingReachSafePoint();
        Frame();
    };
    Object holder = MakeRect("Group", {}, 300, 80);
    Ref<HorizontalLayoutGroup> group = holder->AddComponent<HorizontalLayoutGroup>();
    Ref<GridLayoutGroup> grid = MakeRect("Grid", {}, 300, 80)->AddComponent<GridLayoutGroup>();
    Ref<LayoutElement> element = MakeSized("Child", holder, 50, 100, 1)->GetComponent<LayoutElement>();
    Ref<ContentSizeFitter> fitter = holder->AddComponent<ContentSizeFitter>();
    Frame();
    ASSERT_FALSE(Queued());
    const std::vector<std::pair<const char*, std::function<void()>>> sames{
        {"spacing", [&] { group->set_spacing(group->get_spacing()); }},
        {"force expand", [&] { group->set_childForceExpandWidth(true); }},
        {"alignment", [&] { group->set_childAlignment(TextAnchor::UpperLeft); }},
        {"padding", [&] { group->set_padding(group->get_padding()); }},
        {"cell size", [&] { grid->set_cellSize(Vector2{100, 100}); }},
        {"constraint count", [&] { grid->set_constraintCount(2); }},
        {"element size", [&] { element->set_minWidth(50); }},
        {"element priority", [&] { element->set_layoutPriority(1); }},
        {"fit", [&] { fitter->set_horizontalFit(ContentSizeFitter::FitMode::Unconstrained); }},
    };
    for (const auto& [what, set] : sames)
    {
        set();
        EXPECT_FALSE(Queued()) << what;
    }
    group->set_spacing(5);
    EXPECT_TRUE(Queued());
    Frame();
    EXPECT_FALSE(Queued());

    // Changed from inside the layout stage: the rebuild of this frame has already been taken.
    Ref<CanvasUpdateTestScripts::RecordingElement> during =
        MakeRect("During", {}, 1, 1)->AddComponent<CanvasUpdateTestScripts::RecordingElement>();
    during->m_OnRebuild = [&](QuarnEngine::UI::CanvasUpdate stage) {
        if (stage == QuarnEngine::UI::CanvasUpdate::Layout)
        {
            EXPECT_TRUE(CanvasUpdateRegistry::IsRebuildingLayout());
            group->set_spacing(25);
        }
    };
    CanvasUpdateRegistry::RegisterForLayoutRebuild(Ref<QuarnEngine::UI::ICanvasElement>(during.Get()));
    Frame();
    during->m_OnRebuild = nullptr;
    EXPECT_FALSE(Queued()) << "nothing marked in the frame of the change";
    nextFrame();
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(RectOf(holder)), 100.0f);
    EXPECT_FALSE(Queued());
    managers.Destroy();
}

class CanvasScalerTest : public LayoutTest
{
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        ResetScreenState();
        SetScreenDeviceFacts(ScreenDeviceFacts{});
        m_MadeScreenManager = GetScreenManagerPtr() == nullptr;
        if (m_MadeScreenManager)
            CreateScreenManager();
        m_Canvas->GetComponent<QuarnEngine::Canvas>()->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceOverlay);
    }
    void TearDown() override
    {
        if (m_MadeScreenManager)
            DestroyScreenManager();
        SetScreenDeviceFacts(ScreenDeviceFacts{});
        ResetScreenState();
        LayoutTest::TearDown();
    }
    static void SetScreen(int32_t width, int32_t height, float dpi)
    {
        ScreenDeviceFacts facts;
        facts.dpi = dpi;
        SetScreenDeviceFacts(facts);
        ReportResizeView(static_cast<uint32_t>(width), static_cast<uint32_t>(height), kScreenOrientationLandscapeLeft);
        SetCurrentResolution(width, height);
    }
    // What the scaler's every-frame message runs.
    static void Handle(const Ref<CanvasScaler>& scaler)
    {
        struct Hook : CanvasScaler
        {
            static void Run(CanvasScaler& s)
            {
                void (CanvasScaler::*handle)() = &Hook::Handle;
                (s.*handle)();
            }
        };
        Hook::Run(*scaler.Get());
    }
    bool m_MadeScreenManager = false;
};

// Scale with the screen size: a geometric blend of the two ratios, or the smaller or larger one.
TEST_F(CanvasScalerTest, TheFactorFollowsTheScreenAgainstTheReferenceResolution)
{
    struct Case
    {
        int32_t width, height;
        CanvasScaler::ScreenMatchMode match;
        float matchWidthOrHeight;
        float factor;
    };
    using Match = CanvasScaler::ScreenMatchMode;
    const Case cases[] = {
        {1600, 1200, Match::MatchWidthOrHeight, 0, 2},     {1600, 1200, Match::MatchWidthOrHeight, 1, 2},
        {1600, 1200, Match::MatchWidthOrHeight, 0.5f, 2},  {1600, 1200, Match::Expand, 0, 2},
        {1600, 1200, Match::Shrink, 0, 2},                 {1600, 600, Match::MatchWidthOrHeight, 0, 2},
        {1600, 600, Match::MatchWidthOrHeight, 1, 1},      {1600, 600, Match::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
        {1600, 600, Match::MatchWidthOrHeight, 7, 1},      {1600, 600, Match::Expand, 0, 1},
        {1600, 600, Match::Shrink, 0, 2},
    };
    Ref<CanvasScaler> scaler = m_Canvas->AddComponent<CanvasScaler>();
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    Ref<QuarnEngine::Canvas> canvas = m_Canvas->GetComponent<QuarnEngine::Canvas>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " mode " +
                     std::to_string(static_cast<int>(c.match)) + " match " + std::to_string(c.matchWidthOrHeight));
        SetScreen(c.width, c.height, 0);
        ASSERT_EQ(QuarnEngine::Screen::get_width(), c.width);
        scaler->set_screenMatchMode(c.match);
        scaler->set_matchWidthOrHeight(c.matchWidthOrHeight);
        Handle(scaler);
        EXPECT_NEAR(canvas->get_scaleFactor(), c.factor, 1e-5f);
        EXPECT_FLOAT_EQ(canvas->get_referencePixelsPerUnit(), 100.0f);
    }
}

TEST_F(CanvasScalerTest, PhysicalSizeNestedCanvasesAndTheSettersLimits)
{
    SetScreen(1280, 720, 0);
    Ref<QuarnEngine::Canvas> canvas = m_Canvas->GetComponent<QuarnEngine::Canvas>();
    Ref<CanvasScaler> scaler = m_Canvas->AddComponent<CanvasScaler>();
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    scaler->set_physicalUnit(CanvasScaler::Unit::Centimeters);
    Handle(scaler);
    EXPECT_NEAR(canvas->get_scaleFactor(), 96.0f / 2.54f, 1e-4f) << "the fallback dpi";
    EXPECT_NEAR(canvas->get_referencePixelsPerUnit(), 100.0f * 2.54f / 96.0f, 1e-4f);
    SetScreen(1280, 720, 144);
    scaler->set_physicalUnit(CanvasScaler::Unit::Points);
    Handle(scaler);
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 2.0f);

    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
    scaler->set_scaleFactor(0);
    EXPECT_FLOAT_EQ(scaler->get_scaleFactor(), 0.01f);
    scaler->set_scaleFactor(3);
    Handle(scaler);
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 3.0f);
    scaler->set_referenceResolution(Vector2{0.0f, -0.000001f});
    EXPECT_EQ(scaler->get_referenceResolution(), (Vector2{0.00001f, -0.00001f}));
    EXPECT_EQ(scaler->get_referenceResolution().x, 0.00001f);
    EXPECT_EQ(scaler->get_referenceResolution().y, -0.00001f);
    scaler->set_defaultSpriteDPI(0);
    EXPECT_FLOAT_EQ(scaler->get_defaultSpriteDPI(), 1.0f);

    // Disabling writes the defaults back.
    scaler->set_enabled(false);
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 1.0f);

    // A scaler on a canvas nested in another canvas changes nothing.
    Object nested = MakeRect("Nested", {}, 100, 100);
    Ref<QuarnEngine::Canvas> inner = nested->AddComponent<QuarnEngine::Canvas>();
    inner->set_scaleFactor(1.5f);
    Ref<CanvasScaler> nestedScaler = nested->AddComponent<CanvasScaler>();
    nestedScaler->set_scaleFactor(4);
    Handle(nestedScaler);
    EXPECT_FALSE(inner->get_isRootCanvas());
    EXPECT_FLOAT_EQ(inner->get_scaleFactor(), 1.5f);

    // A world-space canvas takes the dynamic pixels per unit whatever the mode.
    scaler->set_enabled(true);
    canvas->set_renderMode(QuarnEngine::RenderMode::WorldSpace);
    scaler->set_dynamicPixelsPerUnit(2.5f);
    Handle(scaler);
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 2.5f);
}

// A target display outside the list of displays falls back to the main screen's size.
TEST_F(CanvasScalerTest, ATargetDisplayOutsideTheListUsesTheMainScreen)
{
    SetScreen(1600, 1200, 0);
    Ref<CanvasScaler> scaler = m_Canvas->AddComponent<CanvasScaler>();

    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    Ref<QuarnEngine::Canvas> canvas = m_Canvas->GetComponent<QuarnEngine::Canvas>();
    ASSERT_EQ(QuarnEngine::Display::get_displays()->Length(), 1);
    static_cast<::Canvas*>(canvas->GetCachedPtr())->SetTargetDisplay(3);
    ASSERT_EQ(canvas->get_targetDisplay(), 3);
    Handle(scaler);
    EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), 2.0f);
}
} // namespace LayoutGroupTests
