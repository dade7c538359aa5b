// The keepers of decoration: children held in place once the keeper's movement adds up past 0.001,
// and the world scale kept unless it is zero; the font assignment taking the first pair of its key and
// keeping the font for an unknown key; the object kind source holding the editor's kind of its id.
#include "Game/EditorTools/ObjectKindSource.h"
#include "Game/Menus/ChildPositionKeeper.h"
#include "Game/Menus/ScaleKeeper.h"
#include "Game/Settings/FontAssignment.h"
#include "Game/Settings/FontTable.h"
#include "Game/Settings/FontTableEntry.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace GameTests
{
namespace MenuKeeperTests
{
using QuarnEngine::Vector3;

// Covers small scene helpers that correct or fill in something on their object: positions, scale,
// a font, an object kind. Each test builds the helper with its data, triggers it by a frame, a
// direct call or by enabling it, and checks the object afterwards. Where the order matters the
// object is kept inactive, or the helper disabled, until its data is in place. The lookup tests
// hold a duplicate and an unknown key or id, to fix which one wins and what a miss leaves.
class MenuKeeperTest : public SimulationSceneFixture
{
};

TEST_F(MenuKeeperTest, ChildrenStayUntilTheKeepersMovementAddsUpPastOneThousandth)
{
    Ref<QuarnEngine::GameObject> keeperObject = Make("keeper");
    Ref<QuarnEngine::GameObject> child = Make("child", keeperObject);
    child->get_transform()->set_localPosition(Vector3{1.0f, 0.0f, 0.0f});
    Ref<Brenvik::ChildPositionKeeper> keeper = keeperObject->AddComponent<Brenvik::ChildPositionKeeper>();
    // The first frame lets the keeper record where it stands; the movements below are measured
    // from that record.
    RunFrame();
    ASSERT_TRUE(keeper->initialized);
    // How far the keeper moves in this step, and where the child must then stand relative to it.
    struct Step
    {
        float moveX;
        float childLocalX; // after the frame
    };
    // The distance is taken from the last record, not from the previous frame: the third move is
    // only 0.0002, but it brings the total to 0.0011, so the child goes from 1 to 0.9989. That
    // renews the record, and the move of 0.5 then gives 0.9989 - 0.5 = 0.4989.
    const Step steps[] = {
        {0.0005f, 1.0f},    // at most 0.001 away: nothing moves, the record stays
        {0.0004f, 1.0f},    // 0.0009 in all
        {0.0002f, 0.9989f}, // 0.0011 in all: the child moves back by all of it
        {0.5f, 0.4989f},
    };
    float x = 0.0f;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "move " << s.moveX);
        x += s.moveX;
        keeperObject->get_transform()->set_position(Vector3{x, 0.0f, 0.0f});
        RunFrame();
        EXPECT_NEAR(child->get_transform()->get_localPosition().x, s.childLocalX, 1e-5f);
        // Below the threshold the child is carried along, so its world position may be off by up
        // to 0.001, as after the second step, where it stands at 1.0009.
        EXPECT_NEAR(child->get_transform()->get_position().x, 1.0f, 1.0e-3f) << "never further than the threshold";
    }
}

TEST_F(MenuKeeperTest, ScaleKeeperGivesTheWorldScaleUnlessItIsZero)
{
    Ref<QuarnEngine::GameObject> parent = Make("parent");
    // The parent scales by 2 and 4, so a world scale of 1 needs a local scale of 0.5 in x and 0.25
    // in y. The test relies on the keeper's default world scale being 1.
    parent->get_transform()->set_localScale(Vector3{2.0f, 4.0f, 1.0f});
    Ref<QuarnEngine::GameObject> go = Make("kept", parent);
    Ref<Brenvik::ScaleKeeper> keeper = go->AddComponent<Brenvik::ScaleKeeper>();
    keeper->Apply();
    const Vector3 world = go->get_transform()->get_lossyScale();
    EXPECT_NEAR(world.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.y, 1.0f, 1e-5f);
    keeper->worldScale = Vector3{};
    // A scale that neither the first Apply nor a zero world scale would produce, so finding it
    // unchanged shows that Apply left it alone.
    go->get_transform()->set_localScale(Vector3{3.0f, 3.0f, 3.0f});
    keeper->Apply();
    EXPECT_EQ(go->get_transform()->get_localScale().x, 3.0f) << "a zero world scale leaves the scale";
}
TEST_F(MenuKeeperTest, FontAssignmentTakesTheFirstPairOfItsKeyAndAnUnknownKeyKeepsTheFont)
{
    auto makeFont = []
    {
        return ScriptRuntime::Cast<Veldtype::VLD_FontAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_FontAsset>()).Get());
    };
    const Ref<Veldtype::VLD_FontAsset> kept = makeFont(), title = makeFont(), body = makeFont(), second = makeFont();
    Ref<Brenvik::FontTable> table = Make("fonts")->AddComponent<Brenvik::FontTable>();
    // "title" appears twice with different fonts, so a lookup that took the last pair would give
    // the wrong one.
    const std::pair<const char*, Ref<Veldtype::VLD_FontAsset>> pairs[] = {
        {"title", title}, {"body", body}, {"title", second}};
    for (const auto& [key, font] : pairs)
    {
        Ref<Brenvik::FontTableEntry> entry = ScriptRuntime::New<Brenvik::FontTableEntry>();
        entry->key = System::String::FromUtf8(key);
        entry->font = font;
        table->fonts->Add(entry);
    }
    struct Case
    {
        const char* key;
        Veldtype::VLD_FontAsset* font; // after the assignment is enabled
    };
    // "Title" must keep the font: keys are compared with their case.
    const Case cases[] = {
        {"title", title.Get()}, {"body", body.Get()}, {"Title", kept.Get()}, {"none", kept.Get()}, {"", kept.Get()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        Ref<QuarnEngine::GameObject> go = Make("text");
        go->SetActive(false);
        Ref<Veldtype::VLD_Text> text = go->AddComponent<Veldtype::VLD_Text>();
        text->set_font(kept);
        Ref<Brenvik::FontAssignment> assignment = go->AddComponent<Brenvik::FontAssignment>();
        assignment->key = System::String::FromUtf8(c.key);
        // Disabled before its object is activated, so that the assignment does its work at the
        // set_enabled call further down and not together with the text.
        assignment->set_enabled(false);
        // The text's own enable marks it all dirty: only the assignment's marks are looked at.
        go->SetActive(true);
        text->ClearDirty();
        assignment->set_enabled(true);
        EXPECT_EQ(text->get_font().Get(), c.font);
        // A key without a pair must not even mark the text, so a miss costs no new layout.
        EXPECT_EQ(text->IsLayoutDirty(), c.font != kept.Get()) << "a new font marks layout and vertices";
    }
    // The fonts are assets made by CreateInstance, not scene objects from Make, so the test
    // destroys them itself.
    for (const Ref<Veldtype::VLD_FontAsset>& font : {kept, title, body, second})
        QuarnEngine::Object::DestroyImmediate(font);
}

TEST_F(MenuKeeperTest, TheObjectKindSourceHoldsTheEditorsFirstKindOfItsIdOrNone)
{
    Ref<QuarnEngine::GameObject> editorObject = Make("Level Editor");
    editorObject->SetActive(false);
    Ref<Brenvik::LevelEditor> editor = editorObject->AddComponent<Brenvik::LevelEditor>();
    // Id 4 is listed twice, and the first entry, "portal", must win. Id 5, asked for below, is not
    // listed.
    const std::pair<int32_t, const char*> kinds[] = {{4, "portal"}, {7, "switch"}, {4, "other portal"}};
    for (const auto& [id, nameKey] : kinds)
    {
        Ref<Brenvik::EditorObjectKind> kind = ScriptRuntime::New<Brenvik::EditorObjectKind>();
        kind->id = Brenvik::EditorObjectKinds::FromNumber(id);
        kind->nameKey = System::String::FromUtf8(nameKey);
        editor->objectKinds->Add(kind);
    }
    struct Case
    {
        int32_t kindId;
        const char* nameKey; // null: no kind
    };
    const Case cases[] = {{4, "portal"}, {7, "switch"}, {5, nullptr}};
    std::vector<Ref<Brenvik::ObjectKindSource>> sources;
    for (const Case& c : cases)
    {
        // The sources sit below the inactive editor object, so they wake together with it, when
        // the kinds and their own ids are set. They are stored in the order of the cases, and the
        // loop below pairs them by index.
        Ref<Brenvik::ObjectKindSource> source = Make("kind", editorObject)->AddComponent<Brenvik::ObjectKindSource>();
        source->kindId = Brenvik::EditorObjectKinds::FromNumber(c.kindId);
        sources.push_back(source);
    }
    editorObject->SetActive(true);
    RunFrame();
    RunFrame();
    for (size_t i = 0; i < sources.size(); ++i)
    {
        SCOPED_TRACE(cases[i].kindId);
        // The test never assigns the editor, so the source must have found it by itself.
        ASSERT_EQ(sources[i]->source.Get(), editor.Get());
        // Called directly, so the value read next is up to date however many frames have run.
        sources[i]->Update();
        Ref<Brenvik::EditorObjectKind> kind = sources[i]->get_Value();
        if (cases[i].nameKey == nullptr)
        {
            EXPECT_FALSE(kind);
            continue;
        }
        ASSERT_TRUE(kind);
        EXPECT_EQ(kind->nameKey->ToUtf8(), cases[i].nameKey);
    }
}
} // namespace MenuKeeperTests
} // namespace GameTests
