// FarseerWorld's ignored collider pairs: stored both ways round, so the filter looks up one side only.
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerWorld.h"

namespace Brenvik
{
using FixtureSet = System::Collections::Generic::HashSet<Fixture>;

namespace
{
// The set for a fixture is made on its first ignored pair. Since partners are kept in a hash set,
// ignoring the same pair twice stores it once, and a single removal undoes it.
void AddPartner(FarseerIgnoredPairs& pairs, const Ref<Fixture>& fixture, const Ref<Fixture>& partner)
{
    Ref<FixtureSet> partners;
    if (!pairs.TryGetValue(fixture, ScriptRuntime::Out<Ref<FixtureSet>>(partners)))
    {
        partners = ScriptRuntime::New<FixtureSet>();
        pairs.Add(fixture, partners);
    }
    partners->Add(partner);
}

// A fixture that was never listed is simply skipped. A set that becomes empty stays in the map and
// is used again by AddPartner.
void RemovePartner(FarseerIgnoredPairs& pairs, const Ref<Fixture>& fixture, const Ref<Fixture>& partner)
{
    Ref<FixtureSet> partners;
    if (pairs.TryGetValue(fixture, ScriptRuntime::Out<Ref<FixtureSet>>(partners)))
        partners->Remove(partner);
}
} // namespace

void FarseerWorld::IgnoreCollision(Ref<FarseerCollider> a, Ref<FarseerCollider> b, bool ignore)
{
    if (!a || !b)
        return;
    Ref<Fixture> fixtureA = a->get_fixture();
    Ref<Fixture> fixtureB = b->get_fixture();
    if (!fixtureA || !fixtureB)
        return; // no world, or a collider that could not be built: nothing could touch
    if (!ignore)
    {
        RemovePartner(*ignoredPairs, fixtureA, fixtureB);
        RemovePartner(*ignoredPairs, fixtureB, fixtureA);
        return;
    }
    // Both directions are written because OnContactFilter searches only under the first fixture it
    // is handed, so a pair must be found whichever one comes first.
    AddPartner(*ignoredPairs, fixtureA, fixtureB);
    AddPartner(*ignoredPairs, fixtureB, fixtureA);
    // The flag keeps the handler from being added again with every further pair, so the filter
    // costs nothing until something is ignored.
    if (World && !filterSubscribed)
    {
        filterSubscribed = true;
        World->ContactFilter +=
            System::Action<Ref<Fixture>, Ref<Fixture>, bool&>::Bind<&FarseerWorld::OnContactFilter>(this);
    }
}

void FarseerWorld::OnContactFilter(Ref<Fixture> a, Ref<Fixture> b, bool& collide)
{
    Ref<FixtureSet> partners;
    // The handler only ever turns collide off. For a pair that is not listed it leaves the value
    // it was given.
    if (ignoredPairs->TryGetValue(a, ScriptRuntime::Out<Ref<FixtureSet>>(partners)) && partners->Contains(b))
        collide = false;
}
} // namespace Brenvik
