#pragma once
// Polygon2D: an outline of paths, each an ordered list of 2D points (closure, winding and crossings
// are the user's business). The 2D polygon collider keeps its shape in one, and "OnSetPolygon2D"
// carries one. A plain value type; any thread for its own instance.
//
// Its stored form ("m_Paths": a "vector" of "vector" of "Vector2f") is a transfer template here,
// instantiated by users that include the serialization traits (this library sits below them).
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Polygon2D
{
public:
    using Path = dynamic_array<Vector2f>;
    using Paths = dynamic_array<Path>;

    explicit Polygon2D(MemLabelId label = kMemDynamicArray) : m_Paths(label) {}
    Polygon2D(const Polygon2D& other);
    Polygon2D& operator=(const Polygon2D& other);

    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Paths, "m_Paths");
    }

    size_t GetPathCount() const { return m_Paths.size(); }
    const Path& GetPath(size_t index) const { return m_Paths[index]; }
    const Paths& GetPaths() const { return m_Paths; }
    size_t GetTotalPointCount() const;
    bool IsEmpty() const { return m_Paths.empty(); }

    // New paths are empty; surplus paths at the end go.
    void SetPathCount(size_t count);
    // Exactly one path holding a copy of the points.
    void SetPoints(const Vector2f* points, size_t count);
    // Path index takes a copy of the points; index 0 on an empty outline first makes one path. An
    // index outside the paths logs "Failed setting path. Index is out of bounds." and changes nothing;
    // false then.
    bool SetPath(int index, const Vector2f* points, size_t count);
    void Clear() { m_Paths.clear(); }
    // One path of `sides` points: x = cx - rx sin a, y = cy + ry cos a, a from 0 by 2 pi / sides
    // (first point straight above the centre, counter-clockwise).
    void SetRegularPolygon(int sides, const Vector2f& radius, const Vector2f& centre);
    // Every point with a NaN or infinite coordinate becomes (0, 0); true when one did.
    bool ZeroNonFiniteCoordinates();

private:
    void CopyPathsFrom(const Paths& paths);

    Paths m_Paths;
};
