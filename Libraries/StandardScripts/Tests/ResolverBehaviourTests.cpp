// Resolver behaviours: registered while active, answering from their own subtree by type (the requester
// included) and by name (the requester skipped), null while disabled or inactive; the eager one answers
// from the start.
#include "Libraries/StandardScripts/Behaviours/ComponentRegistry.h"
#include "Libraries/StandardScripts/Behaviours/ComponentResolverBehaviour.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

namespace StandardScriptsTests
{
using Ostrevan::ComponentRegistry;
using Ostrevan::ComponentResolverBehaviour;
using Ostrevan::IComponentResolver;

class ResolverBehaviourTest : public StandardScriptsFixture
{
protected:
    // Asks the registry's own list, so it reports membership and says nothing about how often the
    // resolver is listed.
    static bool IsRegistered(IComponentResolver* resolver)
    {
        return ComponentRegistry::get_Resolvers()->Contains(Ref<IComponentResolver>(resolver));
    }
    // Gives an empty name both for no result and for a result that is no component, so that a
    // failed lookup shows up as a mismatch and not as a crash.
    static std::string NameOf(const Ref<System::Object>& found)
    {
        Ref<QuarnEngine::Component> component = ScriptRuntime::As<QuarnEngine::Component>(found.Get());
        return component.IsNull() ? "" : component->get_gameObject()->get_name()->ToUtf8();
    }
};

TEST_F(ResolverBehaviourTest, AnActiveResolverAnswersFromItsSubtreeAndANamedLookupSkipsTheRequester)
{
    Ref<QuarnEngine::GameObject> branch = Make("Branch");
    Ref<ComponentResolverBehaviour> resolver = branch->AddComponent<ComponentResolverBehaviour>();
    // Creation order matters: the requester is the first Item below Branch, the next object the
    // second, and the third Item lies outside the branch.
    Ref<LifeRecorder> requester = Make("Item", branch)->AddComponent<LifeRecorder>();
    Make("Item", branch)->AddComponent<LifeRecorder>();
    Ref<QuarnEngine::GameObject> other = Make("Item");
    Ref<LifeRecorder> outsider = other->AddComponent<LifeRecorder>();
    EXPECT_TRUE(IsRegistered(resolver.Get())) << "activated";

    Ref<System::Type> type = ScriptRuntime::TypeOf<LifeRecorder>();
    Ref<QuarnEngine::Component> asker(requester);
    // Without a name the requester is not skipped, and as the first recorder in the subtree it is
    // the answer itself.
    Ref<System::Object> byType = resolver->Resolve({}, type, {}, asker, false);
    EXPECT_EQ(byType.GetObject(), requester.GetObject()) << "by type alone the requester may be the answer";
    // With the name the requester is passed over, though it matches, and the second Item below
    // Branch answers.
    Ref<System::Object> byName = resolver->Resolve({}, type, System::String::FromUtf8("Item"), asker, false);
    EXPECT_EQ(NameOf(byName), "Item");
    EXPECT_NE(byName.GetObject(), requester.GetObject()) << "the next one of the name";
    EXPECT_TRUE(resolver->Resolve({}, type, System::String::FromUtf8("None"), asker, false).IsNull());
    // Here the asker is the outsider, so the former requester is no longer the one to skip and
    // comes first again. The outsider's own object is also called Item, but it lies outside the
    // resolver's subtree.
    Ref<LifeRecorder> found = ComponentRegistry::Find<LifeRecorder>(Ref<QuarnEngine::Component>(outsider),
                                                                    System::String::FromUtf8("Item"), true);
    EXPECT_EQ(found.GetObject(), requester.GetObject())
        << "asked by the registry for a lookup that starts elsewhere: the first of the name below it";

    struct Case
    {
        const char* what;
        // Takes the new state as a flag, so one function both switches the resolver off and brings
        // it back.
        void (*act)(QuarnEngine::GameObject&, ComponentResolverBehaviour&, bool);
        bool registered;
    };
    const Case cases[] = {
        {"disabled", [](QuarnEngine::GameObject&, ComponentResolverBehaviour& r, bool on) { r.set_enabled(on); }, false},
        {"inactive", [](QuarnEngine::GameObject& g, ComponentResolverBehaviour&, bool on) { g.SetActive(on); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both ways of switching off must end the registration, and switching on again must
        // restore it, which also leaves the resolver ready for the next case.
        c.act(*branch, *resolver, false);
        EXPECT_EQ(IsRegistered(resolver.Get()), c.registered);
        // Asked directly, past the registry, so the null comes from the resolver's own state. The
        // last argument is includeInactive, which widens the search but does not revive a resolver
        // that is off.
        EXPECT_TRUE(resolver->Resolve({}, type, {}, asker, true).IsNull()) << "also with includeInactive";
        c.act(*branch, *resolver, true);
        EXPECT_TRUE(IsRegistered(resolver.Get()));
    }
    QuarnEngine::Object::DestroyImmediate(branch);
    // The script reference is still held after the destruction, so the pointer can be looked for
    // in the list.
    EXPECT_FALSE(IsRegistered(resolver.Get())) << "uninitialised";
}

TEST_F(ResolverBehaviourTest, AnEagerResolverAnswersBeforeItIsActivated)
{
    // Made inactive, so adding the component does not activate it and a registration can only come
    // from its construction.
    Ref<QuarnEngine::GameObject> branch = Make("Branch", {}, false);
    Ref<Ostrevan::EagerComponentResolver> eager = branch->AddComponent<Ostrevan::EagerComponentResolver>();
    EXPECT_TRUE(IsRegistered(eager.Get())) << "from construction on";
    // Status is still 0 here and reaches 2 after activation and a frame, which shows that
    // registration ran ahead of initialisation.
    EXPECT_EQ(eager->get_status(), 0);
    branch->SetActive(true);
    RunFrame();
    EXPECT_EQ(eager->get_status(), 2);
    int listed = 0;
    // Counted by hand because Contains could not tell one listing from two: construction registers
    // the resolver, and activation must not list it again.
    for (const Ref<IComponentResolver>& resolver : *ComponentRegistry::get_Resolvers())
        listed += resolver.GetObject() == eager.GetObject() ? 1 : 0;
    EXPECT_EQ(listed, 1) << "listed once";
    // Registering early does not exempt it from leaving the registry when disabled.
    eager->set_enabled(false);
    EXPECT_FALSE(IsRegistered(eager.Get()));
}
} // namespace StandardScriptsTests
