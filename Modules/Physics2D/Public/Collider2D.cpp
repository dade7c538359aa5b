/*
 * Turns the component's stored settings and its place in the transform hierarchy into Box2D
 * fixtures, and takes them out again. Creation picks a body, has the derived class build shapes
 * with the matrix to that body, drops the unusable ones, attaches the rest and then has the rigid
 * body recompute its mass once. The fixture list is the shared state: non-empty means the collider
 * has shapes, and its first entry stands for the body of the whole list. Offset and trigger
 * changes rebuild, while density, material and layer changes update the live fixtures. The scene
 * pointer must be set before shapes can be built and must still be there when they are destroyed,
 * because the contact records are reached through it.
 */
#include "Modules/Physics2D/Public/Collider2D.h"

#include "Modules/Physics2D/FixtureMass2D.h"
#include "Modules/Physics2D/NonDynamicContacts2D.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DRanges.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Physics2DSolverTunables.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Geometry/ChainCheck.h"
#include "Runtime/Geometry/PolygonCheck.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <cmath>

QUARN_IMPLEMENT_OBJECT(Collider2D, 53, "", TypeFlags::Abstract)

namespace Collider2DCpp
{
// The collider's source as its log entries name it.
constexpr const char* kSourceFile = "Modules/Physics2D/Public/Collider2D";
constexpr FieldMetaFlags kUsedByCompositeMetaFlags = 0x800000;
constexpr float kDefaultFriction = PhysicsMaterial2D::kDefaultFriction;
constexpr float kDefaultBounciness = PhysicsMaterial2D::kDefaultBounciness;

// A layer change leaves the geometry alone, so the fixtures stay and their contacts are filtered
// again.
void OnLayersChanged(Object* receiver, int32_t, MessageData*)
{
    static_cast<Collider2D*>(receiver)->Refilter();
}

void OnSetPolygon2D(Object* receiver, int32_t, MessageData* data)
{
    // A message without data, or with a null polygon, is ignored and the outline stays.
    if (data != nullptr)
        if (const Polygon2D* polygon = data->GetData<const Polygon2D*>())
            static_cast<Collider2D*>(receiver)->SetFromPolygon(*polygon);
}

Rigidbody2D* RigidbodyOf(const b2Body& body)
{
    // The body's user data holds the Rigidbody2D, or 0 for the ground body, which gives null here;
    // callers must test for that. The const_cast only reaches the accessor, and nothing is written
    // through it.
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body&>(body).GetUserData().pointer);
}

// The matrix turning by angle (radians) about z.
Matrix4x4f RotationAboutZ(float angle)
{
    Matrix4x4f rotation;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    rotation.Get(0, 0) = c;
    // The minus sign makes a positive angle turn counterclockwise: at 90 degrees c is 0 and s is
    // 1, so column 0 is (0, 1) and the x axis lands on the y axis.
    rotation.Get(0, 1) = -s;
    rotation.Get(1, 0) = s;
    rotation.Get(1, 1) = c;
    return rotation;
}

// A rigid body a collider's shapes may go on: not the excluded one, active, with a world body.
bool Carries(const Rigidbody2D* rigidbody, const Rigidbody2D* excluded)
{
    return rigidbody != nullptr && rigidbody != excluded && rigidbody->GetBody() != nullptr &&
           rigidbody->GetGameObjectPtr() != nullptr && rigidbody->GetGameObject().IsActive();
}

bool AllFinite(const b2Vec2& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}
} // namespace Collider2DCpp

Collider2D::Collider2D(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // The stored fields have no initialisers in the class, so this call gives them their first
    // values.
    SetDefaults();
}

void Collider2D::InitializeClass()
{
    // The trigger messages hand over the other collider: from now on their parameter is this class.
    for (MessageIdentifier* message : {&kOnTriggerEnter2D, &kOnTriggerStay2D, &kOnTriggerExit2D})
        message->parameterType = GetTypeStatic();
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kOnLayersChanged, &Collider2DCpp::OnLayersChanged, nullptr);
    // This message carries a payload, so its parameter type is registered with it; the layer
    // message passes null because its handler ignores the data.
    handler.RegisterMessageCallback(GetTypeStatic(), kOnSetPolygon2D, &Collider2DCpp::OnSetPolygon2D,
                                    kOnSetPolygon2D.parameterType);
}

void Collider2D::SetDefaults()
{
    m_Density = kDefaultDensity;
    m_Material = PPtr<PhysicsMaterial2D>();
    m_IsTrigger = false;
    m_UsedByEffector = false;
    m_UsedByComposite = false;
    m_Offset = Vector2f(0.0f, 0.0f);
}

template <class TransferFunction> void Collider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A remapping pass deals with object references, so the plain values are skipped and the
    // material is visited.
    if constexpr (TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Material, "m_Material");
    }
    else
    {
        transfer.Transfer(m_Density, "m_Density");
        transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
        transfer.Transfer(m_UsedByEffector, "m_UsedByEffector");
        transfer.Transfer(m_UsedByComposite, "m_UsedByComposite", Collider2DCpp::kUsedByCompositeMetaFlags);
        // The three bools take one byte each; the padding brings the stream back to a 4-byte
        // boundary before the two floats of the offset.
        transfer.Align();
        transfer.Transfer(m_Offset, "m_Offset");
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Collider2D)

void Collider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A NaN would pass both clamps and reach every fixture's mass.
    m_Density = RepairedInRange(m_Density, 0.0f, kMaximumDensity, kDefaultDensity);
    if (!AllFinite(m_Offset))
        m_Offset = Vector2f(0.0f, 0.0f);
    // The composite mode is virtual and answered by the derived class, so the repair follows the
    // concrete type and not the stored data.
    if (GetCompositeMode() == CompositeMode2D::None)
        m_UsedByComposite = false;
}

void Collider2D::Reset()
{
    Super::Reset();
    // This writes the fields and leaves live fixtures alone; they keep their old values until a
    // later rebuild or update.
    SetDefaults();
}

bool Collider2D::CanChangeWorld(const char* operation) const
{
    // A collider without a scene has no world that could be stepping, so the change is allowed.
    const b2World* world = m_PhysicsScene != nullptr ? m_PhysicsScene->GetWorld() : nullptr;
    QUARN_LOG_RETURN_IF(world != nullptr && world->IsLocked(), false, kModeError,
                        Format("Collider2D: '%s' cannot run while the 2D physics world is stepping (from a physics "
                               "callback); the shapes stay as they are.",
                               operation)
                            .c_str(),
                        Collider2DCpp::kSourceFile, __LINE__, GetInstanceID());
    return true;
}

// --- life cycle ---

void Collider2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() == nullptr || !IsActive())
        return;
    const int32_t bits = static_cast<int32_t>(mode);
    // The mode is tested as bits, and this branch wins when both match: 17 (16 + 1) comes here, 16
    // or 0 goes to the branch below, and 32 does nothing. CreateShapes checks the enabled flag
    // itself, so a disabled collider ends up without shapes here too.
    if ((bits & (1 | 2 | 4 | 8)) != 0)
    {
        if (HasShapes())
            DestroyShapes(ShapeDestroyMode2D::Rebuild, true);
        CreateShapes(nullptr);
    }
    else if (bits == 0 || (bits & 16) != 0)
    {
        if (GetEnabled())
            RecreateShapes(nullptr);
        else
            DestroyShapes(ShapeDestroyMode2D::Disable, true);
    }
}

void Collider2D::SetEnabled(bool enabled)
{
    // The equality test comes first, so setting the value it already has logs no error during a
    // step.
    if (GetEnabled() == enabled || !CanChangeWorld("enabled"))
        return;
    if (enabled)
    {
        // The base goes first because CreateShapes refuses a collider that is not yet enabled and
        // in its manager.
        Super::SetEnabled(true);
        if (IsActive())
            CreateShapes(nullptr);
        return;
    }
    // The fixtures go while the collider still counts as enabled, so exit callbacks sent from here
    // see it in that state.
    DestroyShapes(ShapeDestroyMode2D::Disable, true);
    Super::SetEnabled(false);
}

void Collider2D::Deactivate(DeactivateOperation operation)
{
    if (m_PhysicsScene != nullptr)
        m_PhysicsScene->RemoveIgnoredPairs(this);
    // Normal means the game object became inactive and the collider may come back, so it is
    // treated as disabled; the other operations end the collider, and its records go with it.
    const ShapeDestroyMode2D mode =
        operation == DeactivateOperation::Normal ? ShapeDestroyMode2D::Disable : ShapeDestroyMode2D::Remove;
    DestroyShapes(mode, operation != DeactivateOperation::DestroyGameObject);
    Super::Deactivate(operation);
    // The pointer is dropped last: destroying the shapes needs it for the locked-world test and
    // for the contact records. After a Normal deactivation it is kept.
    if (operation != DeactivateOperation::Normal)
        m_PhysicsScene = nullptr;
}

void Collider2D::PreDestroyCleanup()
{
    // A Deactivate that ended the collider has already set the scene to null, so this block is
    // skipped and the shapes are not taken down twice.
    if (m_PhysicsScene != nullptr)
    {
        m_PhysicsScene->RemoveIgnoredPairs(this);
        DestroyShapes(ShapeDestroyMode2D::Remove, false);
    }
    // The qualified call goes past Collider2D::Deactivate, whose shape and pair cleanup has just
    // been done above.
    Behaviour::Deactivate(DeactivateOperation::DestroyComponent);
    m_PhysicsScene = nullptr;
    Super::PreDestroyCleanup();
}

void Collider2D::AddToManager()
{
    PhysicsManager2D* manager = GetPhysicsManager2D();
    if (manager == nullptr || GetGameObjectPtr() == nullptr)
        return;
    // This must come before shapes are built: without a scene ComputeShapeTransform finds no body
    // and CreateShapes returns false.
    m_PhysicsScene = manager->GetPhysicsScene(GetGameObject());
    manager->RegisterColliderTransform(*this);
}

void Collider2D::RemoveFromManager()
{
    // This ends the following of the transform and leaves the scene pointer set, so shapes can
    // still be destroyed afterwards.
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->UnregisterColliderTransform(*this);
}

void Collider2D::DetachFromDestroyedWorld()
{
    // The pointers are dropped without DestroyFixture, because a Box2D world frees its fixtures
    // itself.
    m_Fixtures.clear();
    m_ShapeTransform = Matrix4x4f::Identity;
    m_PhysicsScene = nullptr;
}

float Collider2D::ReadDepth(uint64_t epoch, int32_t depthSystem) const
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr)
        return 0.0f;
    const float depth = transform->GetPosition().z;
    // A transform the depth system does not follow could move unseen: its depth is read each time.
    const TransformAccess access = transform->GetTransformAccess();
    const TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    // Example: read in epoch 7, a followed transform stores 7, and GetKeptDepth(7) then answers
    // without coming here; epoch 8 reads again. For a transform that is not followed nothing is
    // stored, so the next call comes here too.
    if (depthSystem >= 0 && dispatch != nullptr && access.hierarchy != nullptr &&
        dispatch->IsSystemInterested(*access.hierarchy, access.index, depthSystem))
    {
        m_KeptDepth = depth;
        m_KeptDepthEpoch = epoch;
    }
    return depth;
}

void Collider2D::DisownFixtures()
{
    // Changing filter data is possible while the world steps, unlike destroying a fixture. With
    // both bit sets empty and the group index at its default 0, Box2D's category and mask test
    // fails against other fixtures.
    b2Filter none;
    none.categoryBits = 0;
    none.maskBits = 0;
    for (b2Fixture* fixture : m_Fixtures)
    {
        // With the user data cleared, a callback that meets the fixture later cannot reach the
        // collider that is gone.
        fixture->GetUserData().pointer = 0;
        fixture->SetFilterData(none);
    }
    m_Fixtures.clear();
    m_ShapeTransform = Matrix4x4f::Identity;
    if (m_PhysicsScene != nullptr)
        if (PhysicsContacts2D* contacts = m_PhysicsScene->GetContacts())
            contacts->RemoveContacts(*this);
}

void Collider2D::ForgetFixture(const b2Fixture& fixture)
{
    for (size_t i = 0; i < m_Fixtures.size(); ++i)
    {
        if (m_Fixtures[i] != &fixture)
            continue;
        // The loop stops after the erase, since the indices have shifted; a fixture that is not in
        // the list changes nothing.
        m_Fixtures.erase(m_Fixtures.begin() + i);
        break;
    }
    if (m_Fixtures.empty())
        m_ShapeTransform = Matrix4x4f::Identity;
}

// --- shapes ---

b2Body* Collider2D::ComputeShapeTransform(const Rigidbody2D* excluded, Matrix4x4f& shapeTransform) const
{
    using namespace Collider2DCpp;
    shapeTransform = Matrix4x4f::Identity;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    // Null tells CreateShapes that there is nowhere to attach, and the matrix is left as identity.
    if (transform == nullptr || m_PhysicsScene == nullptr || m_PhysicsScene->GetWorld() == nullptr)
        return nullptr;
    const Matrix4x4f local = transform->GetLocalToWorldMatrix();
    Rigidbody2D* own = GetGameObject().QueryComponent<Rigidbody2D>();
    if (Carries(own, excluded))
    {
        // The shapes keep the collider's scale and turn relative to the body, at the body's origin.
        Matrix4x4f centred = local;
        // Elements 12 to 14 are the translation. Example: an object at (5, 2), turned 30 degrees
        // with scale 2, loses the (5, 2) here and the turn in the product below, which leaves a
        // plain scale of 2.
        centred[12] = centred[13] = centred[14] = 0.0f;
        MultiplyMatrices4x4(RotationAboutZ(-Rigidbody2D::AngleOfRotation(transform->GetRotation())), centred,
                            &shapeTransform);
        return own->GetBody();
    }
    // The walk goes upwards, so the nearest usable rigid body wins; one that is inactive, excluded
    // or without a world body is passed over and the search goes on above it.
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        GameObject* owner = parent->GetGameObjectPtr();
        Rigidbody2D* above = owner != nullptr ? owner->QueryComponent<Rigidbody2D>() : nullptr;
        if (!Carries(above, excluded))
            continue;
        // The inverse of the ancestor's translation and turn, then the collider's own matrix.
        const Vector3f position = parent->GetPosition();
        Matrix4x4f moved = local;
        moved[12] -= position.x;
        moved[13] -= position.y;
        moved[14] -= position.z;
        // Example: a parent at (10, 0) turned 90 degrees and a collider at (10, 3) give the offset
        // (0, 3), which turning by -90 degrees makes (3, 0): three units along the parent's own x
        // axis. The parent's scale is not taken out, so it stays in the shapes.
        MultiplyMatrices4x4(RotationAboutZ(-Rigidbody2D::AngleOfRotation(parent->GetRotation())), moved,
                            &shapeTransform);
        return above->GetBody();
    }
    shapeTransform = local;
    return m_PhysicsScene->GetGroundBody();
}

Vector3f Collider2D::BodyScaleOf(const b2Body& body)
{
    const Rigidbody2D* rigidbody = Collider2DCpp::RigidbodyOf(body);
    Transform* transform = rigidbody != nullptr && rigidbody->GetGameObjectPtr() != nullptr
                               ? rigidbody->GetGameObject().QueryTransform()
                               : nullptr;
    return transform != nullptr ? transform->GetLocalScale() : Vector3f(1.0f, 1.0f, 1.0f);
}

float Collider2D::DensityOn(const b2Body& body) const
{
    const Rigidbody2D* rigidbody = Collider2DCpp::RigidbodyOf(body);
    // The stored density counts where the mass is derived from the fixtures. Example: with density
    // 5, the fixtures take 5 on a dynamic auto-mass body, and 1 on a kinematic body or the ground.
    const bool ownMass =
        rigidbody != nullptr && rigidbody->GetUseAutoMass() && rigidbody->GetBodyType() == RigidbodyType2D::Dynamic;
    return ownMass ? m_Density : 1.0f;
}

bool Collider2D::IsBuildable(const b2Shape& shape)
{
    using namespace Collider2DCpp;
    switch (shape.GetType())
    {
    case b2Shape::e_circle:
    {
        const auto& circle = static_cast<const b2CircleShape&>(shape);
        return Geometry::IsRadiusBuildable(circle.m_radius) && AllFinite(circle.m_p);
    }
    case b2Shape::e_edge:
    {
        const auto& edge = static_cast<const b2EdgeShape&>(shape);
        // Vertices 0 and 3 are the neighbouring points Box2D uses to smooth collisions across
        // joined edges, so a NaN there matters as much as one in the segment's own ends.
        return AllFinite(edge.m_vertex0) && AllFinite(edge.m_vertex1) && AllFinite(edge.m_vertex2) &&
               AllFinite(edge.m_vertex3);
    }
    case b2Shape::e_polygon:
    {
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        Vector2f points[b2_maxPolygonVertices];
        for (int32_t i = 0; i < polygon.m_count; ++i)
            points[i] = Vector2f(polygon.m_vertices[i].x, polygon.m_vertices[i].y);
        // The count is tested first, so CheckPolygon is not called with fewer than three points.
        return polygon.m_count >= 3 &&
               Geometry::CheckPolygon(points, static_cast<size_t>(polygon.m_count)) == Geometry::PolygonProblem::kNone;
    }
    case b2Shape::e_chain:
    {
        const auto& chain = static_cast<const b2ChainShape&>(shape);
        for (int32_t i = 0; i < chain.m_count; ++i)
            if (!AllFinite(chain.m_vertices[i]))
                return false;
        return chain.m_count >= 2;
    }
    case b2Shape::e_typeCount:
        break;
    }
    return false;
}

void Collider2D::FreeShape(b2Shape* shape)
{
    if (shape == nullptr)
        return;
    switch (shape->GetType())
    {
    case b2Shape::e_circle:
    case b2Shape::e_edge:
    case b2Shape::e_polygon:
    case b2Shape::e_chain:
        QUARN_DELETE(shape, kMemPhysics2D);
        break;
    case b2Shape::e_typeCount:
        break; // not a shape of this module's making
    }
}

// Returns true once fixtures are in the world. False covers a collider that is not ready, a
// stepping world, no body and an outline without usable shapes; RecreateShapes relies on it to
// drop leftover records.
bool Collider2D::CreateShapes(const Rigidbody2D* excluded)
{
    using namespace Collider2DCpp;
    if (GetGameObjectPtr() == nullptr || !IsActive() || !GetEnabled() || !IsAddedToManager())
        return false;
    if (!CanChangeWorld("CreateShapes"))
        return false;
    // A refused destruction may have left fixtures behind: they go before new ones come.
    if (HasShapes())
        DestroyShapes(ShapeDestroyMode2D::Rebuild, true);
    Matrix4x4f shapeTransform;
    b2Body* body = ComputeShapeTransform(excluded, shapeTransform);
    if (body == nullptr)
        return false;
    m_ShapeTransform = shapeTransform;
    m_BodyScale = BodyScaleOf(*body);

    ShapeList shapes(kMemTempAlloc);
    const bool built = BuildShapes(shapes, shapeTransform);
    // Box2D asserts on shapes it cannot build: those are left out (a builder's checked shapes are kept).
    const bool checkedByBuilder = GetShapeCheck() == ShapeCheck2D::ByBuilder;
    // The list is compacted in place. Writing cannot overtake reading, as kept is at most the
    // number of shapes seen so far: with three shapes and the second unusable, kept goes 1, 1, 2
    // and the third moves into slot 1. When the builder returned false, whatever it appended is
    // freed and kept stays 0.
    size_t kept = 0;
    for (b2Shape* shape : shapes)
    {
        if (built && (checkedByBuilder || IsBuildable(*shape)))
            shapes[kept++] = shape;
        else
            FreeShape(shape);
    }
    shapes.resize_uninitialized(kept);
    if (shapes.empty())
        return false;

    const ColliderMaterial2D material = ResolveMaterial();
    const float density = DensityOn(*body);
    const Physics2DSolverTunables& tunables = GetPhysics2DSolverTunables();
    m_Fixtures.reserve(shapes.size());
    for (b2Shape* shape : shapes)
    {
        // Outlines take the settings' skin and the class's extra thickness; a circle's radius is its
        // size. Unpublished tunables (0) leave Box2D's own skin.
        if (shape->GetType() != b2Shape::e_circle)
            shape->m_radius = (tunables.skinRadius > 0.0f ? tunables.skinRadius : shape->m_radius) + GetExtraShapeRadius();
        b2FixtureDef definition;
        definition.shape = shape;
        definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
        definition.friction = material.friction;
        definition.restitution = material.bounciness;
        if (tunables.velocityThreshold > 0.0f)
            definition.restitutionThreshold = tunables.velocityThreshold;
        // Made without density: a density makes Box2D reset the mass at every fixture.
        definition.density = 0.0f;
        definition.isSensor = m_IsTrigger;
        // Box2D returns null from CreateFixture when the world is locked; the CanChangeWorld test
        // at the top is why the result is used directly.
        b2Fixture* fixture = body->CreateFixture(&definition);
        // Box2D's chain clone takes the vertices but not the radius.
        fixture->GetShape()->m_radius = shape->m_radius;
        fixture->SetDensity(density);
        m_Fixtures.push_back(fixture);
    }
    // SetDensity does not touch the body's mass, so it has to be recomputed here, once for the
    // whole set. The ground body has no rigid body and skips this.
    if (Rigidbody2D* rigidbody = RigidbodyOf(*body))
        rigidbody->RecalculateMassData();
    for (b2Shape* shape : shapes)
        FreeShape(shape);
    return true;
}

// Works in two parts: the fixtures, then the contact records. The second part also runs for a
// collider without fixtures, so records left from earlier are still settled. The sendCallbacks
// flag has an effect in Disable mode only.
void Collider2D::DestroyShapes(ShapeDestroyMode2D mode, bool sendCallbacks)
{
    PhysicsContacts2D* contacts = m_PhysicsScene != nullptr ? m_PhysicsScene->GetContacts() : nullptr;
    if (HasShapes())
    {
        if (!CanChangeWorld("DestroyShapes"))
        {
            // A collider going away inside a step cannot take its fixtures: they stay behind, disowned
            // and touching nothing, until their body or world goes.
            if (mode == ShapeDestroyMode2D::Remove)
                DisownFixtures();
            // In the other modes the collider still owns its fixtures and records; CreateShapes
            // clears such leftovers when it next runs.
            return;
        }
        // This runs while the old fixtures still exist, ahead of the contact endings that
        // destroying them causes.
        if (mode == ShapeDestroyMode2D::Rebuild && contacts != nullptr)
            contacts->CarryOverContacts(*this);
        // Box2D ends its own contacts of a fixture it frees; the scene's non-dynamic pairs end here.
        if (m_PhysicsScene != nullptr)
            if (NonDynamicContacts2D* pairs = m_PhysicsScene->GetNonDynamicContacts())
                for (const b2Fixture* fixture : m_Fixtures)
                    pairs->FixtureGoing(*fixture);
        // The reference is taken now because the list is cleared before the function ends, and the
        // rigid body is still reached through it.
        b2Body& body = *m_Fixtures[0]->GetBody();
        RunWithoutFixtureDensities(
            body,
            [](b2Body& owner, void* context)
            {
                dynamic_array<b2Fixture*>& fixtures = *static_cast<dynamic_array<b2Fixture*>*>(context);
                // Box2D puts a new fixture at the head of the body's list and searches from the
                // head when destroying, so going backwards finds each one near the front. The test
                // before the decrement lets the unsigned index end at 0 without wrapping: for two
                // fixtures i is 1, then 0.
                for (size_t i = fixtures.size(); i-- > 0;)
                    owner.DestroyFixture(fixtures[i]);
            },
            &m_Fixtures);
        if (Rigidbody2D* rigidbody = Collider2DCpp::RigidbodyOf(body))
            rigidbody->RecalculateMassData();
        m_Fixtures.clear();
        if (m_PhysicsScene != nullptr)
            if (PhysicsManager2D* manager = GetPhysicsManager2D())
                manager->InvalidateWorldContacts(m_PhysicsScene->GetHandle());
    }
    if (contacts != nullptr)
    {
        switch (mode)
        {
        case ShapeDestroyMode2D::Remove:
        case ShapeDestroyMode2D::Rehome:
            contacts->RemoveContacts(*this);
            break;
        case ShapeDestroyMode2D::Disable:
        {
            // Without settings, or with the option off, the records are left untouched here.
            const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
            if (settings != nullptr && settings->GetCallbacksOnDisable())
                contacts->ProcessContacts(this, sendCallbacks);
            break;
        }
        // The records were carried over above; if no shapes follow, RecreateShapes removes them.
        case ShapeDestroyMode2D::Rebuild:
            break;
        }
    }
    m_ShapeTransform = Matrix4x4f::Identity;
}

void Collider2D::RecreateShapes(const Rigidbody2D* excluded)
{
    // Testing once up front keeps the two halves together and limits a refusal to one error, where
    // destroying and creating would each log their own.
    if (!CanChangeWorld("RecreateShapes"))
        return;
    // This comes first because the body's contact list loses these contacts along with the
    // fixtures. A sleeping body resting on the old shape would otherwise hang where it was.
    WakeTouchingBodies();
    // An excluded body means the shapes are leaving it, so its contacts must not be carried over
    // to the new one.
    DestroyShapes(excluded != nullptr ? ShapeDestroyMode2D::Rehome : ShapeDestroyMode2D::Rebuild, true);
    // With nothing built, the records kept for the rebuild would describe fixtures that no longer
    // exist.
    if (!CreateShapes(excluded) && m_PhysicsScene != nullptr)
        if (PhysicsContacts2D* contacts = m_PhysicsScene->GetContacts())
            contacts->RemoveContacts(*this);
    if (Rigidbody2D* rigidbody = GetAttachedRigidbody(false))
        rigidbody->WakeUp();
}

void Collider2D::WakeTouchingBodies()
{
    if (!HasShapes())
        return;
    const PhysicsContacts2D* contacts = m_PhysicsScene != nullptr ? m_PhysicsScene->GetContacts() : nullptr;
    // The list belongs to the body, so contacts of other colliders on the same body are walked
    // too, and the bodies they touch wake as well.
    for (b2ContactEdge* edge = m_Fixtures[0]->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
    {
        if (contacts != nullptr && contacts->IsDisabledByPair(edge->contact))
            continue;
        // Box2D leaves a static body as it is: at rest.
        edge->contact->GetFixtureA()->GetBody()->SetAwake(true);
        edge->contact->GetFixtureB()->GetBody()->SetAwake(true);
    }
}

// --- setters ---

void Collider2D::SetOffset(const Vector2f& offset)
{
    QUARN_LOG_RETURN_VOID_IF(!AllFinite(offset), kModeWarning,
                             "Collider2D: an offset that is not a number (or infinite) was ignored; the offset stays.",
                             Collider2DCpp::kSourceFile, __LINE__, GetInstanceID());
    const Vector2f difference(offset.x - m_Offset.x, offset.y - m_Offset.y);
    // Squared lengths save a square root: a change of (0.00001, 0.00001) gives 2e-10, above the
    // limit of 1e-10, and rebuilds. Ignored offsets are not stored, so small steps add up: at
    // 0.000004 a call along one axis, the third (0.000012 from the stored value) takes effect.
    if (difference.x * difference.x + difference.y * difference.y <= kOffsetTolerance * kOffsetTolerance)
        return;
    if (!CanChangeWorld("offset"))
        return;
    m_Offset = offset;
    RecreateShapes(nullptr);
}

void Collider2D::SetIsTrigger(bool isTrigger)
{
    if (m_IsTrigger == isTrigger || !CanChangeWorld("isTrigger"))
        return;
    // The value is stored before the rebuild because CreateShapes reads it into each new fixture's
    // isSensor.
    m_IsTrigger = isTrigger;
    RecreateShapes(nullptr);
}

void Collider2D::SetDensity(float density)
{
    QUARN_LOG_RETURN_VOID_IF(std::isnan(density), kModeWarning,
                             "Collider2D: a density that is not a number was ignored; the density stays.",
                             Collider2DCpp::kSourceFile, __LINE__, GetInstanceID());
    const float value = RepairedInRange(density, 0.0f, kMaximumDensity, kDefaultDensity);
    // The comparison uses the clamped value, so asking for 2000000 when 1000000 is stored changes
    // nothing.
    if (value == m_Density || !CanChangeWorld("density"))
        return;
    m_Density = value;
    // Without fixtures the stored value is enough, as CreateShapes reads it later.
    if (!HasShapes())
        return;
    b2Body& body = *m_Fixtures[0]->GetBody();
    // The fixtures are updated in place, which keeps their contacts. DensityOn may still answer 1,
    // so on a body without auto-mass the stored density changes and the fixtures' does not.
    for (b2Fixture* fixture : m_Fixtures)
        fixture->SetDensity(DensityOn(body));
    if (Rigidbody2D* rigidbody = Collider2DCpp::RigidbodyOf(body))
        rigidbody->RecalculateMassData();
}

void Collider2D::SetMaterial(PPtr<PhysicsMaterial2D> material)
{
    m_Material = material;
    RefreshMaterial();
}

// --- material and filtering ---

ColliderMaterial2D Collider2D::ResolveMaterial() const
{
    using namespace Collider2DCpp;
    const PhysicsMaterial2D* material = m_Material.Resolve();
    // The search is needed because CreateShapes asks before its fixtures exist, when the rigid
    // body can be found through the hierarchy only. The fallback takes a whole material; friction
    // and bounciness are not looked up separately.
    if (material == nullptr)
        if (const Rigidbody2D* rigidbody = GetAttachedRigidbody(true))
            material = rigidbody->GetMaterial().Resolve();
    if (material == nullptr)
        if (const Physics2DSettings* settings = GetPhysics2DSettingsIfExists())
            material = settings->GetDefaultMaterial().Resolve();
    if (material == nullptr)
        return ColliderMaterial2D{kDefaultFriction, kDefaultBounciness};
    return ColliderMaterial2D{material->GetFriction(), material->GetBounciness()};
}

void Collider2D::RefreshMaterial()
{
    if (!HasShapes())
        return;
    const ColliderMaterial2D material = ResolveMaterial();
    for (b2Fixture* fixture : m_Fixtures)
    {
        fixture->SetFriction(material.friction);
        fixture->SetRestitution(material.bounciness);
    }
    // New values on a fixture do not reach contacts that already exist, since a contact keeps its
    // own mixed values; Refilter has them mixed again.
    Refilter();
}

void Collider2D::Refilter()
{
    if (!HasShapes() || !CanChangeWorld("Refilter"))
        return;
    for (b2Fixture* fixture : m_Fixtures)
        fixture->Refilter();
    b2Body& body = *m_Fixtures[0]->GetBody();
    // A sleeping body is not simulated, so it would not react to a lower friction until something
    // else woke it.
    body.SetAwake(true);
    for (b2ContactEdge* edge = body.GetContactList(); edge != nullptr; edge = edge->next)
    {
        // Box2D mixes friction as the square root of the product and takes the larger restitution:
        // frictions of 0.4 and 0.9 give the square root of 0.36, which is 0.6.
        edge->contact->ResetFriction();
        edge->contact->ResetRestitution();
    }
}

// --- rigid bodies ---

Rigidbody2D* Collider2D::GetAttachedRigidbody(bool search) const
{
    // Live fixtures give the answer even when search is true, so after a parent change this is
    // still the old rigid body until the shapes are rebuilt.
    if (HasShapes())
        return Collider2DCpp::RigidbodyOf(*m_Fixtures[0]->GetBody());
    if (!search || GetGameObjectPtr() == nullptr)
        return nullptr;
    for (Transform* transform = GetGameObject().QueryTransform(); transform != nullptr;
         transform = transform->GetParent())
        if (GameObject* owner = transform->GetGameObjectPtr())
            if (Rigidbody2D* rigidbody = owner->QueryComponent<Rigidbody2D>())
                return rigidbody;
    return nullptr;
}

void Collider2D::ReattachToRigidbody()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    // The previous body comes from the fixtures and the current one from the hierarchy, so a
    // difference means the shapes sit on the wrong body.
    Rigidbody2D* previous = GetAttachedRigidbody(false);
    Rigidbody2D* current = Rigidbody2D::FindAttachedRigidbody(GetGameObject(), nullptr);
    if (previous == current)
        return;
    // The old body is passed as excluded, which selects Rehome. A collider coming from the ground
    // body has no previous one, passes null and is rebuilt in Rebuild mode.
    RecreateShapes(previous);
}

void Collider2D::AttachToRigidbody(Rigidbody2D& rigidbody)
{
    if (!GetEnabled())
        return;
    // The records go first because the rebuild below runs with nothing excluded and would carry
    // them over to the new body. The arriving rigid body is found again through the hierarchy.
    if (m_PhysicsScene != nullptr)
        if (PhysicsContacts2D* contacts = m_PhysicsScene->GetContacts())
            contacts->RemoveContacts(*this);
    RecreateShapes(nullptr);
}

bool Collider2D::OverlapPoint(const Vector2f& point)
{
    // Box2D tests against the body's position in the world, so pending transform changes must be
    // applied before the fixtures are read.
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->AutoSyncTransforms();
    const b2Vec2 at(point.x, point.y);
    // One hit is enough. Edge and chain shapes have no inside and report false in Box2D, so a
    // collider made of those contains no point; neither does one without fixtures.
    for (const b2Fixture* fixture : m_Fixtures)
        if (fixture->TestPoint(at))
            return true;
    return false;
}
