#pragma once
// The kit's base: its scalar and math types, flag sets, error codes, the host's allocator and error
// callbacks, and the foundation that holds them. One foundation exists at a time; every other kit
// object is made under it and reports through it. Any thread may report or allocate.
#include <cstddef>
#include <cstdint>

namespace physx
{
using PxU8 = uint8_t;
using PxU16 = uint16_t;
using PxI16 = int16_t;
using PxU32 = uint32_t;
using PxI32 = int32_t;
using PxReal = float;
using PxF32 = float;

constexpr PxU32 PX_FOUNDATION_VERSION = 0x01000000;
constexpr PxU32 PX_PHYSICS_VERSION = 0x03040200;
constexpr PxReal PX_MAX_F32 = 3.40282347e38f;

struct PxVec3
{
    PxReal x = 0.0f, y = 0.0f, z = 0.0f;
    constexpr PxVec3() = default;
    constexpr PxVec3(PxReal ax, PxReal ay, PxReal az) : x(ax), y(ay), z(az) {}
    constexpr PxVec3 operator+(const PxVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr PxVec3 operator-(const PxVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr PxVec3 operator*(PxReal s) const { return {x * s, y * s, z * s}; }
    constexpr PxVec3 operator-() const { return {-x, -y, -z}; }
    constexpr bool operator==(const PxVec3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr PxReal dot(const PxVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr PxVec3 cross(const PxVec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    constexpr PxVec3 multiply(const PxVec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr PxReal magnitudeSquared() const { return dot(*this); }
    constexpr bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
};

struct PxQuat
{
    PxReal x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    constexpr PxQuat() = default;
    constexpr PxQuat(PxReal ax, PxReal ay, PxReal az, PxReal aw) : x(ax), y(ay), z(az), w(aw) {}
    constexpr PxQuat operator*(const PxQuat& o) const
    {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    constexpr PxQuat getConjugate() const { return {-x, -y, -z, w}; }
    // The vector turned by this (unit) quaternion.
    constexpr PxVec3 rotate(const PxVec3& v) const
    {
        const PxVec3 u(x, y, z);
        const PxVec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    constexpr PxVec3 rotateInv(const PxVec3& v) const { return getConjugate().rotate(v); }
};

struct PxTransform
{
    PxQuat q;
    PxVec3 p;
    constexpr PxTransform() = default;
    constexpr explicit PxTransform(const PxVec3& position) : p(position) {}
    constexpr PxTransform(const PxVec3& position, const PxQuat& rotation) : q(rotation), p(position) {}
    // This pose after the other: (this * other).transform(v) == transform(other.transform(v)).
    constexpr PxTransform operator*(const PxTransform& o) const { return {q.rotate(o.p) + p, q * o.q}; }
    constexpr PxVec3 transform(const PxVec3& v) const { return q.rotate(v) + p; }
    constexpr PxTransform getInverse() const { return {q.rotateInv(-p), q.getConjugate()}; }
};

struct PxBounds3
{
    PxVec3 minimum, maximum;
    constexpr PxBounds3() = default;
    constexpr PxBounds3(const PxVec3& lo, const PxVec3& hi) : minimum(lo), maximum(hi) {}
    static constexpr PxBounds3 centerExtents(const PxVec3& center, const PxVec3& extent)
    {
        return {center - extent, center + extent};
    }
};

// A set of bits of the enum E, stored as S.
template <class E, class S> class PxFlags
{
public:
    constexpr PxFlags() = default;
    constexpr PxFlags(E bit) : m_Bits(static_cast<S>(bit)) {}
    constexpr explicit PxFlags(S bits) : m_Bits(bits) {}
    constexpr bool isSet(E bit) const { return (m_Bits & static_cast<S>(bit)) == static_cast<S>(bit); }
    constexpr PxFlags& set(E bit)
    {
        m_Bits |= static_cast<S>(bit);
        return *this;
    }
    constexpr PxFlags& clear(E bit)
    {
        m_Bits &= static_cast<S>(~static_cast<S>(bit));
        return *this;
    }
    constexpr PxFlags operator|(PxFlags o) const { return PxFlags(static_cast<S>(m_Bits | o.m_Bits)); }
    constexpr PxFlags operator|(E bit) const { return *this | PxFlags(bit); }
    constexpr PxFlags& operator|=(PxFlags o)
    {
        m_Bits |= o.m_Bits;
        return *this;
    }
    constexpr PxFlags operator&(PxFlags o) const { return PxFlags(static_cast<S>(m_Bits & o.m_Bits)); }
    constexpr bool operator==(PxFlags o) const { return m_Bits == o.m_Bits; }
    constexpr explicit operator bool() const { return m_Bits != 0; }
    constexpr S bits() const { return m_Bits; }

private:
    S m_Bits = 0;
};

struct PxErrorCode
{
    enum Enum : PxI32
    {
        eNO_ERROR = 0,
        eDEBUG_INFO = 1,
        eDEBUG_WARNING = 2,
        eINVALID_PARAMETER = 4,
        eINVALID_OPERATION = 8,
        eOUT_OF_MEMORY = 16,
        eINTERNAL_ERROR = 32,
        eABORT = 64,
        ePERF_WARNING = 128,
        eMASK_ALL = -1,
    };
};

// The host's memory: every block the kit and Bullet under it take comes from here, 16-byte aligned.
class PxAllocatorCallback
{
public:
    virtual ~PxAllocatorCallback() = default;
    virtual void* allocate(size_t size, const char* typeName, const char* filename, int line) = 0;
    virtual void deallocate(void* ptr) = 0;
};

// The host's error sink: the kit's messages with the kit's source place.
class PxErrorCallback
{
public:
    virtual ~PxErrorCallback() = default;
    virtual void reportError(PxErrorCode::Enum code, const char* message, const char* file, int line) = 0;
};

class PxFoundation
{
public:
    PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errors);
    PxFoundation(const PxFoundation&) = delete;
    PxFoundation& operator=(const PxFoundation&) = delete;

    // Ends the foundation; every other kit object must be released first.
    void release();
    PxErrorCallback& getErrorCallback() const { return m_Errors; }
    PxAllocatorCallback& getAllocatorCallback() const { return m_Allocator; }
    // Codes outside the mask are not sent to the error callback.
    void setErrorLevel(PxErrorCode::Enum mask) { m_ErrorLevel = mask; }
    PxErrorCode::Enum getErrorLevel() const { return m_ErrorLevel; }

    // Sends a formatted kit message when its code is in the error level (kit code and tests).
    void error(PxErrorCode::Enum code, const char* file, int line, const char* format, ...) const
        __attribute__((format(printf, 5, 6)));

private:
    ~PxFoundation() = default;

    PxAllocatorCallback& m_Allocator;
    PxErrorCallback& m_Errors;
    PxErrorCode::Enum m_ErrorLevel = PxErrorCode::eMASK_ALL;
};

// Null, after a message to the given callback, for another version or while a foundation exists.
PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator, PxErrorCallback& errors);
// The live foundation, or null.
PxFoundation* PxGetFoundation();
} // namespace physx
