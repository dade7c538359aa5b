#pragma once
// What the 2D physics tests collide with: TestCollider2D, a collider whose shapes are boxes (one unit
// box by default) in its own space, and ContactRecorder2D, a component that writes down every
// collision and trigger callback its game object receives, in order, into one shared log. Both are
// registered by the test binaries that use them (RegisterContactTestClasses) before the classes are
// numbered. Main thread.
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector2f.h"

#include <functional>
#include <string>
#include <vector>

namespace Physics2DTests
{
struct TestBox
{
    float halfWidth = 0.5f;
    float halfHeight = 0.5f;
    float centerX = 0.0f;
    float centerY = 0.0f;
};

class TestCollider2D final : public Collider2D
{
    QUARN_DECLARE_OBJECT(TestCollider2D, Collider2D)
public:
    TestCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

    CompositeMode2D GetCompositeMode() const override { return m_CompositeMode; }
    // Each box's corners plus the offset, through the shape transform; false when a box is degenerate.
    // Then a circle per entry of m_CircleRadii at the collider's origin, unchecked.
    bool BuildShapes(ShapeList& shapes, const Matrix4x4f& shapeTransform) override;
    ShapeCheck2D GetShapeCheck() const override { return m_ShapeCheck; }

    // Boxes to build; a change takes effect at the next (re)build.
    std::vector<TestBox> m_Boxes{TestBox{}};
    std::vector<float> m_CircleRadii;
    ShapeCheck2D m_ShapeCheck = ShapeCheck2D::ByBase;
    CompositeMode2D m_CompositeMode = CompositeMode2D::None;
    int m_Builds = 0;
    // The shape transform of the last build.
    Matrix4x4f m_LastTransform;

protected:
    ~TestCollider2D() override = default;
};

// One callback as a recorder received it.
struct ContactEvent
{
    std::string receiver; // the receiving game object's name
    std::string message;  // "OnCollisionEnter2D"...
    std::string own;      // the receiving collider's game object (the record's receiver)
    std::string other;    // the other collider's game object
    int32_t contactCount = 0;
    int32_t entryCount = 0;
    std::vector<Vector2f> normals; // one per point, from the other collider towards the own one

    // "receiver message other" (the own collider added when it is not on the receiver).
    std::string Line() const;
};

class ContactRecorder2D final : public Component
{
    QUARN_DECLARE_OBJECT(ContactRecorder2D, Component)
public:
    ContactRecorder2D(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // Handlers for the six collision and trigger messages.
    static void InitializeClass();
    // The collision messages' bits: a game object tells the senders of early messages which it handles.
    uint32_t GetSupportedMessages() override;

    // Every recorder writes here; tests clear it.
    static std::vector<ContactEvent> s_Events;
    // Run after each recorded callback with the receiving recorder (inside the sending).
    static std::function<void(ContactRecorder2D&, const ContactEvent&)> s_OnEvent;
    // The lines of s_Events.
    static std::vector<std::string> Lines();

protected:
    ~ContactRecorder2D() override = default;
};

void RegisterContactTestClasses();
} // namespace Physics2DTests
