// Extensions over scene objects: child removal over pooled, plain and foreign pooled children, layers
// over inactive children, child search order, rounding, layer masks, relative paths, the timed destroy
// and the async-operation awaiter.
#include "Libraries/StandardScripts/Dispatch/MessageDispatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Pooling/TimedDestroy.h"
#include "Libraries/StandardScripts/Tests/PoolTestFixture.h"
#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"
#include "Libraries/StandardScripts/Utilities/MathExtensions.h"
#include "Libraries/StandardScripts/Utilities/PathUtility.h"
#include "Runtime/Export/AsyncOperationHooks.h"

#include <coroutine>

namespace StandardScriptsTests
{
using Ostrevan::ComponentExtensions;
using Ostrevan::PoolExtensions;
using QuarnEngine::GameObject;

class SceneObjectExtensionTest : public PoolTestFixture
{
};

// A pooled object no pool made answers "returned" while it stays attached: the loop must pass it.
TEST_F(SceneObjectExtensionTest, DestroysEachChildOnceWhenSomeStayAttached)
{
    Ref<GameObject> prefab = Make("Pooled");
    prefab->AddComponent<Ostrevan::PoolableObject>();
    Ref<GameObject> parent = Make("Parent");
    // The children end up in the order pooled, plain, foreign, pooled. The last one is reached
    // only if the loop steps over the foreign child, and a loop that took the first child until
    // none was left would never end.
    Ostrevan::ObjectPoolController::Instantiate(prefab, parent->get_transform());
    Ref<GameObject> plain = Make("Plain", parent);
    Ref<GameObject> foreign = Make("Foreign", parent);
    foreign->AddComponent<Ostrevan::PoolableObject>();
    Ostrevan::ObjectPoolController::Instantiate(prefab, parent->get_transform());

    // Of four children the two pooled copies leave the parent during the call. The plain one is
    // only marked for destruction and stays attached until the frame ends, which gives 2 and then
    // 1.
    PoolExtensions::DestroyChildren(parent->get_transform());
    EXPECT_EQ(parent->get_transform()->get_childCount(), 2); // plain until the frame ends, foreign kept
    RunFrame();
    ASSERT_EQ(parent->get_transform()->get_childCount(), 1);
    EXPECT_EQ(parent->get_transform()->GetChild(0)->get_gameObject(), foreign);

    // The one child left is the foreign one. It stays attached here too, so the immediate variant
    // must also return with a child still in place.
    PoolExtensions::DestroyChildrenImmediate(parent->get_transform(), Text("Foreign"));
    EXPECT_EQ(parent->get_transform()->get_childCount(), 1);
}

TEST_F(SceneObjectExtensionTest, SetsTheLayerOfInactiveChildrenWhenRecursive)
{
    Ref<GameObject> root = Make("Root");
    Ref<GameObject> hidden = Make("Hidden", root, false);
    // Deep is active itself but sits below an inactive parent, so a walk that skipped inactive
    // objects would miss both it and Hidden.
    Ref<GameObject> deep = Make("Deep", hidden);
    ComponentExtensions::SetLayer(root, 5, true);
    for (const Ref<GameObject>& go : {root, hidden, deep})
        EXPECT_EQ(go->get_layer(), 5);
    // Without recursion only the root moves to 3, and Deep keeps the 5 from the call before.
    ComponentExtensions::SetLayer(root, 3, false);
    EXPECT_EQ(root->get_layer(), 3);
    EXPECT_EQ(deep->get_layer(), 5);
    // An unknown name has no layer number (NameToLayer gives -1 for it), and the root must keep 3
    // instead of taking that value.
    ComponentExtensions::SetLayer(root, Text("No Such Layer"), true);
    EXPECT_EQ(root->get_layer(), 3);
    ComponentExtensions::SetLayer(Ref<GameObject>(), 1, true); // nothing
}

TEST_F(SceneObjectExtensionTest, FindsAGrandchildUnderTheFirstChildBeforeTheSecondChildWhenRecursive)
{
    Ref<GameObject> root = Make("Root");
    Ref<GameObject> first = Make("First", root);
    Ref<GameObject> grandchild = Make("Target", first);
    Ref<GameObject> second = Make("Target", root);
    // The search goes depth first: it enters First and finds the Target there before it looks at
    // the root's own second child. Without recursion only direct children count, so the other
    // Target is found.
    EXPECT_EQ(ComponentExtensions::FindChild(root->get_transform(), Text("Target"), true), grandchild->get_transform());
    EXPECT_EQ(ComponentExtensions::FindChild(root->get_transform(), Text("Target"), false), second->get_transform());
    EXPECT_EQ(ComponentExtensions::FindChildContaining(root->get_transform(), Text("arg"), true),
              grandchild->get_transform());
    // The list keeps the same depth-first order, so the grandchild is at index 0.
    Ref<ComponentExtensions::TransformList> all = ComponentExtensions::FindChildren(root->get_transform(), Text("Target"), true);
    ASSERT_EQ(all->Count(), 2);
    EXPECT_EQ((*all)[0], grandchild->get_transform());
    EXPECT_TRUE(ComponentExtensions::FindChild(root->get_transform(), Text("None"), true).IsNull());
}

TEST_F(SceneObjectExtensionTest, ComputesNumbersAndMasksWhenGivenEdgeValues)
{
    // Both inputs are exact in binary and lie halfway between two results, and the tie goes to the
    // even digit: 12.5 hundredths give 0.12 and 62.5 thousandths give 0.062. Rounding halves up
    // would give 0.13 and 0.063.
    EXPECT_FLOAT_EQ(Ostrevan::MathExtensions::Round2(0.125f), 0.12f);
    EXPECT_FLOAT_EQ(Ostrevan::MathExtensions::Round3(0.0625f), 0.062f);
    // The mask 5 is binary 101, so it holds layers 0 and 2 but not 1.
    EXPECT_TRUE(Ostrevan::MathExtensions::Contains(QuarnEngine::LayerMask{5}, 2));
    EXPECT_FALSE(Ostrevan::MathExtensions::Contains(QuarnEngine::LayerMask{5}, 1));
    // A mask with all bits set survives the trip from int to mask and back. In the next line -1
    // means something else: no layer has that name.
    EXPECT_EQ(QuarnEngine::LayerMask::op_Implicit(QuarnEngine::LayerMask::op_Implicit(-1)), -1);
    EXPECT_EQ(QuarnEngine::LayerMask::NameToLayer(Text("No Such Layer")), -1);
    // An empty list of names is a valid request for an empty mask, while a null list throws.
    EXPECT_EQ(QuarnEngine::LayerMask::GetMask(System::Array<System::String>::New(0)), 0);
    EXPECT_THROW(QuarnEngine::LayerMask::GetMask(Ref<System::Array<System::String>>()), ScriptRuntime::ManagedException);
}

TEST_F(SceneObjectExtensionTest, MakesRelativePathsWhenFoldersDiffer)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
    };
    // The base counts as a folder with or without its final slash. In the third row two folders,
    // other and deep, are left, so the result starts with ../../, and backslashes become forward
    // slashes. %20 is decoded to a space. In the last row the path is an entry x beside the folder
    // x/, hence ../x.
    const Case cases[] = {{"/data/levels/one.txt", "/data", "levels/one.txt"},
                          {"/data/levels/one.txt", "/data/saves/", "../levels/one.txt"},
                          {"C:\\game\\a b\\x.bin", "C:\\game\\other\\deep", "../../a b/x.bin"},
                          {"/data/a%20b.txt", "/data/", "a b.txt"},
                          {"/data/x", "/data/x/", "../x"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Ostrevan::PathUtility::MakeRelative(Text(c.path), Text(c.base))->ToUtf8(), c.expected);
    }
}

TEST_F(SceneObjectExtensionTest, DestroysAfterTheDelayUnlessDisabledWhenTimed)
{
    // The object is made inactive so that the delay is set before the component is enabled for the
    // first time.
    Ref<GameObject> go = Make("Timed", {}, false);
    go->AddComponent<Ostrevan::TimedDestroy>()->delay = 0.05f;
    go->SetActive(true);
    RunFrame();
    // A reference to a destroyed engine object tests false, so go itself tells whether the object
    // still lives.
    EXPECT_TRUE(go);
    RunFrame();
    RunFrame();
    RunFrame();
    EXPECT_FALSE(go);

    Ref<GameObject> cancelled = Make("Cancelled", {}, false);
    Ref<Ostrevan::TimedDestroy> timer = cancelled->AddComponent<Ostrevan::TimedDestroy>();
    cancelled->SetActive(true);
    timer->set_enabled(false);
    // DestroyNow is called directly, so the test covers the call itself doing nothing while the
    // component is disabled, not just a timer that stopped.
    timer->DestroyNow();
    RunFrame();
    EXPECT_TRUE(cancelled);
}

namespace
{
// A fake native operation is the flag saying whether it is done.
bool FakeIsDone(void* operation)
{
    return *static_cast<bool*>(operation);
}
// The operation is a bool on the test's stack, so there is nothing to free.
void FakeRelease(void*) {}

// Runs at once to its first await and finishes when resumed.
struct Detached
{
    // Neither end suspends: the body starts inside the call, and the coroutine frame frees itself
    // when the body ends. No handle is kept, so a coroutine left waiting could be freed only by
    // resuming it.
    struct promise_type
    {
        Detached get_return_object() { return {}; }
        std::suspend_never initial_suspend() { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
};

// The awaiter is taken by value and so lives in the coroutine frame across the wait. The stage
// pointer is not owned, and its target must outlive the coroutine.
Detached AwaitOperation(Ref<Ostrevan::AsyncOperationAwaiter> awaiter, int* stage)
{
    *stage = 1;
    co_await awaiter;
    *stage = 2;
}
} // namespace

TEST_F(SceneObjectExtensionTest, ResumesTheWaitingCoroutineWhenTheOperationCompletes)
{
    AsyncOperationHooks hooks;
    hooks.isDone = &FakeIsDone;
    hooks.releaseReference = &FakeRelease;
    // The hooks are a local object installed by address, so the previous ones must be back before
    // this function returns.
    const AsyncOperationHooks* previous = GetAsyncOperationHooks();
    SetAsyncOperationHooks(&hooks);
    bool done[2] = {false, false};
    auto makeOperation = [](bool* flag) {
        Ref<QuarnEngine::AsyncOperation> operation = ScriptRuntime::New<QuarnEngine::AsyncOperation>();
        operation->m_Ptr = flag;
        return operation;
    };
    // The flag goes up before the event, so a continuation that asks whether the operation is done
    // gets true.
    auto complete = [](const Ref<QuarnEngine::AsyncOperation>& operation, bool* flag) {
        *flag = true;
        Ostrevan::MessageDispatch::InvokeMethod(operation, Text("InvokeCompletionEvent"));
    };
    Ref<QuarnEngine::AsyncOperation> waited = makeOperation(&done[0]);
    Ref<QuarnEngine::AsyncOperation> other = makeOperation(&done[1]);

    int stage = 0;
    AwaitOperation(ComponentExtensions::ToAwaitable(waited), &stage);
    EXPECT_EQ(stage, 1);
    // No frame runs between this and the check, so the coroutine must resume inside the completion
    // call.
    complete(waited, &done[0]);
    EXPECT_EQ(stage, 2);

    // An operation already done resumes without suspending.
    Ref<Ostrevan::AsyncOperationAwaiter> finished = ComponentExtensions::ToAwaitable(waited);
    EXPECT_TRUE(finished->get_IsCompleted());
    stage = 0;
    AwaitOperation(finished, &stage);
    EXPECT_EQ(stage, 2);

    // A second continuation replaces the first.
    Ref<Ostrevan::AsyncOperationAwaiter> replaced = ComponentExtensions::ToAwaitable(other);
    // The steps 1 and 10 make the sum tell who ran: 10 is the second alone, 11 would be both and 1
    // the first alone.
    int runs = 0;
    replaced->OnCompleted(System::Action<>::FromLambda([&runs] { runs += 1; }));
    replaced->OnCompleted(System::Action<>::FromLambda([&runs] { runs += 10; }));
    complete(other, &done[1]);
    EXPECT_EQ(runs, 10);
    EXPECT_THROW(ComponentExtensions::ToAwaitable(Ref<QuarnEngine::AsyncOperation>()), ScriptRuntime::ManagedException);

    // The pointers lead to flags on this stack, so they are cleared while the flags and the fake
    // hooks still exist. The checks above are EXPECT, not ASSERT, so a failed one still reaches
    // this cleanup.
    waited->m_Ptr = nullptr;
    other->m_Ptr = nullptr;
    SetAsyncOperationHooks(previous);
}
} // namespace StandardScriptsTests
