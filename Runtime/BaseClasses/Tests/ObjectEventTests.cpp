// The per-object event list and the link to the script object (both parts of Object).
#include "Runtime/BaseClasses/Object.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Tests/TestObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ObjectEventTests
{
// Passed to RecordEvent as user data. The list keeps its address, so a recorder must stay in place
// until its node is removed or the object is destroyed.
struct Recorder
{
    // The default argument lets a vector build recorders by count. Only the pointer is kept, so
    // the name must outlive the recorder, as a string literal does.
    explicit Recorder(const char* recorderName = "") : name(recorderName) {}

    std::vector<std::string> calls;
    Object* removeOwnFrom = nullptr;        // when set, the callback removes its own node
    Recorder* removeOther = nullptr;        // when set, the callback removes this other node
    Object* removeOtherFrom = nullptr;
    const char* name = "";
};

// Logs "name:kind", with the kind as its number, before any removal, so a callback that removes
// its own node still shows the call in which it did so.
void RecordEvent(void* userData, Object* object, ObjectEventKind kind)
{
    Recorder* recorder = static_cast<Recorder*>(userData);
    recorder->calls.push_back(std::string(recorder->name) + ":" + std::to_string(static_cast<int>(kind)));
    if (recorder->removeOwnFrom != nullptr)
        recorder->removeOwnFrom->RemoveEvent(&RecordEvent, recorder);
    // removeOtherFrom must be set together with removeOther, as it is used without a check of its
    // own. The removal is asked for again at each later event and then finds nothing.
    if (recorder->removeOther != nullptr)
        recorder->removeOtherFrom->RemoveEvent(&RecordEvent, recorder->removeOther);
}

// Not added to any list: it gives HasEvent a function that does not match while the user data
// does.
void OtherCallback(void*, Object*, ObjectEventKind) {}

class ObjectEventFixture : public testing::Test
{
protected:
    void SetUp() override { m_Object = Object::Produce<TestObjectA>(); }
    // Tests whose recorders live on their stack destroy the object (and so run its destroy
    // event) while the recorders still exist.
    void DestroyObjectNow()
    {
        DestroySingleObject(m_Object);
        // Cleared so that TearDown does not hand the destroyed object to DestroySingleObject
        // again.
        m_Object = nullptr;
    }
    void TearDown() override
    {
        // The object goes while the scripting hooks are still installed, and the hooks are taken
        // away after it.
        DestroySingleObject(m_Object);
        SetObjectScriptingHooks(nullptr);
    }
    TestObjectA* m_Object = nullptr;
};

TEST_F(ObjectEventFixture, EventsRunNewestFirstWhenInvoked)
{
    Recorder a("a"), b("b");
    m_Object->AddEvent(&RecordEvent, &a);
    m_Object->AddEvent(&RecordEvent, &b);
    EXPECT_TRUE(m_Object->HasEvent(&RecordEvent, &a));
    // A node is known by callback and user data together. This query and the next each match just
    // one of the two, so both must fail.
    EXPECT_FALSE(m_Object->HasEvent(&OtherCallback, &a));
    EXPECT_FALSE(m_Object->HasEvent(&RecordEvent, nullptr));

    m_Object->InvokeEvent(ObjectEventKind::BecameVisible);
    // BecameVisible is logged as 0 and BecameInvisible, further down, as 1.
    EXPECT_EQ(a.calls, std::vector<std::string>{"a:0"});
    EXPECT_EQ(b.calls, std::vector<std::string>{"b:0"});

    m_Object->RemoveEvent(&RecordEvent, &a);
    m_Object->RemoveEvent(&RecordEvent, &a);  // a second removal finds nothing
    m_Object->InvokeEvent(ObjectEventKind::BecameInvisible);
    EXPECT_EQ(a.calls.size(), 1u);
    EXPECT_EQ(b.calls, (std::vector<std::string>{"b:0", "b:1"}));
    m_Object->RemoveEvent(&RecordEvent, &b);
    // Removing the last node must also leave the object without an event list.
    EXPECT_FALSE(m_Object->HasEventList());
}

TEST_F(ObjectEventFixture, CallbackRemovingItsOwnNodeIsCalledOnceWhenInvoked)
{
    // List order after the adds: first, self, last.
    Recorder last("last"), self("self"), first("first");
    self.removeOwnFrom = m_Object;
    m_Object->AddEvent(&RecordEvent, &last);
    m_Object->AddEvent(&RecordEvent, &self);
    m_Object->AddEvent(&RecordEvent, &first);

    m_Object->InvokeEvent(ObjectEventKind::BecameVisible);
    // The second walk shows that the removal lasted: self stays at one call while its neighbours
    // on both sides reach two.
    m_Object->InvokeEvent(ObjectEventKind::BecameVisible);
    EXPECT_EQ(first.calls.size(), 2u);
    EXPECT_EQ(self.calls.size(), 1u);
    EXPECT_EQ(last.calls.size(), 2u);
    EXPECT_FALSE(m_Object->HasEvent(&RecordEvent, &self));
    // The nodes of first and last still point at this stack frame. Destroying the object only now
    // also keeps its destroy event out of the counts checked above.
    DestroyObjectNow();
}

TEST_F(ObjectEventFixture, NodeRemovedByAnEarlierCallbackIsSkippedWhenInvoked)
{
    // first removes the node of victim, which comes later in the same walk.
    Recorder last("last"), victim("victim"), first("first");
    first.removeOther = &victim;
    first.removeOtherFrom = m_Object;
    m_Object->AddEvent(&RecordEvent, &last);
    m_Object->AddEvent(&RecordEvent, &victim);
    m_Object->AddEvent(&RecordEvent, &first);

    m_Object->InvokeEvent(ObjectEventKind::AnimatorChanged);
    // AnimatorChanged is logged as 3. The entry of last proves that the walk goes on behind the
    // removed node.
    EXPECT_EQ(first.calls, std::vector<std::string>{"first:3"});
    EXPECT_TRUE(victim.calls.empty());
    EXPECT_EQ(last.calls, std::vector<std::string>{"last:3"});
    DestroyObjectNow();
}

TEST_F(ObjectEventFixture, LongListsRunCompletelyWhenInvoked)
{
    // Sized once and not grown afterwards, since the nodes hold the addresses of the elements.
    std::vector<Recorder> recorders(40);
    for (Recorder& recorder : recorders)
        m_Object->AddEvent(&RecordEvent, &recorder);
    // Newest first, the walk starts at recorder 39 and comes to recorder 10 as its 30th node, so
    // ten nodes still have to be called after the removal.
    recorders[10].removeOwnFrom = m_Object;
    m_Object->InvokeEvent(ObjectEventKind::BecameVisible);
    for (size_t i = 0; i < recorders.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "recorder " << i);
        EXPECT_EQ(recorders[i].calls.size(), 1u);
    }
    EXPECT_FALSE(m_Object->HasEvent(&RecordEvent, &recorders[10]));
    DestroyObjectNow();
}

namespace
{
int32_t s_DestroyEventID = 0;
// Reads the ID from the object inside the callback, so the object must still carry it when the
// event runs.
void RecordDestroy(void* userData, Object* object, ObjectEventKind kind)
{
    if (kind == ObjectEventKind::Destroy)
        s_DestroyEventID = object->GetInstanceID();
}
} // namespace

TEST_F(ObjectEventFixture, DestroyEventRunsBeforeUnregistrationWhenTheObjectIsDestroyed)
{
    s_DestroyEventID = 0;
    // Copied now, because the object cannot be asked once it is destroyed.
    const int32_t id = m_Object->GetInstanceID();
    // Adding the same pair twice does not affect the check, as each call stores the same ID.
    // RecordDestroy ignores its user data, so null will do.
    m_Object->AddEvent(&RecordDestroy, nullptr);
    m_Object->AddEvent(&RecordDestroy, nullptr);
    DestroySingleObject(m_Object);
    m_Object = nullptr;
    EXPECT_EQ(s_DestroyEventID, id);
}

// --- the script object link ---

namespace
{
// A script object as the scripting layer lays it out: two header words, then the native pointer.
struct FakeScriptObject
{
    void* header[2] = {};
    void* nativeObject = nullptr;
};
int32_t s_Acquired = 0;
std::vector<int64_t> s_Released;
int64_t AcquireStrong(void*)
{
    // Handles count up from 100: with s_Acquired reset to 0, the first is 100 and the second 101,
    // which tells the tests which one was released.
    return 100 + s_Acquired++;
}
void Release(int64_t handle)
{
    s_Released.push_back(handle);
}
void* Target(int64_t)
{
    return nullptr;
}
// Installed by address, so it has static storage and is still there when TearDown removes the
// hooks.
const ObjectScriptingHooks kHooks{&AcquireStrong, &Release, &Target};
} // namespace

TEST_F(ObjectEventFixture, ScriptObjectLosesItsNativePointerWhenTheObjectIsDestroyed)
{
    // The fake is only useful if its pointer sits exactly where the engine expects the native
    // pointer of a script object.
    static_assert(offsetof(FakeScriptObject, nativeObject) == kScriptObjectNativePointerOffset);
    SetObjectScriptingHooks(&kHooks);
    s_Acquired = 0;
    s_Released.clear();

    FakeScriptObject script;
    // Set by hand, so that the null found after destruction can only come from the engine clearing
    // it.
    script.nativeObject = m_Object;
    m_Object->SetCachedScriptingObject(&script);
    EXPECT_EQ(m_Object->GetScriptHandle().GetHandle(), 100);
    EXPECT_EQ(m_Object->GetScriptHandle().GetKind(), ScriptingGCHandleKind::Strong);
    EXPECT_EQ(static_cast<void*>(m_Object->GetScriptHandle().GetCachedObject()), &script);

    DestroySingleObject(m_Object);
    m_Object = nullptr;
    EXPECT_EQ(script.nativeObject, nullptr);
    EXPECT_EQ(s_Released, std::vector<int64_t>{100});
}

TEST_F(ObjectEventFixture, ObjectWithoutScriptObjectReleasesNothingWhenDestroyed)
{
    // The hooks have to be installed here, or a wrong release would not reach s_Released and the
    // test would prove nothing.
    SetObjectScriptingHooks(&kHooks);
    s_Released.clear();
    DestroySingleObject(m_Object);
    m_Object = nullptr;
    EXPECT_TRUE(s_Released.empty());
}

TEST_F(ObjectEventFixture, SecondScriptObjectReplacesTheFirstWhenCached)
{
    SetObjectScriptingHooks(&kHooks);
    s_Acquired = 0;
    s_Released.clear();
    FakeScriptObject first, second;
    first.nativeObject = second.nativeObject = m_Object;
    m_Object->SetCachedScriptingObject(&first);
    // Replacing the link gives up handle 100, clears the native pointer of first and acquires
    // handle 101 for second.
    m_Object->SetCachedScriptingObject(&second);
    EXPECT_EQ(first.nativeObject, nullptr);
    EXPECT_EQ(s_Released, std::vector<int64_t>{100});
    EXPECT_EQ(m_Object->GetScriptHandle().GetHandle(), 101);

    // Caching null ends the link without a successor. It also leaves the object with no link to
    // the script objects on this stack when TearDown destroys it.
    m_Object->SetCachedScriptingObject(nullptr);
    EXPECT_EQ(second.nativeObject, nullptr);
    EXPECT_FALSE(m_Object->GetScriptHandle().HasTarget());
    EXPECT_EQ(m_Object->GetScriptHandle().GetKind(), ScriptingGCHandleKind::None);
}
} // namespace ObjectEventTests
