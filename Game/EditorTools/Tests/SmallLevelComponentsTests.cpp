// The small level components: the keyed record set-up fills the keyed settings' table at start (a key
// it lacks reads as the default record), and a path flip mirrors its object from its sign source at
// initialisation and on every change of the path while enabled.
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/EditorTools/KeyedRecordSetup.h"
#include "Game/EditorTools/KeyedSettings.h"
#include "Game/EditorTools/PathFlip.h"
#include "Game/EditorTools/SignSource.h"
#include "Game/LevelData/PolylinePath.h"
#include "ScriptAPI/Core/Transform.h"

namespace GameTests
{
using Brenvik::KeyedRecord;

namespace
{
// Builds a record in one expression; its fields are filled by an explicit Ctor call on a local
// value.
KeyedRecord Record(int32_t a, int32_t b, float c, int32_t d)
{
    KeyedRecord record;
    record.Ctor(a, b, c, d);
    return record;
}

// Helpers for components that need frames to start and a path that can be changed. The first test
// works with settings and their set-up, the second with a path, a sign source and a flip on one
// object.
class SmallLevelComponentsTest : public BridgeSceneFixture
{
public:
    void Frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
            RunFrame();
    }
    // Gives the path the same two points each time. What the flip reacts to is therefore the
    // change notice of SetPoints and not a difference in the points.
    void MovePath(const Ref<Brenvik::PolylinePath>& path)
    {
        auto points = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PathPoint>>();
        Brenvik::PathPoint a;
        a.Ctor(0.0f, 0.0f, 0.0f);
        Brenvik::PathPoint b;
        b.Ctor(4.0f, 1.0f, 0.0f);
        points->Add(a);
        points->Add(b);
        path->SetPoints(points, false);
    }
};
} // namespace

TEST_F(SmallLevelComponentsTest, TheKeyedSetUpFillsTheTableAtStartAndMissingKeysReadTheDefault)
{
    Ref<Brenvik::KeyedSettings> settings = Make("Settings")->AddComponent<Brenvik::KeyedSettings>();
    // Reading before any table exists gives a usable record and does not fail.
    EXPECT_EQ(settings->Read(1), Record(0, 2, 2.0f, 0)) << "no table yet";
    Ref<Brenvik::KeyedRecordSetup> setup = Make("Set-up")->AddComponent<Brenvik::KeyedRecordSetup>();
    Frames(2);
    EXPECT_EQ(settings->Read(1), Record(0, 1, 0.0f, 0));
    EXPECT_EQ(settings->Read(2), Record(0, 2, 0.0f, 0));
    // The set-up fills keys 1 and 2, so 3 is the first key the table lacks.
    EXPECT_EQ(settings->Read(3), KeyedRecord::get_Default());

    // Kept to show that Setup builds a new table and does not empty this one: whoever still holds
    // the old table goes on seeing its 2 entries.
    auto oldTable = settings->table;
    setup->first = Record(4, 5, 6.5f, 7);
    // Called directly, so the new value of the first record is in the settings without another
    // frame.
    setup->Setup();
    EXPECT_NE(settings->table.GetObject(), oldTable.GetObject()) << "a new table replaces the old one";
    EXPECT_EQ(settings->Read(1), Record(4, 5, 6.5f, 7));
    EXPECT_EQ(oldTable->get_Count(), 2);
}

TEST_F(SmallLevelComponentsTest, APathFlipFollowsTheSignOfItsSourceOnEveryPathChangeWhileEnabled)
{
    Ref<QuarnEngine::GameObject> holder = Make("Flipped");
    // Three different sizes on x and y and a z of its own, so it shows that the flip changes the
    // sign of y, keeps its size of 3 and leaves x at 2.
    holder->get_transform()->set_localScale(QuarnEngine::Vector3{2.0f, 3.0f, 1.0f});
    Ref<Brenvik::PolylinePath> path = holder->AddComponent<Brenvik::PolylinePath>();
    Ref<Brenvik::SignSource> sign = holder->AddComponent<Brenvik::SignSource>();
    // Set before the flip is added, because the flip reads it when it initialises. Zero is the
    // border case and counts with the positive values.
    sign->value = 0.0f;
    Ref<Brenvik::PathFlip> flip = holder->AddComponent<Brenvik::PathFlip>();
    Frames(2);
    ASSERT_EQ(flip->path.GetObject(), path.GetObject()) << "found on its object at initialisation";
    // Reads the scale afresh on each call, as the flip writes it between the checks.
    auto scale = [&] { return holder->get_transform()->get_localScale(); };
    EXPECT_EQ(scale().y, -3.0f) << "a source of 0 points y down";
    EXPECT_EQ(scale().x, 2.0f);

    // Changing the source does nothing by itself; the flip reads it when the path changes on the
    // next line.
    sign->value = -0.5f;
    MovePath(path);
    EXPECT_EQ(scale().y, 3.0f) << "a negative source points y up, at the path's change";

    flip->set_enabled(false);
    // A value of 1 asks for -3, so the y of 3 after the path change shows that the disabled flip
    // did not react.
    sign->value = 1.0f;
    MovePath(path);
    EXPECT_EQ(scale().y, 3.0f) << "a disabled flip does not follow";
    flip->set_enabled(true);
    // A further path change after enabling makes the flip catch up with the value set while it was
    // disabled.
    MovePath(path);
    EXPECT_EQ(scale().y, -3.0f);
}
} // namespace GameTests
