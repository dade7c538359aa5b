// Render surfaces on a real context: each kind of surface gets the GL object kind, internal format
// and framebuffer completeness it should; aliases share one texture until the last goes; a
// placeholder holds nothing.
#include "Runtime/GfxDeviceGLES/RenderSurfaceGLES.h"

#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <memory>

namespace RenderSurfaceGLESTestsLocal
{
// What a case expects to hold the pixels: a texture found through the surface's texture ID, a
// renderbuffer named in the surface itself, or nothing.
enum class StorageKind
{
    Texture,
    Renderbuffer,
    None,
};

// Tests describe a surface with MakeSurface, give it GL objects with Create, and may attach it to
// a throwaway framebuffer with Completeness. None of these helpers destroys the surface, so a test
// that creates one ends with DestroySurfaceObjects.
class RenderSurfaceTest : public ProbedGLESTest
{
protected:
    // Makes no GL call: it fills in a 64x32 description, and the fields it leaves alone stay zero,
    // including the renderbuffer names. A textureID of 0 asks for a surface without a texture.
    static RenderSurfaceGLES MakeSurface(uint32_t textureID, int32_t format, bool color, int32_t samples = 1,
                                         uint32_t flags = 0, int32_t dim = kTexDim2D)
    {
        RenderSurfaceGLES surface{};
        surface.textureID = TextureID(textureID);
        surface.width = surface.scaledWidth = 64;
        surface.height = surface.scaledHeight = 32;
        surface.depth = 1;
        surface.samples = static_cast<uint8_t>(samples);
        surface.flags = flags;
        surface.dim = dim;
        surface.colorSurface = color ? 1 : 0;
        surface.graphicsFormat = static_cast<uint32_t>(format);
        return surface;
    }
    void Create(RenderSurfaceGLES& surface)
    {
        // Runs for placeholders too, because it sets up the shared count that destruction relies
        // on. Storage is the part a placeholder goes without.
        InitSurfaceGLES(api(), surface);
        if (!IsPlaceholderSurface(&surface))
            CreateSurfaceStorage(api(), surface, true);
    }
    // The status of a framebuffer with the surface as its only attachment.
    uint32_t Completeness(const RenderSurfaceGLES& surface, uint32_t attachment)
    {
        uint32_t fb = 0;
        api().glGenFramebuffers(1, &fb);
        api().glBindFramebuffer(GL_FRAMEBUFFER, fb);
        // The surface carries no GL texture name, so it is looked up by ID. A renderbuffer wins
        // over a record; with neither, nothing is attached and the status cannot be complete.
        const TextureRecordGLES* record = TextureIdMapGLES::Find(surface.textureID);
        if (surface.renderbuffer != 0)
            api().glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface.renderbuffer);
        else if (record != nullptr)
            api().glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, record->target, record->name, 0);
        // A new framebuffer draws to colour attachment 0, which stays empty for a depth surface,
        // so drawing to colour is switched off before the status is read.
        if (attachment != GL_COLOR_ATTACHMENT0)
        {
            const uint32_t none = GL_NONE;
            api().glDrawBuffers(1, &none);
        }
        // Read while the framebuffer is still bound, since the query is about the binding and not
        // a name. Deleting the framebuffer afterwards leaves the attached texture or renderbuffer
        // alive.
        const uint32_t status = api().glCheckFramebufferStatus(GL_FRAMEBUFFER);
        api().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        api().glDeleteFramebuffers(1, &fb);
        return status;
    }
};
} // namespace RenderSurfaceGLESTestsLocal

using namespace RenderSurfaceGLESTestsLocal;

TEST_F(RenderSurfaceTest, EachSurfaceKindGetsItsObjectFormatAndCompleteness)
{
    struct Case
    {
        const char* name;
        uint32_t textureID;
        int32_t format;
        bool color;
        int32_t samples;
        uint32_t flags;
        StorageKind kind;
        uint32_t target;
        int32_t internalFormat;
    };
    // The texture ID decides the object: rows with an ID expect a texture, rows with 0 a
    // renderbuffer, at one sample as well as at four. The target is compared for texture rows
    // alone, so the others leave it 0.
    const Case cases[] = {
        {"colour RGBA8", 201, 8, true, 1, 0, StorageKind::Texture, GL_TEXTURE_2D, GL_RGBA8},
        {"colour RGBA16F", 202, 48, true, 1, 0, StorageKind::Texture, GL_TEXTURE_2D, GL_RGBA16F},
        {"colour R8", 203, 5, true, 1, 0, StorageKind::Texture, GL_TEXTURE_2D, GL_R8},
        {"depth 16", 204, 90, false, 1, 0, StorageKind::Texture, GL_TEXTURE_2D, GL_DEPTH_COMPONENT16},
        {"depth 24", 205, 91, false, 1, 0, StorageKind::Texture, GL_TEXTURE_2D, GL_DEPTH_COMPONENT24},
        {"depth 24/8", 206, 92, false, 1, 0, StorageKind::Texture, GL_TEXTURE_2D, GL_DEPTH24_STENCIL8},
        {"depth 32F", 207, 93, false, 1, 0, StorageKind::Texture, GL_TEXTURE_2D, GL_DEPTH_COMPONENT32F},
        {"colour without texture", 0, 8, true, 1, 0, StorageKind::Renderbuffer, 0, GL_RGBA8},
        {"MSAA 4x colour", 0, 8, true, 4, 0, StorageKind::Renderbuffer, 0, GL_RGBA8},
        {"MSAA 4x resolve", 208, 8, true, 1, 0, StorageKind::Texture, GL_TEXTURE_2D, GL_RGBA8},
        {"placeholder", 0, 8, true, 1, kSurfacePlaceholder, StorageKind::None, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSurfaceGLES surface = MakeSurface(c.textureID, c.format, c.color, c.samples, c.flags);
        Create(surface);
        const TextureRecordGLES* record = c.textureID != 0 ? TextureIdMapGLES::Find(surface.textureID) : nullptr;
        // Stays 0 for a placeholder, which has no object to query, and so matches the 0 in its row
        // at the comparison after the switch.
        int32_t internalFormat = 0;
        switch (c.kind)
        {
        case StorageKind::Texture:
        {
            ASSERT_NE(nullptr, record);
            EXPECT_EQ(0u, surface.renderbuffer);
            EXPECT_EQ(c.target, record->target);
            EXPECT_TRUE(api().glIsTexture(record->name));
            EXPECT_EQ(static_cast<uint32_t>(c.internalFormat), record->internalFormat);
            // The level query below reads whichever texture is bound to the target, so this one
            // has to be bound first.
            api().BindTexture(0, record->name, record->target);
            api().glGetTexLevelParameteriv(record->target, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
            if (c.samples > 1)
            {
                int32_t samples = 0;
                api().glGetTexLevelParameteriv(record->target, 0, GL_TEXTURE_SAMPLES, &samples);
                EXPECT_EQ(c.samples, samples);
            }
            break;
        }
        case StorageKind::Renderbuffer:
        {
            EXPECT_TRUE(api().glIsRenderbuffer(surface.renderbuffer));
            api().glBindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer);
            api().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &internalFormat);
            int32_t samples = 0;
            api().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
            // The surface writes "not multisampled" as 1 sample while GL reports 0 for such a
            // renderbuffer: the one-sample row expects 0, the MSAA row 4.
            EXPECT_EQ(c.samples > 1 ? c.samples : 0, samples);
            api().glBindRenderbuffer(GL_RENDERBUFFER, 0);
            break;
        }
        case StorageKind::None:
            EXPECT_EQ(0u, surface.renderbuffer);
            EXPECT_EQ(nullptr, TextureIdMapGLES::Find(surface.textureID));
            // Even without storage the surface holds one reference to itself, set by
            // InitSurfaceGLES, because Create stops there for a placeholder.
            EXPECT_EQ(1u, surface.sharedCount->load());
            break;
        }
        EXPECT_EQ(c.internalFormat, internalFormat);
        if (c.kind != StorageKind::None)
        {
            // Format 92 is the one depth row with stencil bits (GL_DEPTH24_STENCIL8), so it goes
            // on the combined attachment; 90, 91 and 93 go on depth alone.
            const uint32_t attachment =
                c.color ? GL_COLOR_ATTACHMENT0 : (c.format == 92 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
            EXPECT_EQ(static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE), Completeness(surface, attachment));
        }
        // GL keeps an error until it is asked for, so this one check covers the creation, the
        // queries and the framebuffer of the case.
        EXPECT_EQ(GL_NO_ERROR, api().glGetError());
        DestroySurfaceObjects(api(), surface);
        // Here record merely tells that the case had a texture. It must not be dereferenced any
        // more, as its map entry went with the surface.
        if (record != nullptr)
            EXPECT_EQ(nullptr, TextureIdMapGLES::Find(TextureID(c.textureID)));
    }
}

TEST_F(RenderSurfaceTest, AMultisampleTextureSurfaceIsCompleteWhereTheLevelHasThem)
{
    // Multisample textures are core from OpenGL ES 3.1, so the level is set before the surface is
    // made and the capability asserted before it is relied on.
    Reprobe(kGfxLevelES31);
    ASSERT_TRUE(probed->capsGLES.hasTextureMultisample);
    // The flag is what asks for a multisample texture: a 2D surface with 4 samples and no flag
    // gets a plain GL_TEXTURE_2D target, as TargetsFollowTheDimensionAndSampleRules shows.
    RenderSurfaceGLES surface = MakeSurface(209, 8, true, 4, kSurfaceMultisampledTexture);
    Create(surface);
    const TextureRecordGLES* record = TextureIdMapGLES::Find(surface.textureID);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(static_cast<uint32_t>(GL_TEXTURE_2D_MULTISAMPLE), record->target);
    api().BindTexture(0, record->name, record->target);
    int32_t samples = 0;
    api().glGetTexLevelParameteriv(record->target, 0, GL_TEXTURE_SAMPLES, &samples);
    EXPECT_EQ(4, samples);
    EXPECT_EQ(static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE), Completeness(surface, GL_COLOR_ATTACHMENT0));
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
    DestroySurfaceObjects(api(), surface);
}

TEST_F(RenderSurfaceTest, ADepthRenderbufferWithoutPackedStencilGetsASeparateStencil)
{
    struct Case
    {
        const char* name;
        bool packed;
        bool legacyAdreno;
        bool separateStencil;
    };
    // A second renderbuffer is expected in one combination only: no packed depth-stencil and not a
    // legacy Adreno. The third row shows that the Adreno flag overrides the missing packing.
    const Case cases[] = {
        {"packed depth-stencil", true, false, false},
        {"no packing", false, false, true},
        {"no packing, legacy Adreno", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Overwritten by hand so that each combination can be tried whatever the driver reports.
        // Both must be set before Create, which picks the renderbuffers.
        probed->capsGLES.hasPackedDepthStencil = c.packed;
        probed->capsGLES.isLegacyAdreno = c.legacyAdreno;
        RenderSurfaceGLES surface = MakeSurface(0, 91, false);
        Create(surface);
        EXPECT_TRUE(api().glIsRenderbuffer(surface.renderbuffer));
        EXPECT_EQ(c.separateStencil, surface.stencilRenderbuffer != 0);
        DestroySurfaceObjects(api(), surface);
        // Destruction also clears the name in the surface, so no stale renderbuffer name is left
        // behind.
        EXPECT_EQ(0u, surface.renderbuffer);
    }
}

TEST_F(RenderSurfaceTest, TargetsFollowTheDimensionAndSampleRules)
{
    struct Case
    {
        const char* name;
        int32_t dim;
        int32_t samples;
        uint32_t flags;
        bool multiviewMSAA;
        uint32_t target;
    };
    // A 2D surface needs the flag to become multisampled, while a 2D array does so from its sample
    // count alone, unless multiview MSAA is there, which keeps it a plain array.
    const Case cases[] = {
        {"2D with 4 samples, resolved at attachment", kTexDim2D, 4, 0, false, GL_TEXTURE_2D},
        {"2D multisample texture", kTexDim2D, 4, kSurfaceMultisampledTexture, false, GL_TEXTURE_2D_MULTISAMPLE},
        {"2D array, 4 samples, no multiview MSAA", kTexDim2DArray, 4, 0, false, GL_TEXTURE_2D_MULTISAMPLE_ARRAY},
        {"2D array, 4 samples, multiview MSAA", kTexDim2DArray, 4, 0, true, GL_TEXTURE_2D_ARRAY},
        {"cube", kTexDimCube, 1, 0, false, GL_TEXTURE_CUBE_MAP},
        {"3D", kTexDim3D, 1, 0, false, GL_TEXTURE_3D},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set for every row, so that the value from the multiview row does not carry over into the
        // cube and 3D rows. The target follows from the description and capabilities, so nothing
        // is created or destroyed here.
        probed->capsGLES.hasMultiviewMSAA = c.multiviewMSAA;
        const RenderSurfaceGLES surface = MakeSurface(210, 8, true, c.samples, c.flags, c.dim);
        EXPECT_EQ(c.target, GetSurfaceTextureTarget(api(), surface));
    }
}

TEST_F(RenderSurfaceTest, ACubeRecordsSixFacesAndAMipmappedSurfaceItsChain)
{
    RenderSurfaceGLES cube = MakeSurface(211, 8, true, 1, kSurfaceMipMapped, kTexDimCube);
    // GL requires square cube faces, and MakeSurface gives 64x32.
    cube.height = cube.scaledHeight = 64;
    Create(cube);
    const TextureRecordGLES* record = TextureIdMapGLES::Find(cube.textureID);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(6, record->depth);
    // The full chain of a 64-pixel face: 64, 32, 16, 8, 4, 2 and 1 make 7 levels.
    EXPECT_EQ(7, record->mipCount);
    EXPECT_EQ(GL_NO_ERROR, api().glGetError());
    DestroySurfaceObjects(api(), cube);
}

TEST_F(RenderSurfaceTest, AliasesShareTheTextureUntilTheLastGoes)
{
    RenderSurfaceGLES first = MakeSurface(212, 8, true);
    Create(first);
    TextureRecordGLES* record = TextureIdMapGLES::Find(first.textureID);
    ASSERT_NE(nullptr, record);
    const uint32_t name = record->name;
    // The alias: its own ID naming the same GL texture, the count shared.
    RenderSurfaceGLES alias = first;
    alias.textureID = TextureID(213);
    // Copying the struct copied the pointer to the count and not the count itself, so the second
    // owner is added by hand: 1 becomes 2. Without this, destroying the first surface would delete
    // the texture under the alias.
    first.sharedCount->fetch_add(1);
    TextureRecordGLES* aliasRecord = TextureIdMapGLES::GetOrCreate(api(), GL_TEXTURE_2D, alias.textureID);
    aliasRecord->name = name;

    // The count falls from 2 to 1: the entry for ID 212 goes, yet the GL texture stays. Destroying
    // the alias takes it to 0, and the texture goes as well.
    DestroySurfaceObjects(api(), first);
    EXPECT_EQ(nullptr, TextureIdMapGLES::Find(TextureID(212)));
    EXPECT_TRUE(api().glIsTexture(name));
    DestroySurfaceObjects(api(), alias);
    EXPECT_EQ(nullptr, TextureIdMapGLES::Find(TextureID(213)));
    EXPECT_FALSE(api().glIsTexture(name));
}

TEST_F(RenderSurfaceTest, APlaceholderTakesTheDescriptionAndNoStorage)
{
    RenderSurfaceGLES surface{};
    PlaceholderSurfaceDescGLES desc;
    desc.width = 320;
    desc.height = 200;
    desc.backBuffer = true;
    // Used without InitSurfaceGLES, so this call alone has to supply the scaled size, the
    // placeholder flag and the shared count that the checks below read.
    InitPlaceholderSurface(surface, desc);
    EXPECT_EQ(320, surface.width);
    EXPECT_EQ(320, surface.scaledWidth);
    EXPECT_EQ(200, surface.scaledHeight);
    EXPECT_EQ(1, surface.backBuffer);
    EXPECT_EQ(static_cast<uint32_t>(kSurfacePlaceholder), surface.flags);
    ASSERT_NE(nullptr, surface.sharedCount);
    // There is no GL object to delete, but the shared count still has to be released, and its
    // pointer is cleared.
    DestroySurfaceObjects(api(), surface);
    EXPECT_EQ(nullptr, surface.sharedCount);
}

TEST_F(RenderSurfaceTest, NativeFormatsMapToTheEngineFormats)
{
    struct Case
    {
        uint32_t glFormat;
        uint32_t format;
    };
    const Case cases[] = {{0x93A1, 59}, {0x8C42, 4}, {0x8D64, 120}, {0x1234, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(c.format, GraphicsFormatOfNativeFormat(api(), c.glFormat)) << std::hex << c.glFormat;
    // A round trip: the GL format becomes an engine format, and the format table has to lead from
    // that back to GL_RGBA16F.
    const uint32_t rgba16f = GraphicsFormatOfNativeFormat(api(), GL_RGBA16F);
    EXPECT_EQ(static_cast<uint32_t>(GL_RGBA16F),
              GetTextureFormat(api().GetFormatTables(), static_cast<int32_t>(rgba16f)).internalFormat);
}

TEST_F(RenderSurfaceTest, ANativeTextureBecomesASurfaceOverIt)
{
    uint32_t glTexture = api().GenTexture();
    api().CreateTexture(glTexture, GL_TEXTURE_2D, 8, 1, 1, 32, 16, 1);
    RenderSurfaceGLES surface{};
    surface.textureID = TextureID(214);
    surface.samples = 1;
    PlaceholderSurfaceDescGLES desc;
    desc.width = 32;
    desc.height = 16;
    desc.backBuffer = true;
    // Ties the GL name to the surface's ID. The creation call below is given that ID and not the
    // GL name, so registration has to come first.
    EXPECT_EQ(TextureID(214), RegisterNativeTexture(&surface, glTexture));
    RenderSurfaceGLES* made =
        CreateSurfaceFromNative(api(), &surface, true, kTexDim2D, TextureID(214), 0, GL_RGBA8, 0, desc);
    // The surface passed in is filled in place and returned, so there is no second object to free.
    ASSERT_EQ(&surface, made);
    EXPECT_EQ(32, surface.width);
    EXPECT_EQ(1, surface.backBuffer);
    EXPECT_EQ(8u, surface.graphicsFormat);
    const TextureRecordGLES* record = TextureIdMapGLES::Find(surface.textureID);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(glTexture, record->name);
    EXPECT_EQ(32, record->width);
    EXPECT_EQ(static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE), Completeness(surface, GL_COLOR_ATTACHMENT0));

    RenderSurfaceGLES placeholder{};
    // The same call with the placeholder flag and an empty ID takes its size from the description
    // and needs no registered texture.
    CreateSurfaceFromNative(api(), &placeholder, true, kTexDim2D, TextureID(), 0, GL_RGBA8, kSurfacePlaceholder, desc);
    EXPECT_TRUE(IsPlaceholderSurface(&placeholder));
    EXPECT_EQ(16, placeholder.scaledHeight);
    DestroySurfaceObjects(api(), placeholder);
    DestroySurfaceObjects(api(), surface);
    EXPECT_EQ(nullptr, TextureIdMapGLES::Find(TextureID(214)));
}
