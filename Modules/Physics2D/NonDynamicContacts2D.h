#pragma once
// NonDynamicContacts2D: the contacts of one physics scene that Box2D 2.4.1 never makes, between two bodies of which
// neither is dynamic (kinematic against static or kinematic). The scene's filter allows such a pair when a fixture is a
// sensor or a kinematic body has full kinematic contacts; after each world step this object finds those pairs around
// every awake kinematic body, tests them with Box2D's own overlap and manifold functions and feeds the scene's contact
// reports (PhysicsContacts2D) the begin, pre-solve and end a world contact would give. A pair is updated while a
// kinematic body of it is awake and held as it is while both sleep; it ends when it stops touching, when the filter
// turns it down, when a body becomes dynamic or leaves the simulation, or when a fixture goes. Neither body is dynamic,
// so nothing is solved: no impulses, no post-solve. Main thread, outside the step.
#include "Modules/Physics2D/PhysicsContact2D.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <box2d/b2_collision.h>

#include <cstddef>
#include <cstdint>

class PhysicsScene2D;
class b2Fixture;

// One touching pair of fixture children; fixture A and B are in the order Box2D's manifold functions
// take them.
class NonDynamicPair2D final : public PhysicsContact2D
{
public:
    NonDynamicPair2D(b2Fixture& fixtureA, int32_t childA, b2Fixture& fixtureB, int32_t childB)
        : m_FixtureA(&fixtureA), m_FixtureB(&fixtureB), m_ChildA(childA), m_ChildB(childB)
    {
        m_Manifold.pointCount = 0;
    }

    const void* GetKey() const override { return this; }
    b2Fixture* GetFixtureA() const override { return m_FixtureA; }
    b2Fixture* GetFixtureB() const override { return m_FixtureB; }
    int32_t GetChildIndexA() const override { return m_ChildA; }
    int32_t GetChildIndexB() const override { return m_ChildB; }
    bool IsEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override { m_Enabled = enabled; }
    int32_t GetPointCount() const override { return m_Manifold.pointCount; }
    void GetWorldManifold(b2WorldManifold& manifold) const override;

    // Tests the pair at the bodies' poses: for a sensor pair an overlap (no points), else the manifold.
    // Touching means an overlap, or at least one manifold point.
    bool Evaluate();
    bool IsSensorPair() const;

    uint32_t m_Stamp = 0; // the update that last found it
    size_t m_Index = 0;   // its slot in the pair list

private:
    b2Fixture* m_FixtureA;
    b2Fixture* m_FixtureB;
    int32_t m_ChildA;
    int32_t m_ChildB;
    b2Manifold m_Manifold;
    bool m_Enabled = true;
};

class NonDynamicContacts2D
{
public:
    NonDynamicContacts2D(PhysicsScene2D& scene, MemLabelId label);
    // The pairs go without callbacks, as a world's contacts go with it.
    ~NonDynamicContacts2D();
    NonDynamicContacts2D(const NonDynamicContacts2D&) = delete;
    NonDynamicContacts2D& operator=(const NonDynamicContacts2D&) = delete;

    // After each world step, before the write-back: finds, updates and ends the pairs.
    void Update();
    // The fixture is about to be freed: its pairs end now.
    void FixtureGoing(const b2Fixture& fixture);

    size_t GetPairCount() const { return m_Pairs.size(); }
    const NonDynamicPair2D& GetPair(size_t index) const { return *m_Pairs[index]; }

private:
    struct PairKey
    {
        const b2Fixture* first; // the fixture with the lower address
        const b2Fixture* second;
        int32_t firstChild;
        int32_t secondChild;
        friend bool operator==(const PairKey& x, const PairKey& y)
        {
            return x.first == y.first && x.second == y.second && x.firstChild == y.firstChild &&
                   x.secondChild == y.secondChild;
        }
    };
    struct PairKeyHash
    {
        uint32_t operator()(const PairKey& key) const;
    };
    static PairKey MakeKey(const b2Fixture& a, int32_t childA, const b2Fixture& b, int32_t childB);

    // The pairs of one fixture child of an awake kinematic body.
    void UpdateChild(b2Fixture& fixture, int32_t child);
    void UpdateCandidate(b2Fixture& fixture, int32_t child, b2Fixture& other, int32_t otherChild);
    // Whether a pair not found by this update is held: both its kinematic bodies sleep and it may still
    // touch.
    bool IsHeld(const NonDynamicPair2D& pair) const;
    // The reports hear its end; then it goes.
    void EndPair(NonDynamicPair2D& pair);

    PhysicsScene2D& m_Scene;
    MemLabelId m_Label;
    dynamic_array<NonDynamicPair2D*> m_Pairs;
    core::hash_map<PairKey, NonDynamicPair2D*, PairKeyHash> m_Lookup;
    dynamic_array<b2Fixture*> m_Candidates;
    uint32_t m_Stamp = 0;
};
