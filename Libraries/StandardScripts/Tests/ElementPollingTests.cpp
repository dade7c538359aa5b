// Polling on a UI element's scheduler: the scheduler runs items only while their element is attached to
// a panel and until their stop condition; the condition watcher and the value binding built on it; the
// element's style-sheet set and the library's style sheet.
#include "Libraries/StandardScripts/Controls/ConditionWatcher.h"
#include "Libraries/StandardScripts/Controls/ElementValueBinding.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"
#include "ScriptAPI/Core/ScriptableObject.h"

namespace StandardScriptsTests
{
using Ostrevan::ConditionWatcher;
using Ostrevan::ElementValueBinding;
using QuarnEngine::UIElements::Panel;
using QuarnEngine::UIElements::UiStyleSheet;
using QuarnEngine::UIElements::VisualElement;

// Steps frames and counts the callbacks that an element's scheduler makes, first for plain items,
// then for ConditionWatcher and ElementValueBinding, which are also polled by hand. Elements that
// must run items come from MakeAttached, which records them so that TearDown can detach them. The
// style-sheet tests need no panel and use elements outside any tree.
class ElementPollingTest : public StandardScriptsFixture
{
protected:
    // Detached, the test's items stop: their callbacks refer to the test's locals, and later tests run
    // frames too.
    void TearDown() override
    {
        for (Ref<VisualElement>& element : m_Attached)
            element->RemoveFromHierarchy();
        StandardScriptsFixture::TearDown();
    }
    // An element attached to a new panel's tree.
    Ref<VisualElement> MakeAttached()
    {
        // Each call makes a new panel and m_Panel keeps only the latest, so a test that puts an
        // element back through m_Panel should make just one.
        m_Panel = ScriptRuntime::New<Panel>();
        Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
        m_Panel->get_visualTree()->Add(element);
        m_Attached.push_back(element);
        return element;
    }

    Ref<Panel> m_Panel;
    std::vector<Ref<VisualElement>> m_Attached;
};

TEST_F(ElementPollingTest, ItemRunsOnlyWhileAttachedAndUntilItsStopConditionWhenFramesRun)
{
    Ref<VisualElement> element = MakeAttached();
    int runs = 0;
    bool stop = false;
    element->get_schedule()
        ->Execute(System::Action<>::FromLambda([&runs] { ++runs; }))
        ->Every(0)
        ->Until(System::Func<bool()>::FromLambda([&stop] { return stop; }));
    RunFrame();
    RunFrame();
    EXPECT_EQ(runs, 2);
    // Leaving the panel pauses the item without dropping it: the count stays at 2 while detached
    // and goes on to 3 once the element is back in the tree.
    element->RemoveFromHierarchy();
    RunFrame();
    EXPECT_EQ(runs, 2);
    m_Panel->get_visualTree()->Add(element);
    RunFrame();
    EXPECT_EQ(runs, 3);
    // The condition is asked before the callback, so the frame in which it turns true adds no run.
    // It also ends the item for good: setting it back to false does not revive it, and the count
    // stays at 3.
    stop = true;
    RunFrame();
    stop = false;
    RunFrame();
    EXPECT_EQ(runs, 3);
}

TEST_F(ElementPollingTest, ItemWaitsItsIntervalWhenRepeating)
{
    Ref<VisualElement> element = MakeAttached();
    int runs = 0;
    // The interval is in milliseconds. Frames are about 33.3 ms apart, so the third comes 66.7 ms
    // after the first run, too early, and the fourth 100 ms after it. The next run would fall on
    // the seventh frame, past the end of the loop.
    element->get_schedule()->Execute(System::Action<>::FromLambda([&runs] { ++runs; }))->Every(90);
    for (int frame = 0; frame < 6; ++frame) // 1/30 s apart: runs at the first frame and the fourth
        RunFrame();
    EXPECT_EQ(runs, 2);
}

TEST_F(ElementPollingTest, WatcherReportsTheFirstAnswerThenOnlyChangesUntilStopped)
{
    Ref<VisualElement> element = MakeAttached();
    bool condition = false;
    std::vector<bool> reported;
    Ref<ConditionWatcher> watcher = ScriptRuntime::New<ConditionWatcher>(
        element, System::Func<bool()>::FromLambda([&condition] { return condition; }),
        System::Action<bool>::FromLambda([&reported](bool value) { reported.push_back(value); }), int64_t{0});
    RunFrame();
    RunFrame();
    // The first answer is reported even though it is false, as there is no earlier one to compare
    // it with; the second frame gives the same answer and adds nothing.
    EXPECT_EQ(reported, std::vector<bool>{false});
    condition = true;
    RunFrame();
    RunFrame();
    EXPECT_EQ(reported, (std::vector<bool>{false, true}));
    watcher->Stop();
    EXPECT_TRUE(watcher->IsStopped());
    condition = false;
    // The condition has changed again, so a live watcher would report it. After Stop neither a
    // poll by hand nor one from the scheduler does.
    watcher->Poll();
    RunFrame();
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_THROW(ScriptRuntime::New<ConditionWatcher>(Ref<VisualElement>(), Ref<ConditionWatcher::ConditionCallback>(),
                                                      Ref<ConditionWatcher::ChangedCallback>(), int64_t{0}),
                 ScriptRuntime::ManagedException);
}

// The two objects are of the same type and differ only in identity, which is what decides whether
// a value is delivered again.
TEST_F(ElementPollingTest, BindingDeliversOnlyAnotherObjectWhenPolled)
{
    Ref<VisualElement> element = MakeAttached();
    Ref<System::Object> first = ScriptRuntime::New<VisualElement>();
    Ref<System::Object> second = ScriptRuntime::New<VisualElement>();
    struct Case
    {
        const char* name;
        bool alternate;
        bool none;
        int delivered;
    };
    // Four polls give one delivery when the getter keeps returning the same object and four when
    // it alternates. A getter that returns null delivers that null once, because the first answer
    // counts whatever it is.
    for (const Case& c : {Case{"same object", false, false, 1}, Case{"alternating", true, false, 4},
                          Case{"none", false, true, 1}})
    {
        SCOPED_TRACE(c.name);
        int polls = 0;
        std::vector<System::Object*> delivered;
        Ref<ElementValueBinding> binding = ScriptRuntime::New<ElementValueBinding>(
            element, ElementValueBinding::Getter::FromLambda([&] {
                ++polls;
                // The counter goes up before the choice, so odd polls return the first object and
                // even polls the second; the check of the front element relies on this.
                return c.none ? Ref<System::Object>() : (c.alternate && polls % 2 == 0 ? second : first);
            }),
            ElementValueBinding::Setter::FromLambda([&delivered](Ref<System::Object> v) { delivered.push_back(v.GetObject()); }),
            int64_t{0});
        // No frame runs during this loop, so the deliveries come from these four calls and not
        // from the scheduler.
        for (int i = 0; i < 4; ++i)
            binding->Poll();
        EXPECT_EQ(static_cast<int>(delivered.size()), c.delivered);
        EXPECT_EQ(delivered.front(), c.none ? nullptr : first.GetObject());
        // The callbacks refer to locals of this loop pass while the element stays attached, so the
        // binding has to be stopped before the pass ends.
        binding->Stop();
        binding->Poll();
        RunFrame();
        EXPECT_EQ(static_cast<int>(delivered.size()), c.delivered);
    }
    EXPECT_THROW(ScriptRuntime::New<ElementValueBinding>(Ref<VisualElement>(), Ref<ElementValueBinding::Getter>(),
                                                         Ref<ElementValueBinding::Setter>(), int64_t{0}),
                 ScriptRuntime::ManagedException);
}

// Adding the same sheet twice leaves one entry and raises nothing, whereas null raises. Adding
// also marks the element's styles as dirty.
TEST_F(ElementPollingTest, StyleSheetSetAppendsOnceAndRefusesNullWhenAdding)
{
    Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
    Ref<UiStyleSheet> sheet = ScriptRuntime::Cast<UiStyleSheet>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<UiStyleSheet>()).Get());
    ASSERT_TRUE(sheet);
    element->get_styleSheets()->Add(sheet);
    element->get_styleSheets()->Add(sheet);
    EXPECT_EQ(element->get_styleSheets()->get_count(), 1);
    EXPECT_TRUE(element->get_stylesDirty());
    EXPECT_THROW(element->get_styleSheets()->Add(Ref<UiStyleSheet>()), ScriptRuntime::ManagedException);
    // The sheet belongs to no game object, so the test destroys it itself.
    QuarnEngine::Object::DestroyImmediate(sheet);
}

TEST_F(ElementPollingTest, MissingLibraryStyleSheetLogsOneErrorWhenAdded)
{
    Ref<VisualElement> element = ScriptRuntime::New<VisualElement>();
    Ostrevan::ComponentExtensions::AddStyleSheet(element);
    EXPECT_EQ(CountLogged("Could not add the style sheet"), 1);
    // The failed load ends in the logged error: no null reaches the set, whose Add would raise.
    EXPECT_EQ(element->get_styleSheets()->get_count(), 0);
}
} // namespace StandardScriptsTests
