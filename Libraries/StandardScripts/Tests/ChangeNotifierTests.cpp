// Model objects' listener table: each listener runs once per notification, in the order first added;
// removal disables without losing the place, adding again enables.
#include "Libraries/StandardScripts/Models/ChangeNotifier.h"

#include <gtest/gtest.h>

#include <string>

namespace StandardScriptsTests
{
using Ostrevan::ChangeNotifier;
using Ostrevan::NotifierCallback;
using ScriptRuntime::Ref;

// Takes one notifier through a table of add and remove steps, notifies after every step and
// compares the letters its listeners appended to a shared string. The rows build on each other:
// the state left by one is the start of the next, so reordering them changes the expected strings.
TEST(ChangeNotifier, EnabledListenersRunOnceEachInTheirFirstOrderWhenNotified)
{
    Ref<ChangeNotifier> notifier = ScriptRuntime::New<ChangeNotifier>();
    std::string calls;
    auto listener = [&](char name) {
        return NotifierCallback::FromLambda([&calls, name, notifier](ChangeNotifier* sender) {
            // A wrong sender shows up as '?' in the compared string instead of needing a check of
            // its own.
            calls += sender == notifier.Get() ? name : '?';
        });
    };
    Ref<NotifierCallback> a = listener('a'), b = listener('b'), c = listener('c');
    struct Step
    {
        const char* name;
        std::function<void()> act;
        const char* calls;
    };
    const Step steps[] = {
        {"added", [&] { notifier->AddListener(a); notifier->AddListener(b); notifier->AddListener(c); }, "abc"},
        {"added twice", [&] { notifier->AddListener(a); }, "abc"},
        {"removed", [&] { notifier->RemoveListener(b); }, "ac"},
        {"removed twice", [&] { notifier->RemoveListener(b); }, "ac"},
        {"added again keeps its place", [&] { notifier->AddListener(b); }, "abc"},
        {"unknown removal", [&] { notifier->RemoveListener(listener('d')); }, "abc"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.act();
        // Cleared between the step and the notification, so the string holds the calls of this
        // notification alone.
        calls.clear();
        notifier->NotifyListeners();
        EXPECT_EQ(calls, step.calls);
    }
}
} // namespace StandardScriptsTests
