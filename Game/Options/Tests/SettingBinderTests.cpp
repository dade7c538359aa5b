// Setting binders over number fields: the range binder's counts that never meet, sizeLow's empty range at
// countLow 1, the extents by the holder's switch, the int binder's truncation toward zero, enabling that
// shows the setting and writes nothing back; and the setting toggle of an unavailable setting.
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Options/Binders/FloatSettingBinder.h"
#include "Game/Options/Binders/IntSettingBinder.h"
#include "Game/Options/Binders/RangeSettingBinder.h"
#include "Game/Options/Binders/SettingToggle.h"
#include "Game/Options/NumericField.h"
#include "Game/Settings/Values/FloatSettings.h"
#include "Game/Settings/Values/IntSettings.h"
#include "Game/Settings/Values/RangeSettings.h"
#include "Game/Settings/Values/SettingsHolderSource.h"
#include "Game/Settings/Values/SwitchSetting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace SettingBinderTests
{
using namespace Brenvik;

// The holder carries the float, int and switch settings and is reached from the screen through
// SettingsHolderSource. The range settings sit on an object of their own, outside the holder. Bind
// puts each field below the screen so that its binder can find the holder from there.
class SettingBinderTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        Make("culture")->AddComponent<CultureSource>();
        holder = Make("holder");
        floats = holder->AddComponent<FloatSettings>();
        ints = holder->AddComponent<IntSettings>();
        switchSetting = holder->AddComponent<SwitchSetting>();
        range = Make("range")->AddComponent<RangeSettings>();
        screen = Make("screen");
        screen->AddComponent<SettingsHolderSource>()->holder = holder;
        // The settings get two frames to start before a test binds a field to them.
        RunFrames(2);
    }
    void TearDown() override
    {
        // The fixture drops its references before the base class takes the scene down, so none of
        // them outlasts its object.
        holder = nullptr;
        screen = nullptr;
        floats = nullptr;
        ints = nullptr;
        switchSetting = nullptr;
        range = nullptr;
        MenuSceneFixture::TearDown();
    }
    // A number field with a binder of type B and this selector, below the screen, initialised.
    template <class B> Ref<NumericField> Bind(int32_t selector, float min = -100.0f, float max = 100.0f)
    {
        Ref<QuarnEngine::GameObject> object = Make("field", screen);
        // The field is inactive while its input, range and selector are set, so the binder starts
        // with the right selector and finds a complete control. The default range of -100 to 100
        // is wide enough for the number binders' tests; the range binder replaces it with its own.
        object->SetActive(false);
        Ref<NumericField> field = object->AddComponent<NumericField>();
        field->input = object->AddComponent<Veldtype::VLD_InputField>();
        field->set_Min(min);
        field->set_Max(max);
        object->AddComponent<B>()->selector = selector;
        object->SetActive(true);
        RunFrames(3);
        // Status 2 is expected once initialisation is done. Without it, later checks would read a
        // control that the binder has not filled yet.
        EXPECT_EQ(object->GetComponent<B>()->get_Status(), 2);
        return field;
    }
    Ref<QuarnEngine::GameObject> holder;
    Ref<QuarnEngine::GameObject> screen;
    Ref<FloatSettings> floats;
    Ref<IntSettings> ints;
    Ref<SwitchSetting> switchSetting;
    Ref<RangeSettings> range;
};

TEST_F(SettingBinderTest, TheRangeBinderKeepsTheCountsApartAndSetsTheControlsRange)
{
    struct Case
    {
        const char* what;
        int32_t selector;
        int32_t countLow, countHigh;
        bool switchOn;
        float typed;
        float min, max, shown;
        int32_t storedLow, storedHigh;
    };
    // Selector 0 edits countLow, 1 countHigh, 2 sizeLow and 4 extentLow. The counts stay at least
    // one apart, and the one being typed wins: 15 against a countHigh of 8 pushes that to 16, and
    // 2 against a countLow of 3 pushes that to 1. An empty range of 0 to 0 shows 0 although the
    // stored size is 1 or the extent 5.
    const Case cases[] = {
        {"countLow 15 raises countHigh to 16", 0, 3, 8, false, 15.0f, 1.0f, 15.0f, 3.0f, 15, 16},
        {"countHigh 2 lowers countLow to 1", 1, 3, 8, false, 2.0f, 2.0f, 16.0f, 8.0f, 1, 2},
        {"sizeLow at countLow 1: 0 to 0, shows 0", 2, 1, 8, false, 5.0f, 0.0f, 0.0f, 0.0f, 1, 8},
        {"sizeLow at countLow 3", 2, 3, 8, false, 5.0f, 0.5f, 10.0f, 1.0f, 3, 8},
        {"extentLow with the switch on", 4, 3, 8, true, 7.0f, 5.0f, 10.0f, 5.0f, 3, 8},
        {"extentLow with the switch off", 4, 3, 8, false, 7.0f, 0.0f, 0.0f, 0.0f, 3, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases share one settings object and typing changes it, the first case leaving 15 and
        // 16 behind, so the fields are set afresh each time. This comes before Bind because the
        // control takes its range and value from them.
        range->countLow = c.countLow;
        range->countHigh = c.countHigh;
        range->sizeLow = 1.0f;
        range->extentLow = 5.0f;
        switchSetting->enabled = c.switchOn;
        Ref<NumericField> field = Bind<RangeSettingBinder>(c.selector);
        EXPECT_FLOAT_EQ(field->get_Min(), c.min);
        EXPECT_FLOAT_EQ(field->get_Max(), c.max);
        EXPECT_FLOAT_EQ(field->get_Value(), c.shown);
        // Has to be checked before SetValue, while showing is the only thing that could have
        // changed the count.
        EXPECT_EQ(range->countLow, c.countLow) << "showing writes nothing back";
        field->SetValue(c.typed);
        EXPECT_EQ(range->countLow, c.storedLow);
        EXPECT_EQ(range->countHigh, c.storedHigh);
        // Destroyed at once, so this binder is gone before the next case changes the same
        // settings.
        QuarnEngine::Object::DestroyImmediate(field->get_gameObject());
    }
}

TEST_F(SettingBinderTest, AChangeOfCountLowThroughItsBinderReconfiguresTheSizeLowControl)
{
    range->countLow = 3;
    range->countHigh = 8;
    range->sizeLow = 2.0f;
    Ref<NumericField> count = Bind<RangeSettingBinder>(0);
    Ref<NumericField> size = Bind<RangeSettingBinder>(2);
    EXPECT_FLOAT_EQ(size->get_Max(), 10.0f);
    struct Step
    {
        float typed;
        float min, max, shown;
    };
    // Typing 1 closes the size range to 0 to 0 and the control shows 0, while the stored size
    // stays 2. Typing 4 opens it to 0.5 to 10 and the 2 comes back; had the 0 been stored, the
    // control could not show 2 here.
    const Step steps[] = {{1.0f, 0.0f, 0.0f, 0.0f}, {4.0f, 0.5f, 10.0f, 2.0f}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.typed);
        count->SetValue(step.typed);
        // The change is made through one binder and has to reach the other, which gets two frames
        // to set up its control again.
        RunFrames(2);
        EXPECT_FLOAT_EQ(size->get_Min(), step.min);
        EXPECT_FLOAT_EQ(size->get_Max(), step.max);
        EXPECT_FLOAT_EQ(size->get_Value(), step.shown);
        EXPECT_FLOAT_EQ(range->sizeLow, 2.0f) << "reconfiguring writes nothing back";
    }
}

TEST_F(SettingBinderTest, ARangeChangeTellsTheCurrentLevelOnceAndNothingWithoutOne)
{
    range->countLow = 3;
    range->countHigh = 8;
    // The order of this test matters: each field is bound before the next piece, the source and
    // then the level, exists or is set.
    Ref<NumericField> withoutSource = Bind<RangeSettingBinder>(1);
    withoutSource->SetValue(9.0f);
    EXPECT_EQ(range->countHigh, 9) << "a screen outside a level stores without a level to tell";

    Ref<LevelSource> source = Make("level source")->AddComponent<LevelSource>();
    Ref<NumericField> noLevel = Bind<RangeSettingBinder>(0);
    noLevel->SetValue(4.0f);
    EXPECT_EQ(range->countLow, 4) << "a source without a current level";

    auto prerequisites = ScriptRuntime::New<System::Collections::Generic::List<CatalogEntry>>();
    Ref<LevelEntry> level = ScriptRuntime::New<LevelEntry>(System::String::FromUtf8("level-1"), Ref<System::Object>(),
                                                           Ref<System::Object>(), prerequisites, 1, 1, 0);
    int told = 0;
    level->AddListener(Ostrevan::NotifierCallback::FromLambda([&told](Ostrevan::ChangeNotifier*) { ++told; }));
    source->set_CurrentLevel(level);
    // The two earlier fields are still alive and bound to the same settings, so the single call
    // counted below also shows that they do not tell the level a second time.
    Ref<NumericField> count = Bind<RangeSettingBinder>(0);
    EXPECT_EQ(told, 0) << "showing the value tells nothing";
    // 5 stays below the countHigh of 9 stored earlier, so just one count changes.
    count->SetValue(5.0f);
    EXPECT_EQ(range->countLow, 5);
    EXPECT_EQ(told, 1);
}

TEST_F(SettingBinderTest, TheNumberBindersStoreTheirSelectedField)
{
    Ref<NumericField> whole = Bind<IntSettingBinder>(0);
    // 3.9 becomes 3 and -3.9 becomes -3. Rounding would give 4 and -4, and rounding down would
    // give -4 for the second.
    whole->SetValue(3.9f);
    EXPECT_EQ(ints->first, 3);
    whole->SetValue(-3.9f);
    EXPECT_EQ(ints->first, -3);
    EXPECT_EQ(ints->second, 0);
    // Selector 0 of the float binder edits the second field, unlike the int binder, where it edits
    // the first. The value is stored before binding so that the control has something to show.
    floats->second = 0.25f;
    Ref<NumericField> number = Bind<FloatSettingBinder>(0);
    EXPECT_FLOAT_EQ(number->get_Value(), 0.25f);
    number->SetValue(0.75f);
    EXPECT_FLOAT_EQ(floats->second, 0.75f);
    EXPECT_FLOAT_EQ(floats->first, 0.0f);
}

TEST_F(SettingBinderTest, AToggleOfAnUnavailableSettingIsNotInteractableAndShowsOn)
{
    for (bool available : {false, true})
    {
        SCOPED_TRACE(available);
        switchSetting->available = available;
        // The setting is off in both rounds, so an unavailable one that shows on does not take
        // this from the stored value.
        switchSetting->enabled = false;
        Ref<QuarnEngine::GameObject> object = Make("toggle", screen);
        object->SetActive(false);
        Ref<QuarnEngine::UI::Toggle> toggle = object->AddComponent<QuarnEngine::UI::Toggle>();
        object->AddComponent<SettingToggle>();
        object->SetActive(true);
        RunFrames(3);
        EXPECT_EQ(toggle->get_interactable(), available);
        EXPECT_EQ(toggle->get_isOn(), !available);
        EXPECT_FALSE(switchSetting->enabled) << "showing writes nothing back";
        if (available)
        {
            // The toggle is off here, so this is a real change and reaches the setting.
            toggle->set_isOn(true);
            EXPECT_TRUE(switchSetting->enabled);
        }
        QuarnEngine::Object::DestroyImmediate(object);
    }
}
} // namespace SettingBinderTests
} // namespace GameTests
