// The kit's height fields over Bullet's terrain shape: the samples as kept, their creation through the
// cooking interface and the physics object's insertion callback, and the geometry's Bullet shape, box
// and ray cast. Bullet centres its terrain on its box; the shape made here moves it back so that
// sample (0, 0) sits at the field's origin as the kit has it.
#include "StandIns/PhysicsKit/PxPhysics.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace physx
{
namespace KitHeightFieldCpp
{
// Bullet's terrain at its place in the field's frame; the terrain is this shape's own.
class PlacedTerrain final : public btCompoundShape
{
public:
    // Takes over terrain and places it at offset. With this one child the compound goes without
    // Bullet's bounding tree.
    PlacedTerrain(btHeightfieldTerrainShape* terrain, const btVector3& offset)
        : btCompoundShape(false, 1), m_Terrain(terrain)
    {
        addChildShape(btTransform(btQuaternion::getIdentity(), offset), terrain);
    }
    // btCompoundShape does not delete its children, so the terrain is freed here; a copy would
    // free it a second time, hence no copying.
    ~PlacedTerrain() override { delete m_Terrain; }
    PlacedTerrain(const PlacedTerrain&) = delete;
    PlacedTerrain& operator=(const PlacedTerrain&) = delete;

private:
    btHeightfieldTerrainShape* m_Terrain;
};

// The closest triangle a ray meets, with its normal as the callback gives it.
class ClosestRay final : public btCollisionWorld::RayResultCallback
{
public:
    // Returning the best fraction so far lets Bullet skip triangles beyond it, and setting
    // m_collisionObject is what makes hasHit() true. The bool about the normal's frame is ignored,
    // because the field is cast against in its own frame.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override
    {
        if (result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        m_Normal = result.m_hitNormalLocal;
        return result.m_hitFraction;
    }
    btVector3 m_Normal{0.0f, 0.0f, 0.0f};
};
} // namespace KitHeightFieldCpp

bool PxHeightFieldDesc::isValid() const
{
    return nbRows >= 2 && nbColumns >= 2 && format == PxHeightFieldFormat::eS16_TM && samples.data != nullptr &&
           samples.stride >= sizeof(PxHeightFieldSample);
}

PxHeightField::PxHeightField(PxFoundation& foundation, PxHeightFieldData&& data)
    : m_Foundation(foundation), m_Data(static_cast<PxHeightFieldData&&>(data))
{
    m_Columns.resize(m_Data.samples.size());
    if (m_Data.samples.empty())
        return;
    // Starting from a real sample keeps the range true for a field lying wholly above or below 0.
    m_MinHeight = m_MaxHeight = m_Data.samples[0].height;
    for (PxU32 row = 0; row < m_Data.rows; ++row)
        for (PxU32 column = 0; column < m_Data.columns; ++column)
        {
            const PxI16 height = m_Data.samples[row * m_Data.columns + column].height;
            // The samples are kept row by row, this copy column by column, because Bullet wants x,
            // here the row, to run fastest. In a field of 2 rows and 3 columns, sample (1, 0) has
            // index 3 there and index 1 here.
            m_Columns[column * m_Data.rows + row] = height;
            m_MinHeight = std::min(m_MinHeight, height);
            m_MaxHeight = std::max(m_MaxHeight, height);
        }
}

// Drops one reference and destroys the field with the last. The foundation is taken out
// beforehand, since the block is given back after the destructor.
void PxHeightField::release()
{
    if (--m_References > 0)
        return;
    PxFoundation& foundation = m_Foundation;
    this->~PxHeightField();
    foundation.getAllocatorCallback().deallocate(this);
}

PxHeightFieldSample PxHeightField::getSample(PxU32 row, PxU32 column) const
{
    if (row >= m_Data.rows || column >= m_Data.columns)
        return PxHeightFieldSample();
    return m_Data.samples[row * m_Data.columns + column];
}

// Gives the raw sample value, without heightScale; outside the field it is the height of a default
// sample.
PxReal PxHeightField::getHeight(PxU32 row, PxU32 column) const
{
    return static_cast<PxReal>(getSample(row, column).height);
}

PxHeightField* PxMakeHeightField(PxFoundation& foundation, PxHeightFieldData&& data)
{
    void* block =
        foundation.getAllocatorCallback().allocate(sizeof(PxHeightField), "PxHeightField", __FILE__, __LINE__);
    return new (block) PxHeightField(foundation, static_cast<PxHeightFieldData&&>(data));
}

PxHeightField* PxPhysics::Insertion::buildHeightFieldFromData(PxHeightFieldData&& data)
{
    return PxMakeHeightField(m_Foundation, static_cast<PxHeightFieldData&&>(data));
}

PxHeightField* PxCooking::createHeightField(const PxHeightFieldDesc& desc, PxPhysicsInsertionCallback& insertion) const
{
    if (!desc.isValid())
    {
        m_Foundation.error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                           "PxCooking::createHeightField: the description is invalid.");
        return nullptr;
    }
    PxHeightFieldData data;
    data.rows = desc.nbRows;
    data.columns = desc.nbColumns;
    data.samples.resize(static_cast<size_t>(desc.nbRows) * desc.nbColumns);
    const unsigned char* source = static_cast<const unsigned char*>(desc.samples.data);
    // Steps by the caller's stride, which may be larger than a sample, and copies, so the field
    // does not depend on the caller's memory afterwards.
    for (size_t i = 0; i < data.samples.size(); ++i)
        data.samples[i] = *reinterpret_cast<const PxHeightFieldSample*>(source + i * desc.samples.stride);
    return insertion.buildHeightFieldFromData(static_cast<PxHeightFieldData&&>(data));
}

bool PxHeightFieldGeometry::isValid() const
{
    return heightField != nullptr && heightScale > 0.0f && rowScale > 0.0f && columnScale > 0.0f;
}

// The caller owns the returned shape, and deleting it frees the terrain too. Bullet keeps a
// pointer to the heights instead of copying them, so the field must outlive the shape. An invalid
// geometry gives null.
btCollisionShape* PxMakeBulletHeightFieldShape(const PxHeightFieldGeometry& geometry)
{
    if (!geometry.isValid())
        return nullptr;
    const PxHeightField& field = *geometry.heightField;
    const btScalar low = field.getMinHeight();
    const btScalar high = field.getMaxHeight();
    // Bullet's x runs along the rows, its z along the columns, heights up y.
    auto* terrain =
        new btHeightfieldTerrainShape(static_cast<int>(field.getNbRows()), static_cast<int>(field.getNbColumns()),
                                      field.getBulletHeights(), 1.0f, low, high, 1, false);
    // Heights go in as raw samples with a factor of 1; all three scales are applied here together.
    terrain->setLocalScaling(btVector3(geometry.rowScale, geometry.heightScale, geometry.columnScale));
    terrain->setMargin(0.0f);
    // The middle of the terrain's box, which Bullet puts at its own origin. With 3 rows at
    // rowScale 2 the x offset is 0.5 * 2 * 2 = 2, which puts the rows at 0, 2 and 4; heights from
    // 0 to 100 at heightScale 0.1 move up by 5.
    const btVector3 centre(0.5f * static_cast<btScalar>(field.getNbRows() - 1) * geometry.rowScale,
                           0.5f * (low + high) * geometry.heightScale,
                           0.5f * static_cast<btScalar>(field.getNbColumns() - 1) * geometry.columnScale);
    return new KitHeightFieldCpp::PlacedTerrain(terrain, centre);
}

PxBounds3 PxHeightFieldGeometryLocalBounds(const PxHeightFieldGeometry& geometry, const PxQuat& rotation)
{
    if (!geometry.isValid())
        return PxBounds3();
    const PxHeightField& field = *geometry.heightField;
    const PxVec3 far(static_cast<PxReal>(field.getNbRows() - 1) * geometry.rowScale, 0.0f,
                     static_cast<PxReal>(field.getNbColumns() - 1) * geometry.columnScale);
    const PxReal low = field.getMinHeight() * geometry.heightScale;
    const PxReal high = field.getMaxHeight() * geometry.heightScale;
    PxVec3 lo(PX_MAX_F32, PX_MAX_F32, PX_MAX_F32);
    PxVec3 hi = -lo;
    // The three bits of corner choose the ends along x, y and z: corner 5 is (far.x, low, far.z).
    // The box around the turned corners holds the turned field, though it may be larger than the
    // tightest one.
    for (int corner = 0; corner < 8; ++corner)
    {
        const PxVec3 p = rotation.rotate(
            PxVec3((corner & 1) != 0 ? far.x : 0.0f, (corner & 2) != 0 ? high : low, (corner & 4) != 0 ? far.z : 0.0f));
        lo = PxVec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = PxVec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    return PxBounds3(lo, hi);
}

// Builds a Bullet shape for this one cast and deletes it again. distance and normal are written
// only on a hit.
bool PxHeightFieldGeometryRaycast(const PxHeightFieldGeometry& geometry, const PxVec3& origin, const PxVec3& unitDir,
                                  PxReal length, PxReal& distance, PxVec3& normal)
{
    btCollisionShape* shape = PxMakeBulletHeightFieldShape(geometry);
    if (shape == nullptr)
        return false;
    // An endless ray ends beyond the field's far side.
    const PxBounds3 bounds = PxHeightFieldGeometryLocalBounds(geometry, PxQuat());
    // No point of the field is farther from its origin than the far corner's distance plus the
    // box's diagonal, so adding the start's distance covers the field from anywhere. Without this
    // limit an infinite length would give an infinite end point.
    const PxReal reach = std::sqrt(origin.magnitudeSquared()) +
                         std::sqrt((bounds.maximum - bounds.minimum).magnitudeSquared()) +
                         std::sqrt(bounds.maximum.magnitudeSquared()) + 1.0f;
    const PxReal segment = std::min(length, reach);
    btCollisionObject object;
    object.setCollisionShape(shape);
    const btTransform identity = btTransform::getIdentity();
    const btTransform from(btQuaternion::getIdentity(), btVector3(origin.x, origin.y, origin.z));
    const PxVec3 end = origin + unitDir * segment;
    const btTransform to(btQuaternion::getIdentity(), btVector3(end.x, end.y, end.z));
    KitHeightFieldCpp::ClosestRay result;
    btCollisionWorld::rayTestSingle(from, to, &object, shape, identity, result);
    delete shape;
    if (!result.hasHit())
        return false;
    // The fraction is of the tested segment, not of length: 0.25 on a segment of 40 is a distance
    // of 10.
    distance = result.m_closestHitFraction * segment;
    btVector3 n = result.m_Normal;
    const btScalar nLength = n.length();
    // A zero normal cannot be brought to unit length, so the direction against the ray is used
    // instead.
    n = nLength > 0.0f ? n / nLength : btVector3(-unitDir.x, -unitDir.y, -unitDir.z);
    normal = PxVec3(n.x(), n.y(), n.z());
    // Met from below, the surface faces the ray.
    if (normal.dot(unitDir) > 0.0f)
        normal = -normal;
    return true;
}
} // namespace physx
