// The natives of the script struct QuarnEngine.PhysicsScene2D (the 2D ray casts of one scene) and the
// 3D-ray native of QuarnEngine.Physics2D that answers a fresh array. Hits are copied byte for byte:
// the engine's RaycastHit2D is laid out as the script struct. A null result array or list raises
// ArgumentNullException for "results". Main thread.
#include "Modules/Physics2D/Generated/Physics2DScriptingClasses.h"
#include "Modules/Physics2D/PhysicsQuery2D.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingList.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Physics2D/Physics2DValueTypes.h"

#include <cstddef>
#include <cstring>

namespace PhysicsScene2DBindingsCpp
{
// The script structs arrive as raw pointers to the engine's records.
using ScriptFilter = QuarnEngine::ContactFilter2D;
using ScriptHit = QuarnEngine::RaycastHit2D;
// Equal sizes let a filter pointer from the script be read in place and a run of hits be copied
// with one memcpy. If the hit sizes differed, each element after the first would land at the wrong
// address.
static_assert(sizeof(ScriptFilter) == sizeof(ContactFilter) && sizeof(ScriptHit) == sizeof(RaycastHit2D));
// Matching offsets matter as well as matching sizes: two swapped fields of one type would keep the
// size and still give the query wrong filter values. A field added to or moved in one struct has
// to be changed in the other.
static_assert(offsetof(ScriptFilter, m_UseOutsideNormalAngle) == offsetof(ContactFilter, m_UseOutsideNormalAngle) &&
              offsetof(ScriptFilter, m_LayerMask) == offsetof(ContactFilter, m_LayerMask) &&
              offsetof(ScriptFilter, m_MinDepth) == offsetof(ContactFilter, m_MinDepth) &&
              offsetof(ScriptFilter, m_MaxNormalAngle) == offsetof(ContactFilter, m_MaxNormalAngle));
// The offsets are compared because CopyHits moves whole records without naming a field, so a
// reordered member would put, say, a fraction where the script reads a distance.
static_assert(offsetof(ScriptHit, point) == offsetof(RaycastHit2D, point) &&
              offsetof(ScriptHit, normal) == offsetof(RaycastHit2D, normal) &&
              offsetof(ScriptHit, distance) == offsetof(RaycastHit2D, distance) &&
              offsetof(ScriptHit, fraction) == offsetof(RaycastHit2D, fraction) &&
              offsetof(ScriptHit, collider) == offsetof(RaycastHit2D, collider));

// The element stride handed to the array and list helpers. It must be the script array's own
// element size, which the size check above ties to the engine's record.
constexpr int32_t kHitSize = static_cast<int32_t>(sizeof(RaycastHit2D));

// Called before the pointer is used in any other way. The callers read the array's length or the
// list's class straight afterwards, so they depend on the raise not returning here.
void RequireResults(const void* results)
{
    if (results == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("results"));
}

// Writes from element 0 and does no bounds check: the array must hold at least count elements. Its
// callers either limit the query to the array's length or create the array from the hit count.
void CopyHits(ScriptingArrayPtr array, const RaycastHit2D* hits, size_t count)
{
    // With no hits the array may be empty, so there is no element 0 to take the address of, and an
    // empty buffer's pointer may be null, which memcpy does not allow even for zero bytes.
    if (count != 0)
        std::memcpy(ScriptingArrayGetElementAddress(array, kHitSize, 0), hits, count * sizeof(RaycastHit2D));
}

// The module's RaycastHit2D script class; ArgumentException when the assembly lacks it.
ScriptingClassPtr HitClass()
{
    // A missing class table and a missing entry in it end in the same exception, so callers can
    // use the returned class without a check.
    const Physics2DScriptingClasses* classes = GetPhysics2DScriptingClasses();
    ScriptingClassPtr hitClass = classes != nullptr ? classes->raycastHit2D : nullptr;
    if (hitClass == nullptr)
        ScriptingRaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    return hitClass;
}

// The list's items replaced when too short, the hits stored from index 0, the size set and the
// change counter bumped, as the list's own members would.
void FillList(ScriptingObjectPtr list, const dynamic_array<RaycastHit2D>& hits)
{
    // HitClass() is evaluated before the list is touched, even for zero hits, so a missing class
    // raises and leaves the list as it was.
    if (!ScriptingListFillValues(list, HitClass(), kHitSize, hits.data(), static_cast<int32_t>(hits.size())))
        ScriptingRaiseArgumentException("The result list is not a generic list.");
}

// Gives the length of the list's backing array, not its element count. It serves as a size hint
// for the native buffer, so 0 for a list without an items field costs nothing but later growth.
int32_t ListCapacity(ScriptingObjectPtr list)
{
    ScriptingFieldPtr itemsField = ScriptingListGetItemsField(ScriptingObjectGetClass(list));
    if (itemsField == nullptr)
        return 0;
    // The field's offset counts from the start of the object, header included, hence the byte
    // pointer to the object itself.
    const char* bytes = reinterpret_cast<const char*>(list);
    return ScriptingArrayLength(
        reinterpret_cast<ScriptingArrayPtr>(ScriptingObjectLoadField(bytes + ScriptingFieldGetOffset(itemsField))));
}
} // namespace PhysicsScene2DBindingsCpp

namespace PhysicsScene2DBindings
{
using namespace PhysicsScene2DBindingsCpp;

void Raycast_Internal_Injected(const int32_t* scene, const Vector2f* origin, const Vector2f* direction, float distance,
                               const ContactFilter* contactFilter, RaycastHit2D* result)
{
    // The script's result struct is written directly, with no buffer between, which relies on the
    // layout checks above.
    PhysicsQuery2D::Raycast(*scene, *origin, *direction, distance, *contactFilter, *result);
}

int32_t RaycastArray_Internal_Injected(const int32_t* scene, const Vector2f* origin, const Vector2f* direction,
                                       float distance, const ContactFilter* contactFilter, ScriptingArrayPtr results)
{
    RequireResults(results);
    const size_t capacity = static_cast<size_t>(ScriptingArrayLength(results));
    if (capacity == 0)
        return 0;
    // The query fills a native buffer as long as the script array, then just the hits found are
    // copied. With 8 elements and 3 hits, elements 3 to 7 keep their old contents, so the script
    // must go by the returned count.
    dynamic_array<RaycastHit2D> hits(capacity, kMemTempAlloc);
    const size_t count =
        PhysicsQuery2D::RaycastArray(*scene, *origin, *direction, distance, *contactFilter, hits.data(), capacity);
    CopyHits(results, hits.data(), count);
    return static_cast<int32_t>(count);
}

int32_t RaycastList_Internal_Injected(const int32_t* scene, const Vector2f* origin, const Vector2f* direction,
                                      float distance, const ContactFilter* contactFilter, ScriptingObjectPtr results)
{
    RequireResults(results);
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // Reserves without changing the size, which stays 0 until the query adds hits. A list with
    // room for 4 does not limit the result: 10 hits grow this buffer, and FillList then gives the
    // list a longer items array.
    hits.reserve(static_cast<size_t>(ListCapacity(results)));
    PhysicsQuery2D::RaycastList(*scene, *origin, *direction, distance, *contactFilter, hits);
    FillList(results, hits);
    return static_cast<int32_t>(hits.size());
}

int32_t GetRayIntersectionArray_Internal_Injected(const int32_t* scene, const Vector3f* origin,
                                                  const Vector3f* direction, float distance, int32_t layerMask,
                                                  ScriptingArrayPtr results)
{
    RequireResults(results);
    const size_t capacity = static_cast<size_t>(ScriptingArrayLength(results));
    if (capacity == 0)
        return 0;
    dynamic_array<RaycastHit2D> hits(capacity, kMemTempAlloc);
    // The capacity bounds what the query may write, so the count also fits the script array that
    // the buffer was sized from.
    const size_t count = PhysicsQuery2D::GetRayIntersectionArray(*scene, *origin, *direction, distance, layerMask,
                                                                 hits.data(), capacity);
    CopyHits(results, hits.data(), count);
    return static_cast<int32_t>(count);
}
} // namespace PhysicsScene2DBindings

namespace Physics2DBindings
{
ScriptingArrayPtr GetRayIntersectionAll_Internal_Injected(const int32_t* scene, const Vector3f* origin,
                                                          const Vector3f* direction, float distance, int32_t layerMask)
{
    using namespace PhysicsScene2DBindingsCpp;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    PhysicsQuery2D::GetRayIntersection(*scene, *origin, *direction, distance, layerMask, hits);
    // Created after the query, when the length is known: 3 hits give an array of 3, and no hits
    // give an array of length 0 rather than null.
    ScriptingArrayPtr array = ScriptingArrayNew(HitClass(), kHitSize, static_cast<int32_t>(hits.size()));
    CopyHits(array, hits.data(), hits.size());
    return array;
}
} // namespace Physics2DBindings
