/*
 * Turns a list of local points into the vertex list of a chain shape, deciding on the way whether
 * the chain is closed. SetPoints stores the source points and fills m_ChainVertices without a
 * body; UpdateShape later fills the same list again in the frame of the given body. Both go
 * through ComputeVertices, which can switch m_Loop on but not off.
 */
#include "Game/PhysicsComponents/FarseerChainCollider.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"

namespace Brenvik
{
namespace FarseerChainColliderDetail
{
using Points = System::Collections::Generic::List<Vector2>;

// The engine's 2D equality: closer than 1e-5.
bool NearlyEqual(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy < 1e-10f;
}
} // namespace FarseerChainColliderDetail
using namespace FarseerChainColliderDetail;

void FarseerChainCollider::Ctor()
{
    _vertices = ScriptRuntime::New<Points>();
    m_ChainVertices = ScriptRuntime::New<Points>(0);
    FarseerCollider::Ctor();
}

void FarseerChainCollider::SetPoints(Ref<Points> points)
{
    if (!points)
        ScriptRuntime::ThrowNullReference();
    if (points->Count() == 0)
        ScriptRuntime::ThrowIndexOutOfRange();
    // For (0,0), (1,0), (1,1), (0,0) the ends match, so m_Loop turns on and the last point goes,
    // leaving three. The count test below keeps a single point, which is its own first and last.
    const bool closed = NearlyEqual((*points)[0], (*points)[points->Count() - 1]);
    if (!m_Loop)
        m_Loop = closed;
    if (m_Loop && closed && points->Count() > 1)
        points->RemoveAt(points->Count() - 1);
    _vertices = points;
    ComputeVertices(nullptr, m_ChainVertices);
}

void FarseerChainCollider::ComputeVertices(Ref<FarseerRigidbody> body, Ref<Points> vertices)
{
    vertices->Clear();
    for (int32_t i = 0; i < _vertices->Count(); ++i)
        vertices->Add(BodyFramePoint(body, (*_vertices)[i]));
    const int32_t count = vertices->Count();
    if (count < 2)
        return;
    const Vector2 first = (*vertices)[0];
    const Vector2 last = (*vertices)[count - 1];
    // An exact comparison, unlike the tolerance in SetPoints; it also covers points put into
    // _vertices directly.
    const bool equal = first.x == last.x && first.y == last.y;
    if (!m_Loop)
        m_Loop = equal;
    if (m_Loop && equal)
        vertices->RemoveAt(count - 1);
}

Ref<GamePhysics::Shape> FarseerChainCollider::UpdateShape(Ref<FarseerRigidbody> body, Ref<GamePhysics::Shape> existing)
{
    ComputeVertices(body, m_ChainVertices);
    if (existing)
    {
        if (GamePhysics::ChainShape* chain = ScriptRuntime::Cast<GamePhysics::ChainShape>(existing.Get()).Get())
            chain->set_IsLoop(m_Loop);
        return existing;
    }
    return ScriptRuntime::New<GamePhysics::ChainShape>(m_ChainVertices, m_Loop);
}
} // namespace Brenvik
