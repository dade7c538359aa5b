// Component lookup: registered instances before resolvers, the requester found or skipped, pruned null
// resolvers, names of named objects, lookups from a missing parent, dependencies registered for
// initialisation and recorded while initialising, the error for a missing one and a result of another type.
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Tests/LookupTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"

#include <optional>

namespace StandardScriptsTests
{
using Ostrevan::ComponentRegistry;
using Ostrevan::ExtendedBehaviour;
using Ostrevan::IAwaitable;
using Ostrevan::IComponentResolver;
using QuarnEngine::GameObject;
using Strings = std::vector<std::string>;

// Small object trees carrying recorder behaviours are built, then searched through
// ComponentRegistry, ResolveComponent or the typed queries, and results are mostly compared by
// object identity. The registry is static and outlives a test, so resolvers go in through
// AddResolver, which remembers them for TearDown to take out again. A ScriptedResolver gives a
// fixed answer and counts how often it was asked, which shows whether a search got as far as the
// resolvers. AddPending supplies components that have not started, for the tests about waiting and
// initialisation.
class ComponentLookupTest : public StandardScriptsFixture
{
protected:
    void TearDown() override
    {
        // A resolver left in the registry would answer lookups in later tests. The loop also
        // passes resolvers that a test has already had pruned, so removing one that is no longer
        // listed must do no harm.
        for (const Ref<ScriptedResolver>& resolver : m_Resolvers)
            ComponentRegistry::RemoveResolver(Ref<IComponentResolver>(resolver));
        m_Resolvers.clear();
        StandardScriptsFixture::TearDown();
    }

    // With the default empty answer the resolver finds nothing and serves only to count questions.
    Ref<ScriptedResolver> AddResolver(Ref<System::Object> answer = {})
    {
        Ref<ScriptedResolver> resolver = ScriptRuntime::New<ScriptedResolver>();
        resolver->m_Answer = answer;
        ComponentRegistry::AddResolver(Ref<IComponentResolver>(resolver));
        m_Resolvers.push_back(resolver);
        return resolver;
    }
    // A recorder (status 0: added to an inactive object) on a new object under parent.
    template <class T = LifeRecorder> Ref<T> AddPending(const char* name, Ref<GameObject> parent = {})
    {
        return Make(name, parent, false)->AddComponent<T>();
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }

    std::vector<Ref<ScriptedResolver>> m_Resolvers;
};

TEST_F(ComponentLookupTest, SearchAnswersWhatEachSourceHoldsInOrder)
{
    struct Case
    {
        const char* name;
        const char* expected; // object name of the found component, "" for null
        bool resolverAsked;
    };
    // The requester (a LifeRecorder on "Target") sits under "Target" (a LifeRecorder) under "Top" (a
    // NamedRecorder named "Alias"); in the first case a SingleRecorder "Single" elsewhere is registered.
    const Case cases[] = {
        {"", "Single", false},      // a registered subclass by its base type, before any resolver
        {"Target", "Target", false}, // the requester skipped though its object has the name
        {"Alias", "Top", false},    // a named object by its own name
        {"Top", "", true},          // and not by its object's name
    };
    Ref<GameObject> top = Make("Top");
    top->AddComponent<NamedRecorder>()->m_LookupName = Text("Alias");
    Ref<GameObject> parent = Make("Target", top);
    Ref<LifeRecorder> parentRecorder = parent->AddComponent<LifeRecorder>();
    Ref<LifeRecorder> requester = Make("Target", parent)->AddComponent<LifeRecorder>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "name \"" << c.name << "\"");
        Ref<GameObject> single;
        // The single instance exists only during its own row and is destroyed at the end of it, so
        // the later rows search without it.
        if (std::string(c.expected) == "Single")
        {
            single = Make("Single");
            single->AddComponent<SingleRecorder>();
        }
        // A new resolver per row gives each row its own count. Those of earlier rows stay
        // registered until TearDown, but their empty answers do not change the result.
        Ref<ScriptedResolver> resolver = AddResolver();
        Ref<LifeRecorder> found =
            ComponentRegistry::Find<LifeRecorder>(Ref<QuarnEngine::Component>(requester), Text(c.name), false);
        std::string foundName = found.IsNull() ? "" : found->get_gameObject()->get_name()->ToUtf8();
        EXPECT_EQ(foundName, c.expected);
        // The requester and its parent are both named "Target", so the name alone would not show
        // which was found. This comparison proves that the requester was skipped.
        EXPECT_NE(found.GetObject(), requester.GetObject());
        EXPECT_EQ(resolver->m_Questions > 0, c.resolverAsked);
        if (single)
            QuarnEngine::Object::DestroyImmediate(single);
    }
    // An empty name may answer the requester itself: returned, not waited for, not recorded.
    requester->SetState(Ostrevan::kStatusRunning, false);
    // The requester is set to running because dependencies are recorded only in that state; the
    // empty list below is then due to the component being its own answer. Waiting for itself
    // during initialisation could never end, so the signal that is already done comes back
    // instead.
    Ref<LifeRecorder> field;
    Ref<IAwaitable> wait = ExtendedBehaviour::ResolveComponent<LifeRecorder>(requester.Get(), field);
    EXPECT_EQ(field.GetObject(), requester.GetObject());
    EXPECT_EQ(wait.GetObject(), Ref<IAwaitable>(Ostrevan::Signal::get_Done()).GetObject());
    EXPECT_TRUE(requester->dependencies.IsNull());
    requester->SetState(Ostrevan::kStatusCompleted, false);
}

TEST_F(ComponentLookupTest, NullResolverIsRemovedWhileTheLaterOnesAreStillAsked)
{
    Ref<LifeRecorder> requester = Make("Requester")->AddComponent<LifeRecorder>();
    Ref<ScriptedResolver> first = AddResolver();
    Ref<ScriptedResolver> later = AddResolver(Ref<System::Object>(requester));
    // This is the registry's own list, not a copy, so writing to an element changes what the next
    // search meets.
    Ref<System::Collections::Generic::List<IComponentResolver>> resolvers = ComponentRegistry::get_Resolvers();
    // The two resolvers just added are the last entries: first is at count - 2 and later at count
    // - 1.
    int32_t count = resolvers->Count();
    (*resolvers)[count - 2] = Ref<IComponentResolver>(); // first's place
    // Asks for a String, which no component is, so only a resolver can answer. This untyped search
    // hands back the resolver's answer without comparing it with the requested type.
    Ref<System::Object> found = ComponentRegistry::Find(Ref<QuarnEngine::Component>(requester),
                                                        ScriptRuntime::TypeOf<System::String>(), Text("x"), false);
    EXPECT_EQ(found.GetObject(), requester.GetObject());
    // Removing the null entry moves later from count - 1 to count - 2 during the search. Exactly
    // one question shows that the shift made the loop neither skip it nor ask it twice.
    EXPECT_EQ(later->m_Questions, 1);
    EXPECT_EQ(first->m_Questions, 0);
    EXPECT_EQ(resolvers->Count(), count - 1);
    EXPECT_EQ((*resolvers)[count - 2].GetObject(), Ref<IComponentResolver>(later).GetObject());
}

TEST_F(ComponentLookupTest, LookupFromTheParentOfARootObjectSearchesOnlyRegisteredInstances)
{
    Ref<LifeRecorder> requester = Make("Root")->AddComponent<LifeRecorder>();
    // The last argument starts the search at the parent, and a root object has none. The result is
    // null although the requester is itself a LifeRecorder.
    EXPECT_TRUE(ComponentRegistry::Find<LifeRecorder>(Ref<QuarnEngine::Component>(requester), {}, true).IsNull());
    Ref<SingleRecorder> single = Make("Single")->AddComponent<SingleRecorder>();
    Ref<LifeRecorder> found = ComponentRegistry::Find<LifeRecorder>(Ref<QuarnEngine::Component>(requester), {}, true);
    EXPECT_EQ(found.GetObject(), single.GetObject());
}

TEST_F(ComponentLookupTest, PendingDependencyIsRegisteredForInitialisationAndReturnedToWaitFor)
{
    for (bool inBatch : {false, true})
    {
        SCOPED_TRACE(inBatch ? "inside a batch" : "outside a batch");
        // Added to inactive objects, so neither was enabled: both at status 0.
        Ref<GameObject> parent = Make("Parent", {}, false);
        Ref<LifeRecorder> dependency = parent->AddComponent<LifeRecorder>();
        Ref<LifeRecorder> requester = AddPending("Requester", parent);
        ASSERT_EQ(dependency->get_Status(), Ostrevan::kStatusPending);
        // The optional lets one loop body run with and without a batch: the scope is begun only in
        // the second pass and is ended by hand further down.
        std::optional<Ostrevan::InitializationBatch::Scope> scope;
        if (inBatch)
            scope.emplace(Ostrevan::InitializationBatch::Begin());
        Ref<LifeRecorder> field;
        Ref<IAwaitable> wait = ExtendedBehaviour::ResolveComponent<LifeRecorder>(requester.Get(), field, Text("Parent"));
        EXPECT_EQ(field.GetObject(), dependency.GetObject());
        EXPECT_EQ(wait.GetObject(), Ref<IAwaitable>(dependency).GetObject());
        // Registration alone moves the status away from pending. Inside a batch it is already
        // running although initialize has not been called, so the status does not tell whether
        // that code has run.
        EXPECT_NE(dependency->get_Status(), Ostrevan::kStatusPending); // registered
        // Started at once, or queued until the batch ends.
        EXPECT_EQ(TakeEvents(), inBatch ? Strings{} : Strings{"Parent initialize"});
        if (inBatch)
        {
            EXPECT_EQ(dependency->get_Status(), Ostrevan::kStatusRunning);
            // Ending the batch starts what was queued. TakeEvents emptied the list above, so the
            // event seen next can only come from this step.
            scope->Dispose();
            EXPECT_EQ(TakeEvents(), Strings{"Parent initialize"});
        }
        RunFrame();
        EXPECT_EQ(wait->get_Status(), Ostrevan::kStatusCompleted);
        // Destroys the requester too, as a child of this object, so the next pass finds only its
        // own "Parent".
        QuarnEngine::Object::DestroyImmediate(parent);
    }
}

TEST_F(ComponentLookupTest, DependencyIsRecordedOnlyWhileInitialisingAndOncePerResolution)
{
    Ref<GameObject> parent = Make("Parent");
    Ref<LifeRecorder> dependency = parent->AddComponent<LifeRecorder>();
    Ref<LifeRecorder> requester = AddPending("Requester", parent);
    Ref<LifeRecorder> field;
    ExtendedBehaviour::ResolveComponent<LifeRecorder>(requester.Get(), field, Text("Parent"));
    EXPECT_TRUE(requester->dependencies.IsNull()); // status 0: not initialising

    requester->SetState(Ostrevan::kStatusRunning, false);
    ExtendedBehaviour::ResolveComponent<LifeRecorder>(requester.Get(), field, Text("Parent"));
    // The last argument turns recording off for this call; the field is still resolved.
    ExtendedBehaviour::ResolveComponent<LifeRecorder>(requester.Get(), field, Text("Parent"), false, true, false);
    ExtendedBehaviour::ResolveComponent<LifeRecorder>(requester.Get(), field, Text("Parent"));
    ASSERT_FALSE(requester->dependencies.IsNull());
    // Repeated resolutions are not merged: the same component stands in the list twice, at indexes
    // 0 and 1.
    EXPECT_EQ(requester->dependencies->Count(), 2); // twice resolved with record, once without
    EXPECT_EQ((*requester->dependencies)[1].GetObject(), dependency.GetObject());
    requester->SetState(Ostrevan::kStatusPending, false);
}

TEST_F(ComponentLookupTest, MissingDependencyLogsOneErrorAndIsNotWaitedFor)
{
    Ref<GameObject> level = Make("Level");
    Ref<LifeRecorder> requester = AddPending("Car", level);
    // Drops whatever the set-up logged, so that the counts below belong to the lookup alone.
    m_Log.Clear();
    Ref<NamedRecorder> field;
    Ref<IAwaitable> wait = ExtendedBehaviour::ResolveComponent<NamedRecorder>(requester.Get(), field, Text("Engine"));
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(wait.GetObject(), Ostrevan::Signal::get_Done().GetObject());
    // With a single entry in the log, the three counts below must all come from the same message:
    // the type asked for, the name asked for, and the requester as its object path followed by its
    // type.
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_EQ(CountLogged("\"StandardScriptsTests.NamedRecorder\""), 1) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(CountLogged("\"Engine\""), 1);
    EXPECT_EQ(CountLogged("Level/Car.LifeRecorder"), 1);

    ExtendedBehaviour::ResolveComponent<NamedRecorder>(requester.Get(), field, Text("Engine"), false, false, true);
    // The log was not cleared in between, so a count that stays at 1 means the second call added
    // nothing.
    EXPECT_EQ(m_Log.GetEntries().size(), 1u); // without logError
}

TEST_F(ComponentLookupTest, ResultOfAnotherTypeRaisesInvalidCast)
{
    Ref<LifeRecorder> requester = Make("Requester")->AddComponent<LifeRecorder>();
    // The requester is no NamedRecorder, so the search goes on to this resolver, whose string the
    // typed Find cannot cast.
    AddResolver(Ref<System::Object>(System::String::FromUtf8("not a behaviour")));
    try
    {
        ComponentRegistry::Find<NamedRecorder>(Ref<QuarnEngine::Component>(requester), {}, false);
        // Without this line the test would pass when Find returns normally, since the check of the
        // exception type sits in the handler.
        ADD_FAILURE() << "no exception";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::InvalidCastException>());
    }
}

TEST_F(ComponentLookupTest, TypedQueriesSearchUpTheParentsOrDownIncludingInactiveObjects)
{
    Ref<GameObject> root = Make("Root");
    Ref<LifeRecorder> top = root->AddComponent<LifeRecorder>();
    Ref<GameObject> middle = Make("Middle", root);
    Ref<RoutineHost> host = Make("Leaf", middle)->AddComponent<RoutineHost>();
    Ref<LifeRecorder> hidden = AddPending("Hidden", middle);

    using Ostrevan::ComponentExtensions;
    // The leaf itself has no LifeRecorder. With parents allowed, the search climbs past Middle,
    // which has none either, to Root; Hidden is a sibling of the leaf and so not on that path.
    EXPECT_TRUE(ComponentExtensions::GetComponentInSelfOrParents<LifeRecorder>(Ref<QuarnEngine::Component>(host), false).IsNull());
    EXPECT_EQ(ComponentExtensions::GetComponentInSelfOrParents<LifeRecorder>(Ref<QuarnEngine::Component>(host), true).GetObject(),
              top.GetObject());
    Ref<RoutineHost> rootHost = root->AddComponent<RoutineHost>();
    // The search begins with the object itself, so Root's own recorder comes before the one
    // further down. From Middle, which has none, it goes on to Hidden although that object is
    // inactive.
    EXPECT_EQ(ComponentExtensions::GetFirstComponentInChildren<LifeRecorder>(Ref<QuarnEngine::Component>(rootHost)).GetObject(),
              top.GetObject());
    Ref<RoutineHost> middleHost = middle->AddComponent<RoutineHost>();
    EXPECT_EQ(ComponentExtensions::GetFirstComponentInChildren<LifeRecorder>(Ref<QuarnEngine::Component>(middleHost)).GetObject(),
              hidden.GetObject());
}
} // namespace StandardScriptsTests
