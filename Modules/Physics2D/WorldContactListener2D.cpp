/*
 * Forwards Box2D's contact events to m_Contacts, wrapping the contact in a WorldContact2D that
 * lives only for the call, except in PostSolve.
 */
#include "Modules/Physics2D/WorldContactListener2D.h"

#include "Modules/Physics2D/PhysicsContact2D.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"

void WorldContactListener2D::BeginContact(b2Contact* contact)
{
    WorldContact2D view(*contact);
    m_Contacts.BeginContact(view);
}

void WorldContactListener2D::EndContact(b2Contact* contact)
{
    WorldContact2D view(*contact);
    m_Contacts.EndContact(view);
}

void WorldContactListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    WorldContact2D view(*contact);
    m_Contacts.PreSolve(view);
}

void WorldContactListener2D::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    // The raw contact goes on here, together with the solver's impulses.
    m_Contacts.PostSolve(contact, impulse);
}
