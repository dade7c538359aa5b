// The event trigger: which entries an event fires (by trigger type, in list order, null callbacks
// skipped), how a raising callback ends the event's loop for the dispatch to log, and that its entries
// survive a copy of their object, as scene data is read back.
#include "Runtime/Export/Tests/UIControlFixture.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/EventSystems/EventExecution.h"
#include "ScriptAPI/UI/EventSystems/EventTrigger.h"

#include <functional>
#include <string>
#include <vector>

namespace EventTriggerTests
{
using QuarnEngine::UI::BaseEventData;
using QuarnEngine::UI::EventExecution;
using QuarnEngine::UI::EventTrigger;
using QuarnEngine::UI::EventTriggerEntry;
using QuarnEngine::UI::EventTriggerType;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
using Log = std::vector<std::string>;

Log s_Calls;

class EventTriggerTest : public UIControlTests::UIControlFixture
{
protected:
    void SetUp() override
    {
        UIControlFixture::SetUp();
        s_Calls.clear();
        m_Object = Object("Trigger");
        m_Trigger = m_Object->AddComponent<EventTrigger>();
    }

    Ref<EventTriggerEntry> Entry(EventTriggerType type, const char* name)
    {
        Ref<EventTriggerEntry> entry = ScriptRuntime::New<EventTriggerEntry>();
        entry->eventID = type;
        if (name != nullptr)
            entry->callback->AddListener(System::Action<BaseEventData*>::FromLambda([name](BaseEventData* data) {
                s_Calls.push_back(std::string(name) + (data != nullptr ? "" : ":null"));
            }));
        m_Trigger->get_triggers()->Add(entry);
        return entry;
    }

    Ref<QuarnEngine::GameObject> m_Object;
    Ref<EventTrigger> m_Trigger;
};

TEST_F(EventTriggerTest, AnEventFiresTheEntriesOfItsTypeInListOrder)
{
    Ref<EventTrigger::EntryList> triggers = m_Trigger->get_triggers();
    EXPECT_EQ(triggers->Count(), 0);
    EXPECT_EQ(m_Trigger->get_triggers().Get(), triggers.Get()) << "the list made on the first read is kept";
    EXPECT_TRUE(EventExecution::Execute<QuarnEngine::UI::IPointerClickHandler>(m_Object, Pointer(Vector2{1.0f, 1.0f})));
    EXPECT_EQ(s_Calls, Log{}) << "no entries";

    EXPECT_EQ(ScriptRuntime::New<EventTriggerEntry>()->eventID, EventTriggerType::PointerClick) << "a new entry's type is 4";
    EXPECT_EQ(static_cast<int32_t>(EventTriggerType::PointerClick), 4);
    Entry(EventTriggerType::PointerClick, "first");
    Entry(EventTriggerType::PointerDown, "down");
    Entry(EventTriggerType::PointerClick, nullptr)->callback = nullptr;
    Entry(EventTriggerType::PointerClick, "second");
    Entry(EventTriggerType::Submit, "submit");

    struct Case
    {
        const char* name;
        std::function<void()> send;
        Log fired;
    };
    const Case cases[] = {
        {"click", [&] { EventExecution::Execute<QuarnEngine::UI::IPointerClickHandler>(m_Object, Pointer(Vector2{})); },
         Log{"first", "second"}},
        {"down", [&] { EventExecution::Execute<QuarnEngine::UI::IPointerDownHandler>(m_Object, Pointer(Vector2{})); }, Log{"down"}},
        {"submit", [&] { m_Trigger->OnSubmit(ScriptRuntime::New<BaseEventData>(m_EventSystem)); }, Log{"submit"}},
        {"cancel", [&] { m_Trigger->OnCancel(ScriptRuntime::New<BaseEventData>(m_EventSystem)); }, Log{}},
        {"a drag fires nothing", [&] { m_Trigger->OnDrag(Pointer(Vector2{})); }, Log{}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Calls.clear();
        c.send();
        EXPECT_EQ(s_Calls, c.fired);
    }

    m_Trigger->set_enabled(false);
    s_Calls.clear();
    EventExecution::Execute<QuarnEngine::UI::IPointerClickHandler>(m_Object, Pointer(Vector2{}));
    EXPECT_EQ(s_Calls, Log{}) << "a disabled trigger is no handler";
}

// A raising callback ends its event's loop; the dispatch logs it and the next handler still runs.
TEST_F(EventTriggerTest, ARaisingCallbackEndsTheLoopAndTheDispatchLogsIt)
{
    Entry(EventTriggerType::PointerClick, "before");
    Ref<EventTriggerEntry> raising = Entry(EventTriggerType::PointerClick, nullptr);
    raising->callback->AddListener(System::Action<BaseEventData*>::FromLambda(
        [](BaseEventData*) { ScriptRuntime::ThrowInvalidOperation("the listener broke"); }));
    Entry(EventTriggerType::PointerClick, "after");
    Ref<EventTrigger> second = m_Object->AddComponent<EventTrigger>();
    Ref<EventTriggerEntry> other = ScriptRuntime::New<EventTriggerEntry>();
    other->callback->AddListener(System::Action<BaseEventData*>::FromLambda([](BaseEventData*) { s_Calls.push_back("next handler"); }));
    second->get_triggers()->Add(other);

    m_Log.Clear();
    EventExecution::Execute<QuarnEngine::UI::IPointerClickHandler>(m_Object, Pointer(Vector2{}));
    EXPECT_EQ(s_Calls, (Log{"before", "next handler"}));
    EXPECT_TRUE(m_Log.HasEntryContaining("the listener broke")) << m_Log.GetConsoleText().c_str();
}

// A copy of the object carries the entries with their types, as scene data restores them.
TEST_F(EventTriggerTest, CopiedEntriesKeepTheirTypes)
{
    Entry(EventTriggerType::Cancel, "cancel");
    Entry(EventTriggerType::PointerEnter, "enter");
    Entry(EventTriggerType::Move, "move");
    Ref<QuarnEngine::GameObject> copy = QuarnEngine::Object::Instantiate<QuarnEngine::GameObject>(m_Object);
    Ref<EventTrigger> copied = copy->GetComponent<EventTrigger>();
    ASSERT_TRUE(static_cast<bool>(copied));
    ASSERT_NE(copied.Get(), m_Trigger.Get());
    Ref<EventTrigger::EntryList> entries = copied->get_triggers();
    ASSERT_EQ(entries->Count(), 3);
    EXPECT_NE(entries.Get(), m_Trigger->get_triggers().Get());
    EXPECT_EQ((*entries)[0]->eventID, EventTriggerType::Cancel);
    EXPECT_EQ((*entries)[1]->eventID, EventTriggerType::PointerEnter);
    EXPECT_EQ((*entries)[2]->eventID, EventTriggerType::Move);
    EXPECT_TRUE(static_cast<bool>((*entries)[0]->callback));
}
} // namespace EventTriggerTests
