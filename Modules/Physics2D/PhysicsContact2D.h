#pragma once
// PhysicsContact2D: what the contact reports (PhysicsContacts2D) read of one contact. Two kinds stand
// behind it: a contact of the Box2D world (WorldContact2D, a view made for each event) and a pair of
// two non-dynamic bodies the scene finds itself (NonDynamicContacts2D.h), which Box2D 2.4.1 never
// makes. The key names the contact in the reports' side table for as long as it lives. Main thread.
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>

#include <cstdint>

class b2Fixture;

class PhysicsContact2D
{
public:
    virtual const void* GetKey() const = 0;
    virtual b2Fixture* GetFixtureA() const = 0;
    virtual b2Fixture* GetFixtureB() const = 0;
    virtual int32_t GetChildIndexA() const = 0;
    virtual int32_t GetChildIndexB() const = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Points of the latest update (none for a sensor pair).
    virtual int32_t GetPointCount() const = 0;
    // Normal from fixture A to fixture B, points and separations in world space.
    virtual void GetWorldManifold(b2WorldManifold& manifold) const = 0;

protected:
    ~PhysicsContact2D() = default;
};

// A Box2D contact seen through the reports' interface; its key is the contact itself.
class WorldContact2D final : public PhysicsContact2D
{
public:
    explicit WorldContact2D(b2Contact& contact) : m_Contact(contact) {}

    const void* GetKey() const override { return &m_Contact; }
    b2Fixture* GetFixtureA() const override { return m_Contact.GetFixtureA(); }
    b2Fixture* GetFixtureB() const override { return m_Contact.GetFixtureB(); }
    int32_t GetChildIndexA() const override { return m_Contact.GetChildIndexA(); }
    int32_t GetChildIndexB() const override { return m_Contact.GetChildIndexB(); }
    bool IsEnabled() const override { return m_Contact.IsEnabled(); }
    void SetEnabled(bool enabled) override { m_Contact.SetEnabled(enabled); }
    int32_t GetPointCount() const override { return m_Contact.GetManifold()->pointCount; }
    void GetWorldManifold(b2WorldManifold& manifold) const override { m_Contact.GetWorldManifold(&manifold); }

private:
    b2Contact& m_Contact;
};
