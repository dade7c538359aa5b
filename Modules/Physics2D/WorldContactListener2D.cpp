#include "Modules/Physics2D/WorldContactListener2D.h"

#include "Modules/Physics2D/PhysicsContacts2D.h"

void WorldContactListener2D::BeginContact(b2Contact* contact)
{
    m_Contacts.BeginContact(contact);
}

void WorldContactListener2D::EndContact(b2Contact* contact)
{
    m_Contacts.EndContact(contact);
}

void WorldContactListener2D::PreSolve(b2Contact* contact, const b2Manifold* oldManifold)
{
    m_Contacts.PreSolve(contact, oldManifold);
}

void WorldContactListener2D::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    m_Contacts.PostSolve(contact, impulse);
}
