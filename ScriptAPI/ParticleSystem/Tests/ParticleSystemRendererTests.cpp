// The particle renderer's stored settings over the object model this binary starts: defaults of a
// new renderer, a round trip through the streamed and converting readers, and a damaged render mode.
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "ScriptAPI/ParticleSystem/Tests/MadeObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace ParticleSystemRendererTestsDetail
{
using Renderers = ParticleTestObjects::MadeObjects<ParticleSystemRenderer>;
} // namespace ParticleSystemRendererTestsDetail

using namespace ParticleSystemRendererTestsDetail;

TEST(ParticleSystemRenderer, HoldsTheDrawingDefaultsWhenMade)
{
    // Every renderer in these tests is made through this helper, and Make hands back a pointer
    // that the test dereferences at once without checking it.
    Renderers renderers;
    const ParticleSystemRenderer& renderer = *renderers.Make();
    EXPECT_EQ(renderer.GetRenderMode(), ParticleRenderMode::Billboard);
    EXPECT_EQ(renderer.GetVelocityScale(), 0.0f);
    EXPECT_EQ(renderer.GetLengthScale(), 2.0f);
    EXPECT_EQ(renderer.GetPivot().y, 0.0f);
    // The empty bounds are inverted: the minimum starts at positive infinity and the maximum at
    // negative infinity, so the first point folded in by min and max replaces both.
    EXPECT_TRUE(std::isinf(renderer.GetMeshBoundsMin().x) && renderer.GetMeshBoundsMin().x > 0.0f);
    EXPECT_TRUE(std::isinf(renderer.GetMeshBoundsMax().z) && renderer.GetMeshBoundsMax().z < 0.0f);
    EXPECT_FALSE(renderer.UsesNoiseSum());
    EXPECT_FALSE(renderer.UsesNoiseImpulse());
}

TEST(ParticleSystemRenderer, SettingsRoundTripAndAnUnknownModeReadsAsBillboardWhenStored)
{
    Renderers renderers;
    ParticleSystemRenderer& written = *renderers.Make();
    written.SetRenderMode(ParticleRenderMode::Mesh);
    written.SetVelocityScale(0.25f);
    written.SetLengthScale(3.5f);
    written.SetPivot(Vector3f(0.5f, -1.0f, 2.0f));
    ByteBuffer bytes(kMemTest);
    WriteObject(written, bytes);

    ParticleSystemRenderer& streamed = *renderers.Make();
    // The reader returns how far it got, so equality with the buffer's size shows that no stored
    // byte was left over or skipped.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    TypeTree tree;
    GenerateObjectTree(written, tree);
    ParticleSystemRenderer& safe = *renderers.Make();
    EXPECT_EQ(SafeReadObject(safe, tree, bytes), bytes.size());
    for (const ParticleSystemRenderer* read : {&streamed, &safe})
    {
        EXPECT_EQ(read->GetRenderMode(), ParticleRenderMode::Mesh);
        EXPECT_EQ(read->GetVelocityScale(), 0.25f);
        EXPECT_EQ(read->GetLengthScale(), 3.5f);
        EXPECT_EQ(read->GetPivot().z, 2.0f);
    }

    // The mode is the first field after the renderer's: find it by writing a second mode.
    ParticleSystemRenderer& other = *renderers.Make();
    // Every other setting repeats those of the first object, so the mode alone can make the two
    // buffers differ.
    other.SetRenderMode(ParticleRenderMode::VerticalBillboard);
    other.SetVelocityScale(0.25f);
    other.SetLengthScale(3.5f);
    other.SetPivot(Vector3f(0.5f, -1.0f, 2.0f));
    ByteBuffer otherBytes(kMemTest);
    WriteObject(other, otherBytes);
    ASSERT_EQ(otherBytes.size(), bytes.size());
    size_t modeAt = 0;
    // The scan stops at the first differing byte. If the buffers were equal it would end at the
    // size, which the assertion below rejects before anything is written there.
    while (modeAt < bytes.size() && bytes[modeAt] == otherBytes[modeAt])
        ++modeAt;
    ASSERT_LT(modeAt, bytes.size());
    bytes[modeAt] = 9;
    ParticleSystemRenderer& damaged = *renderers.Make();
    ReadObject(damaged, bytes);
    EXPECT_EQ(damaged.GetRenderMode(), ParticleRenderMode::Billboard);
    // The length scale still reads 3.5, so the bad mode is replaced on its own and the fields
    // stored with it are kept.
    EXPECT_EQ(damaged.GetLengthScale(), 3.5f);
}
