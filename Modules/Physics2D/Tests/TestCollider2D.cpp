/*
 * Builds simple Box2D shapes for tests and logs the contact messages a game object receives.
 * BuildShapes turns the boxes and radii a test has set into polygons and circles and counts its
 * calls. On the message side, InitializeClass ties the six messages to OnCollision and OnTrigger;
 * both fill a ContactEvent and hand it to Record, which appends it to the static s_Events and then
 * runs s_OnEvent if one is set. The log is shared, so events of an earlier test stay in Lines
 * until it is cleared.
 */
#include "Modules/Physics2D/Tests/TestCollider2D.h"

#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Geometry/PolygonCheck.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

namespace Physics2DTests
{
QUARN_IMPLEMENT_OBJECT(TestCollider2D, 951002, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(ContactRecorder2D, 951003, "", TypeFlags::None)

std::vector<ContactEvent> ContactRecorder2D::s_Events;
std::function<void(ContactRecorder2D&, const ContactEvent&)> ContactRecorder2D::s_OnEvent;

namespace
{
// A null component, or one without a game object, gives "(none)", so a log line keeps its three
// parts.
std::string NameOf(const Component* component)
{
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetName()
                                                                            : std::string("(none)");
}

void Record(ContactRecorder2D& recorder, ContactEvent event)
{
    event.receiver = recorder.GetGameObject().GetName();
    ContactRecorder2D::s_Events.push_back(event);
    // The hook runs after the push and gets a reference into s_Events, valid only until the vector
    // is changed.
    if (ContactRecorder2D::s_OnEvent)
        ContactRecorder2D::s_OnEvent(recorder, ContactRecorder2D::s_Events.back());
}

void OnCollision(Object* receiver, int32_t messageID, MessageData* data)
{
    const ContactPairRecord2D& record = *data->GetData<const ContactPairRecord2D*>();
    const bool isB = record.receivingCollider == record.colliderB;
    ContactEvent event;
    event.message = GetMessageIdentifier(messageID).messageName;
    event.own = NameOf(isB ? record.colliderB : record.colliderA);
    event.other = NameOf(isB ? record.colliderA : record.colliderB);
    event.contactCount = record.GetContactCount();
    event.entryCount = record.entryCount;
    // An entry with two points adds its normal twice. Stored normals suit a receiver on side A;
    // for side B they are negated, so (0, 1) becomes (0, -1).
    for (int32_t e = 0; e < record.entryCount; ++e)
        for (int32_t p = 0; p < record.entries[e].pointCount; ++p)
            event.normals.push_back(isB ? record.entries[e].normal * -1.0f : record.entries[e].normal);
    Record(*static_cast<ContactRecorder2D*>(receiver), event);
}

void OnTrigger(Object* receiver, int32_t messageID, MessageData* data)
{
    // A trigger message brings just the other collider, so own, both counts and normals keep their
    // defaults and Line adds no "(for ...)" part.
    ContactEvent event;
    event.message = GetMessageIdentifier(messageID).messageName;
    event.other = NameOf(static_cast<Component*>(data->GetObject()));
    Record(*static_cast<ContactRecorder2D*>(receiver), event);
}
} // namespace

std::string ContactEvent::Line() const
{
    std::string line = receiver + " " + message + " " + other;
    if (!own.empty() && own != receiver)
        line += " (for " + own + ")";
    return line;
}

std::vector<std::string> ContactRecorder2D::Lines()
{
    std::vector<std::string> lines;
    for (const ContactEvent& event : s_Events)
        lines.push_back(event.Line());
    return lines;
}

void ContactRecorder2D::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    for (const MessageIdentifier* message : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D})
        handler.RegisterMessageCallback(GetTypeStatic(), *message, &OnCollision, message->parameterType);
    for (const MessageIdentifier* message : {&kOnTriggerEnter2D, &kOnTriggerStay2D, &kOnTriggerExit2D})
        handler.RegisterMessageCallback(GetTypeStatic(), *message, &OnTrigger, Collider2D::GetTypeStatic());
}

uint32_t ContactRecorder2D::GetSupportedMessages()
{
    uint32_t mask = 0;
    for (const MessageIdentifier* message : {&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D})
        if (message->messageID >= 0 && message->messageID < 32)
            mask |= 1u << static_cast<uint32_t>(message->messageID);
    return mask;
}

bool TestCollider2D::BuildShapes(ShapeList& shapes, const Matrix4x4f& shapeTransform)
{
    ++m_Builds;
    m_LastTransform = shapeTransform;
    const Vector2f offset = GetOffset();
    for (const TestBox& box : m_Boxes)
    {
        Vector2f corners[4];
        // Corners run counter-clockwise from the lower left. A default box with offset (1, 0)
        // spans (0.5, -0.5) to (1.5, 0.5) before the transform.
        const float xs[4] = {-box.halfWidth, box.halfWidth, box.halfWidth, -box.halfWidth};
        const float ys[4] = {-box.halfHeight, -box.halfHeight, box.halfHeight, box.halfHeight};
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f point = shapeTransform.MultiplyPoint3(
                Vector3f(box.centerX + xs[i] + offset.x, box.centerY + ys[i] + offset.y, 0.0f));
            corners[i] = Vector2f(point.x, point.y);
        }
        // A rejected box ends the build before its own shape is made; shapes of earlier boxes stay
        // in the list, and the build has already been counted.
        if (Geometry::CheckPolygon(corners, 4) != Geometry::PolygonProblem::kNone)
            return false;
        b2Vec2 points[4];
        for (int i = 0; i < 4; ++i)
            points[i].Set(corners[i].x, corners[i].y);
        b2PolygonShape* shape = NewShape<b2PolygonShape>();
        shape->Set(points, 4);
        shapes.push_back(shape);
    }
    for (float radius : m_CircleRadii)
    {
        // The transform moves just the centre: under a scale of 2, a radius of 0.5 stays 0.5.
        const Vector3f centre = shapeTransform.MultiplyPoint3(Vector3f(offset.x, offset.y, 0.0f));
        b2CircleShape* shape = NewShape<b2CircleShape>();
        shape->m_p.Set(centre.x, centre.y);
        shape->m_radius = radius;
        shapes.push_back(shape);
    }
    return true;
}

void RegisterContactTestClasses()
{
    TestCollider2D::RegisterClass("Test");
    ContactRecorder2D::RegisterClass("Test");
}
} // namespace Physics2DTests
