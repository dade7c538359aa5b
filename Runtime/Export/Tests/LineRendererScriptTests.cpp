// Line renderers from script code over their natives: the position count, one position, the first
// positions from an array, and the colours at the ends.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/LineRenderer.h"

namespace LineRendererScriptTests
{
using ScriptRuntime::Ref;
using QuarnEngine::Vector3;
using ScriptLine = QuarnEngine::LineRenderer;

// One line renderer is driven through its script wrapper and checked on the engine object. The
// steps form a sequence: the indices that are valid, and how much of an array is taken, depend on
// the position count left by the step before. A log capture surrounds just the two calls that are
// meant to be refused.
class LineRendererScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    ::LineRenderer& MakeLine()
    {
        ::LineRenderer* line = Object::Produce<::LineRenderer>();
        line->Reset();
        Keep(line);
        return *line;
    }
};

TEST_F(LineRendererScriptTest, PositionsAndColoursSetFromScriptReachTheEngineLine)
{
    ::LineRenderer& line = MakeLine();
    Ref<ScriptLine> script = WrapperOf<ScriptLine>(&line);
    script->set_positionCount(3);
    EXPECT_EQ(line.GetPositionsCount(), 3);
    script->SetPosition(2, Vector3{1.0f, 2.0f, 3.0f});
    EXPECT_EQ(line.GetPosition(2), Vector3f(1, 2, 3));
    {
        LogCapture log;
        // With three positions the last valid index is 2, so 3 is the first one refused.
        script->SetPosition(3, Vector3{9.0f, 9.0f, 9.0f});
        EXPECT_TRUE(log.HasEntryContaining("LineRenderer.SetPosition index out of bounds!"));
        script->set_positionCount(-1);
        EXPECT_TRUE(log.HasEntryContaining("Vertex count can't be set to negative value!"));
    }
    script->set_positionCount(2);
    // One value more than the line has positions, so that the surplus (6, 0, 0) must be dropped
    // and not grow the line.
    Ref<System::Array<Vector3>> values = System::Array<Vector3>::New(3);
    (*values)[0] = Vector3{4.0f, 0.0f, 0.0f};
    (*values)[1] = Vector3{5.0f, 0.0f, 0.0f};
    (*values)[2] = Vector3{6.0f, 0.0f, 0.0f};
    script->SetPositions(values);
    EXPECT_EQ(line.GetPositionsCount(), 2) << "the count stays";
    EXPECT_EQ(line.GetPosition(0), Vector3f(4, 0, 0));
    EXPECT_EQ(line.GetPosition(1), Vector3f(5, 0, 0));
    script->SetPositions(Ref<System::Array<Vector3>>());
    EXPECT_EQ(line.GetPosition(0), Vector3f(4, 0, 0)) << "no array changes nothing";

    script->set_startColor(QuarnEngine::Color{1.0f, 0.0f, 0.0f, 0.5f});
    script->set_endColor(QuarnEngine::Color{0.0f, 0.0f, 1.0f, 0.25f});
    const Gradient& gradient = line.GetParameters().colorGradient;
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBAf(1, 0, 0, 0.5f));
    // Colour and alpha keys share one array but have separate counts, so the last colour and the
    // last alpha are each found through their own count.
    EXPECT_EQ(gradient.m_Keys[gradient.m_NumColorKeys - 1].b, 1.0f);
    EXPECT_EQ(gradient.m_Keys[gradient.m_NumAlphaKeys - 1].a, 0.25f);
}
} // namespace LineRendererScriptTests
