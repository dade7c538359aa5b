// Grab passes over a recording host: fresh copies for the default name, one shared copy per named
// texture, records of a camera run copied when their pass draws, and the textures given back together.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Hands out numbered textures and records what is asked of it.
class RecordingGrabHost final : public GrabPassHost
{
public:
    bool HasCurrentCamera() const override { return camera; }
    GrabTargetDescription DescribeCurrentTarget() const override { return description; }
    GrabRect GetGrabRect() const override { return rect; }
    // The name is noted before the failure check, so a refused request is recorded too. A refusal
    // returns a default-constructed texture.
    GrabTexture AcquireTexture(const GrabTargetDescription& desc, const char* name) override
    {
        names.push_back(name);
        if (failAcquire)
            return GrabTexture();
        GrabTexture texture;
        // Identifiers start at 1, which leaves 0 free to mean that nothing is bound, and are not
        // reused after a release, so two different numbers prove two separate textures.
        const uint32_t id = ++lastID;
        // The handle and the surface are just the number cast to a pointer. They serve as identity
        // only and must not be dereferenced.
        texture.handle = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        texture.color = RenderSurfaceHandle(reinterpret_cast<RenderSurfaceBase*>(static_cast<uintptr_t>(id)));
        texture.facts.textureID = TextureID(id);
        texture.facts.gpuTextureID = TextureID(id);
        texture.facts.dimension = desc.dimension;
        texture.width = desc.width;
        texture.height = desc.height;
        live.push_back(id);
        return texture;
    }
    // The list of released textures keeps the order and grows, while the live list shrinks; an
    // empty live list means everything handed out has come back.
    void ReleaseTexture(const GrabTexture& texture) override
    {
        released.push_back(texture.facts.textureID.m_ID);
        std::erase(live, texture.facts.textureID.m_ID);
    }
    // No pixels move; a copy is only its texture identifier and rectangle, which is what the tests
    // count.
    void CopyCurrentTarget(GfxDevice&, const GrabTexture& texture, const GrabRect& copied) override
    {
        copies.push_back({texture.facts.textureID.m_ID, copied});
    }

    struct Copy
    {
        uint32_t texture;
        GrabRect rect;
    };
    bool camera = true;
    bool failAcquire = false;
    GrabTargetDescription description;
    GrabRect rect{0, 0, 200, 100};
    uint32_t lastID = 0;
    // Holds the pointers as received and not the text, so the strings behind them must last until
    // a test reads them.
    std::vector<const char*> names;
    std::vector<uint32_t> live;
    std::vector<uint32_t> released;
    std::vector<Copy> copies;
};

class GrabPassesTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        // GrabPasses keeps its textures and its host in static state, so each test clears it
        // before installing its own host.
        GrabPasses::Reset();
        GrabPasses::SetHost(&m_Host);
        m_Host.description.width = 256;
        m_Host.description.height = 128;
    }
    void TearDown() override
    {
        // The textures go back through the host, so they are released while it is still installed.
        // The host is then removed because it is a member of this fixture and dies with it.
        GrabPasses::ReleaseAll();
        GrabPasses::SetHost(nullptr);
        for (ShaderPass* pass : m_Passes)
            pass->Release();
        GraphicsObjectTest::TearDown();
    }

    // Creates a grab pass that the fixture owns and releases in TearDown. With no name the pass
    // keeps the texture name it was created with, which stands for the default grab texture.
    ShaderPass& Grab(const char* name = nullptr)
    {
        ShaderPass* pass = ShaderPass::Create(ShaderPassKind::Grab);
        if (name != nullptr)
            pass->m_GrabTextureName = FastPropertyName::ToID(name);
        m_Passes.push_back(pass);
        return *pass;
    }

    // The texture id bound under `name` in the context's sheet, 0 for none.
    uint32_t BoundIn(const ShaderPassContext& context, const char* name)
    {
        GfxTextureBinding binding;
        ShaderPropertyFound found;
        if (!context.properties.FindTexture(FastPropertyName::ToID(name), 0, -1, 2, ShaderStage::Fragment, binding,
                                            found))
            return 0;
        return binding.texture.m_ID;
    }

    GfxDevice& Device() { return m_Device; }

    GfxDeviceNull m_Device;
    RecordingGrabHost m_Host;
    ShaderPassContext m_Context;
    std::vector<ShaderPass*> m_Passes;
};
} // namespace

TEST_F(GrabPassesTest, UnnamedGrabsTakeAFreshCopyEachAndNamedGrabsShareOne)
{
    // The two passes are separate objects with the same default name. Each grab copies afresh, and
    // taking the second texture gives back the first.
    GrabPasses::GrabNow(Device(), GrabPasses::GetTextureNameOf(Grab()), m_Context);
    GrabPasses::GrabNow(Device(), GrabPasses::GetTextureNameOf(Grab()), m_Context);
    ASSERT_EQ(m_Host.copies.size(), 2u);
    EXPECT_NE(m_Host.copies[0].texture, m_Host.copies[1].texture);
    EXPECT_EQ(m_Host.released, (std::vector<uint32_t>{m_Host.copies[0].texture})) << "the previous default goes back";
    EXPECT_EQ(BoundIn(m_Context, "_GrabTexture"), m_Host.copies[1].texture);

    const int32_t background = GrabPasses::GetTextureNameOf(Grab("_BackgroundTexture"));
    GrabPasses::GrabNow(Device(), background, m_Context);
    GrabPasses::GrabNow(Device(), background, m_Context);
    // The count goes from 2 to 3 for two grabs, because the second finds the texture already taken
    // under that name and only uses it.
    EXPECT_EQ(m_Host.copies.size(), 3u) << "a named texture is copied once per render";
    // The default texture is not part of this count, although one is held at this point.
    EXPECT_EQ(GrabPasses::GetNamedTextureCount(), 1u);
    EXPECT_EQ(BoundIn(m_Context, "_BackgroundTexture"), m_Host.copies[2].texture);
    // The name given to the host is a fixed label, the same for default and named grabs, and not
    // the shader property name.
    for (const char* name : m_Host.names)
        EXPECT_STREQ(name, "GrabPass Temp");

    GrabPasses::ReleaseAll();
    EXPECT_TRUE(m_Host.live.empty()) << "every grab texture is given back at the end of the render";
    EXPECT_EQ(GrabPasses::GetNamedTextureCount(), 0u);
    // Giving everything back is what ends a render for named textures, so the same name has to be
    // copied again.
    GrabPasses::GrabNow(Device(), background, m_Context);
    EXPECT_EQ(m_Host.copies.size(), 4u) << "the next render copies again";
}

TEST_F(GrabPassesTest, ACameraRunBindsAtPreparationAndCopiesOnceWhenThePassDraws)
{
    // The rectangle is wider than the 256 by 128 texture: the width is cut from 400 to 256, while
    // the height of 90 fits and the origin (10, 20) stays as it is.
    m_Host.rect = GrabRect{10, 20, 400, 90};
    GrabPassRecords records;
    ShaderPass& pass = Grab("_Refraction");
    // Preparation takes the texture, binds it in the context and adds a record, but leaves the
    // copy to ApplyRecorded, when the target holds what was drawn before the pass.
    ASSERT_TRUE(GrabPasses::Prepare(records, pass, &m_Context));
    EXPECT_TRUE(m_Host.copies.empty()) << "the copy waits for the pass";
    const uint32_t texture = m_Host.live.at(0);
    EXPECT_EQ(BoundIn(m_Context, "_Refraction"), texture) << "later passes see the texture at once";
    EXPECT_TRUE(GrabPasses::Prepare(records, pass, &m_Context));
    EXPECT_EQ(m_Host.live.size(), 1u) << "a second pass of the name finds the record";
    ASSERT_EQ(records.GetCount(), 1u);
    EXPECT_EQ(records.Find(FastPropertyName::ToID("_Refraction"))->rect, (GrabRect{10, 20, 256, 90}))
        << "the rectangle fitted to the texture";

    // A second, empty context shows that applying a record binds the texture as well, without
    // relying on the binding made at preparation.
    ShaderPassContext drawing;
    GrabPasses::ApplyRecorded(Device(), FastPropertyName::ToID("_Refraction"), drawing, records);
    // The first call copies and marks the record as done, so the second only binds.
    GrabPasses::ApplyRecorded(Device(), FastPropertyName::ToID("_Refraction"), drawing, records);
    ASSERT_EQ(m_Host.copies.size(), 1u);
    EXPECT_EQ(m_Host.copies[0].texture, texture);
    EXPECT_EQ(BoundIn(drawing, "_Refraction"), texture);
    // A name without a record is passed over: nothing is copied.
    GrabPasses::ApplyRecorded(Device(), FastPropertyName::ToID("_NotRecorded"), drawing, records);
    EXPECT_EQ(m_Host.copies.size(), 1u);
}

TEST_F(GrabPassesTest, ARecordOfATextureAlreadyGrabbedThisRenderIsNotCopiedAgain)
{
    const int32_t name = GrabPasses::GetTextureNameOf(Grab("_Shared"));
    GrabPasses::GrabNow(Device(), name, m_Context);
    GrabPassRecords records;
    // A different pass object with the same name is used here, so the texture is found by name and
    // not by pass. Its record starts out flagged as already copied, and ApplyRecorded therefore
    // adds no second copy.
    ASSERT_TRUE(GrabPasses::Prepare(records, Grab("_Shared"), &m_Context));
    EXPECT_EQ(records.Find(name)->flags, GrabRecord::kReusedOrCopied);
    GrabPasses::ApplyRecorded(Device(), name, m_Context, records);
    EXPECT_EQ(m_Host.copies.size(), 1u);
}

TEST_F(GrabPassesTest, WithoutHostCameraOrTextureNothingIsGrabbed)
{
    GrabPassRecords records;
    // The three obstacles are tried one at a time: a host that hands out no texture, no current
    // camera, and no host. A failed preparation must leave no record behind, or a later pass would
    // find one without a texture.
    m_Host.failAcquire = true;
    EXPECT_FALSE(GrabPasses::Prepare(records, Grab(), &m_Context));
    EXPECT_EQ(records.GetCount(), 0u);
    m_Host.failAcquire = false;
    m_Host.camera = false;
    GrabPasses::GrabNow(Device(), GrabPasses::GetDefaultTextureName(), m_Context);
    EXPECT_TRUE(m_Host.copies.empty()) << "an immediate grab needs a current camera";
    GrabPasses::SetHost(nullptr);
    EXPECT_FALSE(GrabPasses::Prepare(records, Grab("_Other"), &m_Context));
    EXPECT_EQ(BoundIn(m_Context, "_GrabTexture"), 0u);
}

TEST_F(GrabPassesTest, AGivenBackTextureIsNoLongerBoundInTheSharedPassContextWhenAllAreReleased)
{
    // The shared context is global and may belong to earlier setup, so the test remembers whether
    // it was there and destroys it at the end only if it was not.
    const bool existed = GetShaderPassContext() != nullptr;
    CreateShaderPassContext();
    ShaderPassContext& shared = *GetShaderPassContext();
    // An immediate grab into the shared context, as a script's SetPass makes it, and a camera run's
    // named record bound there at preparation.
    GrabPasses::GrabNow(Device(), GrabPasses::GetDefaultTextureName(), shared);
    const uint32_t first = BoundIn(shared, "_GrabTexture");
    ASSERT_NE(first, 0u);
    GrabPasses::GrabNow(Device(), GrabPasses::GetDefaultTextureName(), shared);
    const uint32_t second = BoundIn(shared, "_GrabTexture");
    EXPECT_NE(second, first) << "the fresh copy replaces the one given back";
    GrabPassRecords records;
    ASSERT_TRUE(GrabPasses::Prepare(records, Grab("_Refraction"), &shared));
    const uint32_t named = BoundIn(shared, "_Refraction");
    ASSERT_NE(named, 0u);
    // A texture of the caller's own under a third name stays.
    ShaderTextureFacts own;
    // The host counts up from 1, so 900 cannot be mistaken for one of its textures.
    own.textureID = TextureID(900);
    own.dimension = 2;
    ShaderTextureName ownName(FastPropertyName::ToID("_OwnTexture"));
    shared.properties.SetTexture(ownName, &own);

    // Releasing must also clear the bindings in the shared context, or later draws would still
    // refer to textures the host has taken back. Only the grab textures are unbound; the caller's
    // own binding has to survive.
    GrabPasses::ReleaseAll();
    EXPECT_TRUE(m_Host.live.empty());
    EXPECT_EQ(BoundIn(shared, "_GrabTexture"), 0u) << "the released default texture is unbound";
    EXPECT_EQ(BoundIn(shared, "_Refraction"), 0u) << "the released named texture is unbound";
    EXPECT_EQ(BoundIn(shared, "_OwnTexture"), 900u);
    if (!existed)
        DestroyShaderPassContext();
}
