// The listener set: listeners switched on and off in place, called once each per Invoke in the order
// first added, and changes made during an Invoke counting from the next one.
#include "Libraries/StandardScripts/Refresh/ListenerSet.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsTestScripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace StandardScriptsTests
{
using Ostrevan::ChangeCallback;
using Ostrevan::ListenerSet;

namespace
{
// A listener appending its label to the log.
Ref<ChangeCallback> Recording(std::vector<std::string>& log, std::string label)
{
    // The log is held by reference and must outlive the callback's last call, while label is
    // copied because the parameter ends with this function.
    return ChangeCallback::FromLambda([&log, label](Ostrevan::IChangeSource*) { log.push_back(label); });
}
} // namespace

TEST(ListenerSet, AddRemoveAddKeepsOneEnabledEntryCalledOncePerInvoke)
{
    Ref<ListenerSet> set = ScriptRuntime::New<ListenerSet>();
    std::vector<std::string> log;
    Ref<ChangeCallback> a = Recording(log, "a");
    Ref<ChangeCallback> b = Recording(log, "b");
    set->Add(a);
    set->Add(b);
    set->Remove(a);
    set->Invoke(Ref<Ostrevan::IChangeSource>(set));
    // Only "b" is heard, because Remove switches the entry of a off instead of erasing it.
    EXPECT_EQ(log, std::vector<std::string>{"b"}) << "a removed listener is not called";
    EXPECT_EQ(set->listeners->get_Count(), 2) << "it keeps its entry";

    // Add must find the switched-off entry and enable it where it stands. Appending a new one
    // would log "b" before "a" and raise the count to 3.
    set->Add(a);
    log.clear();
    set->Invoke(Ref<Ostrevan::IChangeSource>(set));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"})) << "enabled again in its first place, once";
    EXPECT_EQ(set->listeners->get_Count(), 2);

    set->Remove(Recording(log, "never added"));
    EXPECT_EQ(set->listeners->get_Count(), 2) << "removing an unknown listener changes nothing";
}

TEST(ListenerSet, ListenersHearTheChangedObject)
{
    Ref<ListenerSet> set = ScriptRuntime::New<ListenerSet>();
    set->set_Level(3);
    Ostrevan::IChangeSource* heard = nullptr;
    set->AddChangeListener(ChangeCallback::FromLambda([&](Ostrevan::IChangeSource* changed) { heard = changed; }));
    set->Invoke(Ref<Ostrevan::IChangeSource>(set));
    // The cast yields the set's IChangeSource base, the same pointer type the callback stored.
    // Because heard starts as null, a callback that never ran fails here too.
    EXPECT_EQ(heard, static_cast<Ostrevan::IChangeSource*>(set.Get()));
    EXPECT_EQ(static_cast<Ostrevan::IChangeSource*>(set.Get())->get_Level(), 3);
}

TEST(ListenerSet, ListenersAddedOrRemovedDuringAnInvokeCountFromTheNextOne)
{
    Ref<ListenerSet> set = ScriptRuntime::New<ListenerSet>();
    std::vector<std::string> log;
    Ref<ChangeCallback> late = Recording(log, "late");
    Ref<ChangeCallback> second = Recording(log, "second");
    // This listener changes the set while Invoke is walking it. It does so again on the second
    // Invoke, so adding late when it is already enabled must not make it run twice.
    set->Add(ChangeCallback::FromLambda(
        [&](Ostrevan::IChangeSource*)
        {
            log.push_back("first");
            set->Add(late);
            set->Remove(second);
        }));
    set->Add(second);
    set->Invoke(Ref<Ostrevan::IChangeSource>(set));
    // The removed second is still called although its turn comes after the removal, and late waits
    // although it was added before the walk ended.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    set->Invoke(Ref<Ostrevan::IChangeSource>(set));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}
} // namespace StandardScriptsTests
