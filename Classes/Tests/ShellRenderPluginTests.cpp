// The render-plug-in delegates: which element hears which operation, in what order, and the
// life-cycle notifications heard through the array only.
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/RenderPluginDelegate.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ShellRenderPluginTestsLocal
{
// Logs "<name> <operation>" for each operation it implements; answers the life-cycle ones it lists.
struct Element : RenderPluginDelegate
{
    Element(std::string n, std::set<RenderPluginOperation> ops, std::set<ListenerOperation> heard,
            std::vector<std::string>& l)
        : name(std::move(n)), operations(std::move(ops)), lifeCycle(std::move(heard)), log(l)
    {
    }
    bool Implements(RenderPluginOperation operation) const override { return operations.count(operation) != 0; }
    void MainDisplayInited(QuarnDisplaySurfaceBase* surface) override
    {
        log.push_back(name + " inited");
        seenSurface = surface;
    }
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { log.push_back(name + " before"); }
    void OnAfterMainDisplaySurfaceRecreate() override { log.push_back(name + " after"); }
    void OnFrameResolved() override { log.push_back(name + " resolved"); }
    bool Answers(ListenerOperation operation) const override { return lifeCycle.count(operation) != 0; }
    void OnNotification(ListenerOperation operation, const Notification&) override
    {
        log.push_back(name + " life " + std::to_string(static_cast<int32_t>(operation)));
    }

    std::string name;
    std::set<RenderPluginOperation> operations;
    std::set<ListenerOperation> lifeCycle;
    std::vector<std::string>& log;
    QuarnDisplaySurfaceBase* seenSurface = nullptr;
};

void Post(const char* name)
{
    NotificationCenter::Default().Post(name, nullptr);
}
} // namespace ShellRenderPluginTestsLocal

using namespace ShellRenderPluginTestsLocal;

TEST(RenderPluginDelegates, ElementsHearOnlyTheOperationsTheyImplementInArrayOrder)
{
    using Op = RenderPluginOperation;
    std::vector<std::string> log;
    Element a("a", {Op::OnBeforeMainDisplaySurfaceRecreate, Op::OnFrameResolved}, {}, log);
    Element none("none", {}, {}, log);
    Element c("c", {Op::MainDisplayInited, Op::OnAfterMainDisplaySurfaceRecreate, Op::OnFrameResolved},
              {ListenerOperation::DidBecomeActive}, log);
    QuarnDisplaySurfaceBase surface;
    RenderingSurfaceParams params;
    {
        RenderPluginArrayDelegate array;
        array.SetDelegateArray({&a, &none, &c});
        SendMainDisplayInited(&array, &surface);
        SendBeforeMainDisplaySurfaceRecreate(&array, &params);
        SendAfterMainDisplaySurfaceRecreate(&array);
        SendFrameResolved(&array);
        EXPECT_EQ(array.MainDisplaySurface(), &surface);
        EXPECT_EQ(c.seenSurface, &surface);
        EXPECT_EQ(a.seenSurface, nullptr);
        // The array registered itself: the element that answers hears the notification once, through it.
        Post(kUIApplicationDidBecomeActiveNotification);
        Post(kUIApplicationWillResignActiveNotification);
        const std::vector<std::string> expected = {"c inited",   "a before", "c after",
                                                   "a resolved", "c resolved", "c life 1"};
        EXPECT_EQ(log, expected);
    }
    // A delegate that is gone is no longer observed.
    log.clear();
    Post(kUIApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(log.empty());
}

TEST(RenderPluginDelegates, TheBaseDelegateKeepsTheSurfaceAndIsCalledOnlyForIt)
{
    struct Counting : RenderPluginDelegate
    {
        int frames = 0;
        void OnFrameResolved() override { ++frames; }
    };
    Counting delegate;
    QuarnDisplaySurfaceBase surface;
    SendMainDisplayInited(&delegate, &surface);
    // Not implemented in the base's answer: the override is not called.
    SendFrameResolved(&delegate);
    EXPECT_EQ(delegate.MainDisplaySurface(), &surface);
    EXPECT_EQ(delegate.frames, 0);
    // Calls without a delegate do nothing.
    SendMainDisplayInited(nullptr, &surface);
    SendFrameResolved(nullptr);
}
