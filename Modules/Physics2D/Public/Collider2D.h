#pragma once
// Collider2D (class ID 53, abstract): the base of the 2D collider components. A collider turns its
// outline into Box2D shapes (a derived class's BuildShapes, already in body space) and attaches them, as
// fixtures, to one body of its scene's world: the nearest active Rigidbody2D's on its own game object or
// an ancestor, else the scene's static ground body. Fixtures are never made or destroyed while the world
// steps: a change asked for from inside a step (a Box2D callback) logs one error and leaves the shapes and
// the setting as they were. Main thread.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class b2Body;
class b2Fixture;
class b2Shape;
class PhysicsMaterial2D;
class PhysicsScene2D;
class Polygon2D;
class Rigidbody2D;

// Why a collider's shapes go; decides what becomes of its contact records.
enum class ShapeDestroyMode2D : int32_t
{
    Rebuild = 0, // built again at once on the same body: the records are carried over
    Remove = 1,  // the collider goes away: the records go without callbacks
    Disable = 2, // the collider is disabled: exits at once with "m_CallbacksOnDisable", else after a step
    Rehome = 3,  // built again on another body: the records go without callbacks
};

// Who makes sure the shapes a collider class builds are ones Box2D takes without asserting.
enum class ShapeCheck2D : int32_t
{
    ByBase = 0,    // the base checks every shape (IsBuildable) and leaves out those that fail
    ByBuilder = 1, // the class made each shape only after the same check on its points: the base trusts them
};

// What a collider class could hand a composite collider.
enum class CompositeMode2D : int32_t
{
    None = 0,
    Shapes = 1,
    Paths = 2,
};

// The surface values a collider's fixtures take.
struct ColliderMaterial2D
{
    float friction;
    float bounciness;
};

// The base owns the stored surface settings, when the fixtures are built, rebuilt and destroyed and what
// happens to the collider's contact records then (PhysicsContacts2D), the collider-to-body transform, the
// material and the layer refilter.
class Collider2D : public Behaviour
{
    QUARN_DECLARE_OBJECT(Collider2D, Behaviour)
    // Behaviour's part, then "m_Density", "m_Material", "m_IsTrigger", "m_UsedByEffector",
    // "m_UsedByComposite" (meta flag 0x800000), padding to 4, "m_Offset". A field missing from stored
    // data keeps its value; the remapping transfer visits the Behaviour part and the material.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    using ShapeList = dynamic_array<b2Shape*>;
    static constexpr float kDefaultDensity = 1.0f;
    static constexpr float kMaximumDensity = 1000000.0f;
    // Offsets nearer than this to the stored one change nothing.
    static constexpr float kOffsetTolerance = 0.00001f;

    Collider2D(MemLabelId label, ObjectCreationMode mode);

    // Registers the message handlers ("OnLayersChanged", "OnSetPolygon2D") and gives the trigger
    // messages this class's record as their parameter type.
    static void InitializeClass();

    // Builds (or rebuilds) the shapes as the mode asks once the game object is active.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // "m_Density" into [0, 1000000] (a NaN takes 1), a non-finite "m_Offset" becomes (0, 0), and
    // "m_UsedByComposite" is cleared for a class that cannot serve a composite.
    void CheckConsistency() override;
    // Density 1, no material, not a trigger, offset (0, 0).
    void Reset() override;
    // Forgets the collider's ignored pairs, then its shapes go (disabled for an inactive game object,
    // removed when the component or game object goes).
    void Deactivate(DeactivateOperation operation) override;
    // Enabling builds the shapes after joining the manager; disabling destroys them first.
    void SetEnabled(bool enabled) override;
    // The collider's physics scene, and its transform followed by the manager.
    void AddToManager() override;
    void RemoveFromManager() override;
    // A collider destroyed without deactivation still takes its shapes and records with it.
    void PreDestroyCleanup() override;

    // --- the shape life cycle ---
    // Destroys the fixtures (last to first, one mass recomputation) and treats the collider's records
    // as the mode says.
    virtual void DestroyShapes(ShapeDestroyMode2D mode, bool sendCallbacks);
    // Wakes what touches it, destroys and builds the shapes again, avoiding the excluded rigid body.
    virtual void RecreateShapes(const Rigidbody2D* excluded);
    // Nothing for a change within kOffsetTolerance; otherwise stores it and rebuilds.
    virtual void SetOffset(const Vector2f& offset);
    virtual CompositeMode2D GetCompositeMode() const = 0;
    // Appends the collider's shapes, made with NewShape and already in the space of the body the
    // transform maps to; false when the outline gives no usable shape.
    virtual bool BuildShapes(ShapeList& shapes, const Matrix4x4f& shapeTransform) = 0;
    // ByBuilder only where every shape BuildShapes appends has passed the check the base would make.
    virtual ShapeCheck2D GetShapeCheck() const { return ShapeCheck2D::ByBase; }
    virtual bool GetCompositePaths(Polygon2D& paths, const Matrix4x4f& transform) { return false; }
    // Thickness an outline shape carries beyond the settings' skin radius (a circle's radius is its own).
    virtual float GetExtraShapeRadius() const { return 0.0f; }
    // "OnSetPolygon2D".
    virtual void SetFromPolygon(const Polygon2D& polygon) {}

    // Builds the shapes when the game object is active, the collider enabled and in its manager.
    bool CreateShapes(const Rigidbody2D* excluded);
    void SetIsTrigger(bool isTrigger);
    // New friction and bounciness into every fixture, then a refilter.
    void RefreshMaterial();
    // The world filters the fixtures' contacts again; the touching contacts take their fixtures'
    // mixed surface values again.
    void Refilter();
    // With fixtures: the rigid body of their body (null on the ground body). Without: null, or with
    // search the first Rigidbody2D on the game object or its ancestors (active or not).
    Rigidbody2D* GetAttachedRigidbody(bool search) const;
    // After a parent change: rebuilds on the rigid body it now attaches to.
    void ReattachToRigidbody();
    // A rigid body arrived above or on it: its records go and its shapes are built again.
    void AttachToRigidbody(Rigidbody2D& rigidbody);
    // Wakes both bodies of every contact of the body carrying the shapes (a static one rests).
    void WakeTouchingBodies();
    // After the manager's automatic synchronisation: whether a fixture contains the world point.
    bool OverlapPoint(const Vector2f& point);
    // The body the shapes go on and the matrix from collider space to its space: the own rigid
    // body's, else the nearest ancestor's, else the ground body with the local-to-world matrix.
    b2Body* ComputeShapeTransform(const Rigidbody2D* excluded, Matrix4x4f& shapeTransform) const;
    // The collider's material, else the rigid body's, else the settings' default, else 0.4 and 0.
    ColliderMaterial2D ResolveMaterial() const;
    // The body scale kept for these shapes: the local scale of the body's rigid body's transform
    // ((1, 1, 1) for the ground body).
    static Vector3f BodyScaleOf(const b2Body& body);

    // Shapes of the module's own: made under the 2D physics label, freed by FreeShape (the fixtures
    // hold copies).
    template <class T> static T* NewShape() { return QUARN_NEW(T, kMemPhysics2D); }
    static void FreeShape(b2Shape* shape);

    // --- stored values ---
    float GetDensity() const { return m_Density; }
    // Clamped into [0, 1000000]; the fixtures take it when their rigid body uses auto-mass.
    void SetDensity(float density);
    PPtr<PhysicsMaterial2D> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<PhysicsMaterial2D> material);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // No component type of this system is an effector or a composite collider, so the effector and
    // composite links stay empty: shapes are always the collider's own ("m_UsedByComposite" is kept and
    // repaired, nothing more) and "m_UsedByEffector" only keeps the rigid body's refilter away.
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    void SetUsedByEffector(bool value) { m_UsedByEffector = value; }
    bool GetUsedByComposite() const { return m_UsedByComposite; }
    void SetUsedByComposite(bool value) { m_UsedByComposite = value; }
    Vector2f GetOffset() const { return m_Offset; }

    // --- what the manager, the rigid bodies and the contacts use ---
    const dynamic_array<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    bool HasShapes() const { return !m_Fixtures.empty(); }
    PhysicsScene2D* GetPhysicsScene() const { return m_PhysicsScene; }
    const Matrix4x4f& GetShapeTransform() const { return m_ShapeTransform; }
    const Vector3f& GetBodyScale() const { return m_BodyScale; }
    // The z of the collider's transform, kept while `epoch` stays the one it was read in: the manager
    // moves the epoch on when a transform the depth system follows changed (GetColliderDepthEpoch), and
    // a depth is kept only for a transform that system follows, so a kept one is never stale.
    float GetKeptDepth(uint64_t epoch, int32_t depthSystem) const
    {
        return m_KeptDepthEpoch == epoch ? m_KeptDepth : ReadDepth(epoch, depthSystem);
    }
    // Box2D freed the fixture with its body: it is no longer the collider's.
    void ForgetFixture(const b2Fixture& fixture);
    // The world is going: the collider forgets its fixtures and its scene.
    void DetachFromDestroyedWorld();

protected:
    ~Collider2D() override = default;

private:
    void SetDefaults();
    // False, after one error naming the operation, while the collider's world steps.
    bool CanChangeWorld(const char* operation) const;
    // The density the fixtures take on the body.
    float DensityOn(const b2Body& body) const;
    // Box2D's own checks as asserts: a shape that would trip one is left out.
    static bool IsBuildable(const b2Shape& shape);
    // The fixtures stay in the world without the collider: no user data, no filter bits, no records.
    void DisownFixtures();
    float ReadDepth(uint64_t epoch, int32_t depthSystem) const;

    // Stored fields, in transfer order.
    float m_Density;
    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger;
    bool m_UsedByEffector;
    bool m_UsedByComposite;
    Vector2f m_Offset;

    // Runtime state.
    dynamic_array<b2Fixture*> m_Fixtures{kMemPhysics2D};
    Matrix4x4f m_ShapeTransform;
    Vector3f m_BodyScale{1.0f, 1.0f, 1.0f};
    PhysicsScene2D* m_PhysicsScene = nullptr;
    // Epoch 0 is never the manager's: a new collider keeps no depth.
    mutable float m_KeptDepth = 0.0f;
    mutable uint64_t m_KeptDepthEpoch = 0;
};
