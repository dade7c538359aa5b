// The material layout of a runtime form: per-material buffer members, material textures, the
// variants' binding tables, the instancing buffer flags and each subshader's compatibility code.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/MaterialBufferLayout.h"
#include "Runtime/Shaders/ShaderImpl/PassProgram.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds small runtime forms by hand, runs BuildMaterialBufferLayout over them and checks what it
// writes. The helpers turn short parameter lists into variants, programs, passes and subshaders
// inside the fixture's form; Examine then fills the fixture's layout, each subshader's
// compatibility code and name, and each variant's bindings. Subshaders must therefore be added
// before Examine, and results read after it. The instancing test also calls the two flag functions
// directly on a buffer, and the last test uses a Shader object in place of the fixture's form.
constexpr int32_t kVertexStage = 1;
constexpr int32_t kFragmentStage = 2;

// The offset is stored as the parameter's index: for a buffer member it is the byte position
// inside the buffer. An array size of 0 stands for a single value, and the default type 0 takes
// four bytes per component in the cases below.
SerializedVectorParameter VectorParam(const char* name, int32_t offset, int32_t dim, int32_t arraySize = 0,
                                      int32_t type = 0)
{
    SerializedVectorParameter p;
    p.name = name;
    p.index = offset;
    p.dim = dim;
    p.arraySize = arraySize;
    p.type = type;
    return p;
}

// Only the row count is given here; the layout still counts four columns per row, so one row is 4
// elements and 16 bytes.
SerializedMatrixParameter MatrixParam(const char* name, int32_t offset, int32_t rows = 4)
{
    SerializedMatrixParameter p;
    p.name = name;
    p.index = offset;
    p.rowCount = rows;
    return p;
}

// The index is the texture's bind index, which the bindings report back, and it may differ between
// variants for the same texture.
SerializedTextureParameter TextureParam(const char* name, int32_t index, int32_t sampler = 0)
{
    SerializedTextureParameter p;
    p.name = name;
    p.index = index;
    p.samplerIndex = sampler;
    p.dim = 2;
    return p;
}

// Members keep the order they are passed in, vectors apart from matrices, so a test can hand them
// over out of offset order and see whether the layout sorts them.
SerializedConstantBuffer BufferParam(const char* name, int32_t size, std::vector<SerializedVectorParameter> vectors,
                                     std::vector<SerializedMatrixParameter> matrices = {})
{
    SerializedConstantBuffer b;
    b.name = name;
    b.size = size;
    for (const SerializedVectorParameter& v : vectors)
        b.vectorParams.push_back(v);
    for (const SerializedMatrixParameter& m : matrices)
        b.matrixParams.push_back(m);
    return b;
}

// A variant's stored parameters; buffers bind at their position in the list.
// The lists a case leaves out are empty.
struct VariantParams
{
    std::vector<SerializedConstantBuffer> buffers = {};
    std::vector<SerializedTextureParameter> textures = {};
    std::vector<SerializedVectorParameter> vectors = {};
    std::vector<SerializedMatrixParameter> matrices = {};
};

// An empty variant list is meaningful: it yields a program that exists but holds nothing, which
// differs from a pass without the program.
struct StageVariants
{
    int32_t stage;
    std::vector<VariantParams> variants;
};

// A runtime form built by hand, with a default sheet of the given properties.
class MaterialBufferLayoutTest : public GraphicsObjectTest
{
protected:
    // These declarations are what buffer members and textures are judged against. The kind matters
    // as much as the name: _Glossiness is a Float, so a four-component member of that name counts
    // as a mismatch.
    void SetUp() override
    {
        m_Form.m_DefaultProperties = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
        Declare("_Color", ShaderPropertyKind::Vector);
        Declare("_Glossiness", ShaderPropertyKind::Float);
        Declare("_Warp", ShaderPropertyKind::Matrix);
        Declare("_MainTex", ShaderPropertyKind::Texture);
        Declare("_BumpMap", ShaderPropertyKind::Texture);
    }

    void Declare(const char* name, ShaderPropertyKind kind)
    {
        m_Form.m_DefaultProperties->GetOrAddProperty(FastPropertyName::ToID(name), kind, 0, 0);
    }

    // Builds a variant with an empty byte array as its program and no keywords, because the layout
    // is worked out from the stored parameters alone. The parameters are gathered first and handed
    // over in one move.
    static SubProgram* MakeVariant(const VariantParams& spec)
    {
        SubProgram* variant = QUARN_NEW_ARGS(SubProgram, kMemShader, core::string("Test/Layout"), 0,
                                             dynamic_array<uint8_t>(kMemShader), ShaderKeywordSet(), nullptr);
        SubProgramParameters params;
        for (size_t i = 0; i < spec.buffers.size(); ++i)
        {
            params.constantBuffers.push_back(spec.buffers[i]);
            SerializedBufferBinding binding;
            binding.name = spec.buffers[i].name;
            // Bind indices start at 3, so the first buffer binds at 3 and the second at 4. A
            // result that reported the position in the list would show 0 or 1 and fail.
            binding.index = static_cast<int32_t>(i) + 3;
            params.constantBufferBindings.push_back(binding);
        }
        for (const SerializedTextureParameter& t : spec.textures)
            params.textures.push_back(t);
        for (const SerializedVectorParameter& v : spec.vectors)
            params.vectors.push_back(v);
        for (const SerializedMatrixParameter& m : spec.matrices)
            params.matrices.push_back(m);
        variant->SetParameters(std::move(params));
        return variant;
    }

    // Adds a subshader of the passes; returns its index.
    int32_t AddSubShader(std::vector<std::pair<const char*, std::vector<StageVariants>>> passes)
    {
        SubShader* subShader = QUARN_NEW(SubShader, kMemShader);
        for (const auto& [name, stages] : passes)
        {
            ShaderPass* pass = ShaderPass::Create(ShaderPassKind::Normal);
            pass->m_Name = name;
            for (const StageVariants& stage : stages)
            {
                // One program is made per listed stage, even when its variant list is empty; the
                // NoPrograms test depends on that.
                PassProgram* program = QUARN_NEW_ARGS(PassProgram, kMemShader, stage.stage, -1);
                for (const VariantParams& spec : stage.variants)
                    program->AddSubProgram(MakeVariant(spec), true);
                pass->SetProgram(stage.stage, program);
                // Release must follow SetProgram: the program is read later through the pass, so
                // the pass has to hold it before the reference from its creation is given up.
                program->Release();
            }
            subShader->AddPass(pass);
        }
        m_Form.AddSubShader(subShader);
        // The new subshader is the last one, so its index is the count less one. The index stays
        // valid until the form's list is cleared.
        return m_Form.GetSubShaderCount() - 1;
    }

    // The short form for tests about a single variant: its bindings are found at pass 0, vertex
    // stage, variant 0.
    int32_t AddOnePassSubShader(const VariantParams& spec)
    {
        return AddSubShader({{"Main", {StageVariants{kVertexStage, {spec}}}}});
    }

    // Writes into both the form and the layout. A test may call it again with the same m_Layout,
    // as the table of problems does, so results of an earlier run must not linger in it.
    void Examine() { BuildMaterialBufferLayout(m_Form, m_Layout, "Test/Layout"); }

    SubShader& Sub(int32_t index) { return m_Form.GetSubShader(index); }
    // Variants are numbered in the order they were listed for the stage. The returned bindings
    // hold results once Examine has run.
    const SubProgramBindings& Bindings(int32_t sub, int32_t pass, int32_t stage, size_t variant)
    {
        return Sub(sub).GetPass(pass)->GetProgram(stage)->GetVariant(variant)->GetBindings();
    }

    ShaderLabShader m_Form;
    // Shared by the whole form: one member list, one texture list and one compatibility flag,
    // while codes and names are kept per subshader.
    ShaderMaterialLayout m_Layout;
};

// Lists _Glossiness at 16 before _Color at 0 on purpose. _Color fills bytes 0 to 15, _Glossiness
// 16 to 19, and the one-row _Warp 32 to 47, which gives the default size of 48.
SerializedConstantBuffer PerMaterial(int32_t size = 48)
{
    return BufferParam("QuarnPerMaterial", size, {VectorParam("_Glossiness", 16, 1), VectorParam("_Color", 0, 4)},
                       {MatrixParam("_Warp", 32, 1)});
}
} // namespace

// The same buffer appears in three programs over two passes, yet each member must be listed once.
// The entries come out at offsets 0, 16 and 32 although the buffer names _Glossiness first.
TEST_F(MaterialBufferLayoutTest, PassesSharingAPerMaterialBufferGiveOneSortedEntryPerMemberAndAreCompatible)
{
    const VariantParams variant{{PerMaterial()}};
    const int32_t sub =
        AddSubShader({{"Base", {StageVariants{kVertexStage, {variant}}, StageVariants{kFragmentStage, {variant}}}},
                      {"Add", {StageVariants{kVertexStage, {variant}}}}});
    Examine();

    EXPECT_EQ(Sub(sub).m_BatchCompatibility, static_cast<int32_t>(BatchCompatibility::Compatible));
    EXPECT_TRUE(m_Layout.batchCompatible);
    EXPECT_EQ(m_Layout.bufferSize, 48);
    ASSERT_EQ(m_Layout.bufferLayout.size(), 3u);
    const MaterialBufferMember& colour = m_Layout.bufferLayout[0];
    EXPECT_EQ(colour.nameID, FastPropertyName::ToID("_Color"));
    EXPECT_EQ(colour.kind, MaterialMemberKind::Vector);
    EXPECT_EQ(colour.elementCount, 4);
    // Four components of four bytes each.
    EXPECT_EQ(colour.byteSize, 16);
    EXPECT_EQ(m_Layout.bufferLayout[1].kind, MaterialMemberKind::Float);
    EXPECT_EQ(m_Layout.bufferLayout[1].offset, 16);
    EXPECT_EQ(m_Layout.bufferLayout[2].kind, MaterialMemberKind::Matrix);
    EXPECT_EQ(m_Layout.bufferLayout[2].elementCount, 4) << "one row of four columns";
    EXPECT_EQ(Bindings(sub, 0, kFragmentStage, 0).perMaterialBindPoint, 3);
}

// The two members use types 3 and 2, whose elements are expected to take two bytes and one byte.
// _PassValue is not a declared property but still gets its entry in the layout.
TEST_F(MaterialBufferLayoutTest, ElementCountsAndSizesFollowArraysAndParameterTypes)
{
    constexpr int32_t kHalf = 3;
    constexpr int32_t kBool = 2;
    AddOnePassSubShader({{BufferParam(
        "QuarnPerMaterial", 256, {VectorParam("_Color", 0, 4, 0, kHalf), VectorParam("_PassValue", 8, 2, 3, kBool)})}});
    Examine();
    ASSERT_EQ(m_Layout.bufferLayout.size(), 2u);
    EXPECT_EQ(m_Layout.bufferLayout[0].byteSize, 8) << "four halves";
    // The declared dim of 2 does not enter the count: 1 row x 3 array entries x 4 gives 12, where
    // 2 x 3 would give 6.
    EXPECT_EQ(m_Layout.bufferLayout[1].elementCount, 12) << "an array counts rows x array size x 4";
    EXPECT_EQ(m_Layout.bufferLayout[1].byteSize, 12);
}

// Both buffers hold the same members at the same offsets, so the size alone sets them apart. The
// recorded name is that of the pass that disagrees, not of a property or buffer.
TEST_F(MaterialBufferLayoutTest, PerMaterialBuffersOfTwoSizesRecordTheSecondPass)
{
    const int32_t sub = AddSubShader({{"Base", {StageVariants{kVertexStage, {VariantParams{{PerMaterial(48)}}}}}},
                                      {"Outline", {StageVariants{kVertexStage, {VariantParams{{PerMaterial(64)}}}}}}});
    Examine();
    EXPECT_EQ(Sub(sub).m_BatchCompatibility, static_cast<int32_t>(BatchCompatibility::PerMaterialBufferSizesDiffer));
    EXPECT_EQ(Sub(sub).m_BatchCompatibilityName, "Outline");
    EXPECT_FALSE(m_Layout.batchCompatible);
    EXPECT_EQ(m_Layout.bufferSize, 48) << "the first size seen stays";
}

// Each row holds one variant and the first problem it should report. The table covers loose
// parameters, members of other buffers and members of the per-material buffer itself, and ends
// with a compatible row after a run of failures.
TEST_F(MaterialBufferLayoutTest, EachProblemRecordsItsCodeAndName)
{
    struct Case
    {
        const char* what;
        // Rows fill this in the order buffers, textures, vectors, matrices, so a row with a loose
        // matrix first gives three lists, empty where unused.
        VariantParams variant;
        BatchCompatibility code;
        const char* name;
    };
    // In the first row _Color is also placed correctly in the per-material buffer; the extra loose
    // copy is enough to fail the subshader. In the fourth, a dim of 4 makes _Glossiness a vector
    // where a float was declared.
    const std::vector<Case> cases = {
        {"a property as a loose vector",
         {{PerMaterial()}, {}, {VectorParam("_Color", 0, 4)}},
         BatchCompatibility::PropertyAsLooseParameter,
         "_Color"},
        {"a property as a loose matrix",
         {{}, {}, {}, {MatrixParam("_Warp", 0)}},
         BatchCompatibility::PropertyAsLooseParameter,
         "_Warp"},
        {"a property in another buffer",
         {{BufferParam("Extras", 16, {VectorParam("_Glossiness", 0, 1)})}},
         BatchCompatibility::PropertyInOtherBuffer,
         "_Glossiness"},
        {"a member of another kind than declared",
         {{BufferParam("QuarnPerMaterial", 16, {VectorParam("_Glossiness", 0, 4)})}},
         BatchCompatibility::MemberKindDiffers,
         "_Glossiness"},
        {"a member that is no property",
         {{BufferParam("QuarnPerMaterial", 16, {VectorParam("_Stray", 0, 4)})}},
         BatchCompatibility::MemberNotAProperty,
         "_Stray"},
        {"a per-draw value in another buffer",
         {{BufferParam("Extras", 64, {}, {MatrixParam("quarn_ObjectToWorld", 0)})}},
         BatchCompatibility::PerDrawValueOutsidePerDrawBuffer,
         "quarn_ObjectToWorld"},
        {"a loose per-draw matrix",
         {{}, {}, {}, {MatrixParam("quarn_WorldToObject", 0)}},
         BatchCompatibility::PerDrawValueOutsidePerDrawBuffer,
         "quarn_WorldToObject"},
        {"the members the engine writes",
         {{BufferParam("QuarnPerMaterial", 32, {VectorParam("_PassValue", 0, 4), VectorParam("_ObjectId", 16, 4)})}},
         BatchCompatibility::Compatible,
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Form.m_SubShaders.clear_dealloc();
        const int32_t sub = AddOnePassSubShader(c.variant);
        Examine();
        EXPECT_EQ(Sub(sub).m_BatchCompatibility, static_cast<int32_t>(c.code));
        EXPECT_EQ(Sub(sub).m_BatchCompatibilityName, c.name);
        // The layout is reused from case to case, so the final compatible row passes only if the
        // false left by the rows before it is replaced.
        EXPECT_EQ(m_Layout.batchCompatible, c.code == BatchCompatibility::Compatible);
        // The subshader is deleted while the list can still give its address. The list is then
        // emptied, so the form keeps no dangling pointer and the next case starts at index 0
        // again.
        QUARN_DELETE(&Sub(sub), kMemShader);
        m_Form.m_SubShaders.clear_dealloc();
    }
}

// A subshader with no passes and one whose program has no variants get the same code. One
// compatible subshader is enough for the whole layout to count as compatible.
TEST_F(MaterialBufferLayoutTest, ASubshaderWithoutVariantsIsNotCompatibleButAnotherOneStillIs)
{
    const int32_t empty = AddSubShader({});
    const int32_t noVariants = AddSubShader({{"Main", {StageVariants{kVertexStage, {}}}}});
    const int32_t good = AddOnePassSubShader({{PerMaterial()}});
    Examine();
    EXPECT_EQ(Sub(empty).m_BatchCompatibility, static_cast<int32_t>(BatchCompatibility::NoPrograms));
    EXPECT_EQ(Sub(empty).m_BatchCompatibilityName, "");
    EXPECT_EQ(Sub(noVariants).m_BatchCompatibility, static_cast<int32_t>(BatchCompatibility::NoPrograms));
    EXPECT_EQ(Sub(good).m_BatchCompatibility, static_cast<int32_t>(BatchCompatibility::Compatible));
    EXPECT_TRUE(m_Layout.batchCompatible);
}

// _MainTex binds at 0 in the first variant and at 2 in the second, but has one entry in the shared
// list. That list follows the order of first meeting, so _MainTex is 0 and _BumpMap 1.
// _NotDeclared matches no property: it is dropped from the list and the bindings and does not cost
// compatibility.
TEST_F(MaterialBufferLayoutTest, ATextureOfSeveralVariantsIsListedOnceAndPerObjectTexturesTakeTheirSlots)
{
    const VariantParams first{{}, {TextureParam("_MainTex", 0, 0), TextureParam("quarn_Lightmap", 4, 4)}};
    const VariantParams second{
        {}, {TextureParam("_BumpMap", 1, 1), TextureParam("_MainTex", 2, 2), TextureParam("_NotDeclared", 3)}};
    const int32_t sub = AddSubShader({{"Main", {StageVariants{kFragmentStage, {first, second}}}}});
    Examine();

    ASSERT_EQ(m_Layout.materialTextures.size(), 2u);
    EXPECT_EQ(m_Layout.materialTextures[0].nameID, FastPropertyName::ToID("_MainTex"));
    EXPECT_EQ(m_Layout.materialTextures[1].nameID, FastPropertyName::ToID("_BumpMap"));
    const SubProgramBindings& a = Bindings(sub, 0, kFragmentStage, 0);
    const SubProgramBindings& b = Bindings(sub, 0, kFragmentStage, 1);
    ASSERT_EQ(a.materialTextureCount, 1);
    ASSERT_EQ(b.materialTextureCount, 2);
    // textureIndex is a position in the layout's shared list, while bindIndex belongs to the
    // variant. The second variant's entry 1 therefore reads texture 0 at bind index 2.
    EXPECT_EQ(a.materialTextures[0].textureIndex, 0);
    EXPECT_EQ(b.materialTextures[1].textureIndex, 0) << "the same texture refers to the same position";
    EXPECT_EQ(b.materialTextures[1].binding.bindIndex, 2);
    EXPECT_EQ(a.perObjectTextureCount, 1);
    EXPECT_EQ(a.perObjectTextures[2].bindIndex, 4) << "quarn_Lightmap is slot 2";
    // A slot the variant does not use holds -1, since 0 is a valid bind index.
    EXPECT_EQ(a.perObjectTextures[0].bindIndex, -1);
    EXPECT_EQ(Sub(sub).m_BatchCompatibility, static_cast<int32_t>(BatchCompatibility::Compatible));
}

// The two stages use different per-object textures, so the conflict lies in using such textures in
// two stages, not in naming one twice. The first stage is accepted and the name recorded comes
// from the one that follows.
TEST_F(MaterialBufferLayoutTest, PerObjectTexturesInTwoStagesRecordTheSecondStagesTexture)
{
    const int32_t sub =
        AddSubShader({{"Main",
                       {StageVariants{kVertexStage, {VariantParams{{}, {TextureParam("quarn_Lightmap", 0)}}}},
                        StageVariants{kFragmentStage, {VariantParams{{}, {TextureParam("quarn_ShadowMask", 1)}}}}}}});
    Examine();
    EXPECT_EQ(Sub(sub).m_BatchCompatibility,
              static_cast<int32_t>(BatchCompatibility::PerObjectTexturesInSeveralStages));
    EXPECT_EQ(Sub(sub).m_BatchCompatibilityName, "quarn_ShadowMask");
}

TEST_F(MaterialBufferLayoutTest, TheSixtyFifthMaterialTextureIsLeftOutWithOneWarning)
{
    VariantParams variant;
    std::vector<std::string> names;
    // The names are completed before any c_str() is taken, because a growing vector can move its
    // strings and leave earlier pointers stale.
    for (int32_t i = 0; i < kMaterialTextureLimit + 2; ++i)
        names.push_back("_LayerTex" + std::to_string(i));
    for (int32_t i = 0; i < kMaterialTextureLimit + 2; ++i)
    {
        Declare(names[i].c_str(), ShaderPropertyKind::Texture);
        // Names count from 0, so with a limit of 64 the textures _LayerTex0 to _LayerTex63 fit,
        // and _LayerTex64 and _LayerTex65 are over. The fixture's own two textures take no room
        // because this variant does not use them.
        variant.textures.push_back(TextureParam(names[i].c_str(), i));
    }
    const int32_t sub = AddOnePassSubShader(variant);
    // Opened just before Examine so that the entry count covers the layout build and not the
    // setup.
    LogCapture log;
    Examine();
    EXPECT_EQ(m_Layout.materialTextures.size(), static_cast<size_t>(kMaterialTextureLimit));
    EXPECT_EQ(Bindings(sub, 0, kVertexStage, 0).materialTextureCount, kMaterialTextureLimit);
    // Two textures are over the limit but one entry is logged, naming the first of them.
    EXPECT_EQ(log.GetEntries().size(), 1u);
    EXPECT_TRUE(log.HasEntryContaining("_LayerTex64"));
}

TEST_F(MaterialBufferLayoutTest, APerDrawBufferFeedsTheCheckerAndItsLayoutReachesACompatibleSubshader)
{
    // The members fill the buffer without gaps: matrices at 0 and 64, vectors at 128 and 144,
    // ending at 160. It is listed ahead of the per-material buffer, so the two bind at 3 and 4.
    const SerializedConstantBuffer perDraw = BufferParam(
        "QuarnPerDraw", 160, {VectorParam("quarn_LODFade", 128, 4), VectorParam("quarn_WorldTransformParams", 144, 4)},
        {MatrixParam("quarn_ObjectToWorld", 0), MatrixParam("quarn_WorldToObject", 64)});
    const int32_t sub = AddOnePassSubShader({{perDraw, PerMaterial()}});
    Examine();
    EXPECT_EQ(Sub(sub).m_BatchCompatibility, static_cast<int32_t>(BatchCompatibility::Compatible));
    EXPECT_EQ(Sub(sub).m_PerDrawLayout.bufferSize, 160);
    // Masked to the lowest bit, so the check holds whether or not the two vectors set further
    // group bits.
    EXPECT_EQ(Sub(sub).m_PerDrawLayout.groupMask & 1u, 1u) << "the object transform group";
    EXPECT_EQ(Bindings(sub, 0, kVertexStage, 0).perDrawBindPoint, 3);
    EXPECT_EQ(Bindings(sub, 0, kVertexStage, 0).perMaterialBindPoint, 4);
}

// Each known matrix has one accepted offset: 0, 64, 128 and 192 in the order object to world, its
// inverse, previous and previous inverse. A matrix elsewhere adds the unknown-layout flag in place
// of its own, while flags of correctly placed members stay set, as in the row with the inverse at
// 80.
TEST_F(MaterialBufferLayoutTest, InstancingBufferFlagsFollowTheMatricesAtTheirOffsets)
{
    struct Case
    {
        const char* what;
        const char* bufferName;
        std::vector<SerializedMatrixParameter> members;
        // Adds a vector to the struct, which is no known matrix and so makes the layout unknown
        // even though the matrix is in place.
        bool extraVector;
        uint32_t flags;
    };
    const std::vector<Case> cases = {
        {"another buffer", "Extras", {MatrixParam("quarn_ObjectToWorldArray", 0)}, false, 0u},
        {"both object matrices",
         "QuarnInstancing_PerDraw0",
         {MatrixParam("quarn_ObjectToWorldArray", 0), MatrixParam("quarn_WorldToObjectArray", 64)},
         false,
         kInstancingObjectToWorld | kInstancingWorldToObject},
        {"the previous matrices",
         "QuarnInstancing_PerDraw0",
         {MatrixParam("quarn_PreviousMatrixArray", 128), MatrixParam("quarn_PreviousMatrixIArray", 192)},
         false,
         kInstancingPreviousMatrix | kInstancingPreviousMatrixInverse},
        {"a matrix at the wrong offset",
         "QuarnInstancing_PerDraw0",
         {MatrixParam("quarn_ObjectToWorldArray", 64)},
         false,
         kInstancingUnknownLayout},
        {"the inverse at 80",
         "QuarnInstancing_PerDraw0",
         {MatrixParam("quarn_ObjectToWorldArray", 0), MatrixParam("quarn_WorldToObjectArray", 80)},
         false,
         kInstancingObjectToWorld | kInstancingUnknownLayout},
        {"another member",
         "QuarnInstancing_PerDraw0",
         {MatrixParam("quarn_ObjectToWorldArray", 0)},
         true,
         kInstancingObjectToWorld | kInstancingUnknownLayout},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SerializedConstantBuffer buffer = BufferParam(c.bufferName, 4096, {});
        SerializedStructParameter element;
        element.arraySize = 16;
        for (const SerializedMatrixParameter& m : c.members)
            element.matrixMembers.push_back(m);
        if (c.extraVector)
            element.vectorMembers.push_back(VectorParam("_Tint", 256, 4));
        buffer.structParams.push_back(element);
        // Set on the copy inside the buffer, since element was already pushed. It stays 128 even
        // for the previous matrices, which reach byte 256, so the expected record size is the
        // stored one and not a sum over members.
        buffer.structParams.back().structSize = 128;
        // Starts at -1 so that the expected 0 for an unrelated buffer shows that the function
        // writes its output even when it returns no flags.
        int32_t arraySize = -1;
        EXPECT_EQ(GetInstancingBufferFlags(buffer, arraySize), c.flags);
        EXPECT_EQ(arraySize, c.flags == 0 ? 0 : 16);
        int32_t recordSize = -1;
        EXPECT_EQ(GetPerDrawInstancingLayout(buffer, recordSize), c.flags);
        EXPECT_EQ(recordSize, c.flags == 0 ? 0 : 128) << "another buffer name: size 0";
    }

    SerializedConstantBuffer twoStructs = BufferParam("QuarnInstancing_PerDraw0", 4096, {});
    // Two structs in one instancing buffer are not a layout that can be described, whatever they
    // contain; these have no members.
    twoStructs.structParams.resize_initialized(2);
    int32_t arraySize = 0;
    EXPECT_EQ(GetInstancingBufferFlags(twoStructs, arraySize), kInstancingUnknownLayout);

    // The same check through a full build: the flags land in the shared layout, while the bind
    // point and the array size of 8 land in the variant's bindings.
    SerializedConstantBuffer instanced = BufferParam("QuarnInstancing_PerDraw0", 2048, {});
    SerializedStructParameter element;
    element.arraySize = 8;
    element.matrixMembers.push_back(MatrixParam("quarn_ObjectToWorldArray", 0));
    instanced.structParams.push_back(element);
    const int32_t sub = AddOnePassSubShader({{instanced}});
    Examine();
    EXPECT_EQ(m_Layout.instancingBufferFlags, kInstancingObjectToWorld);
    const SubProgramBindings& bindings = Bindings(sub, 0, kVertexStage, 0);
    EXPECT_EQ(bindings.instancedBindPoint, 3);
    EXPECT_EQ(bindings.instancedArraySize, 8);
}

// With no form to read, the build reports false and the layout's size stays -1, which tells no
// layout apart from an empty buffer of size 0.
TEST_F(MaterialBufferLayoutTest, AShaderWithoutARuntimeFormBuildsNoLayout)
{
    Shader& shader = MakeLoose<Shader>();
    shader.ClearDefaultForm();
    EXPECT_FALSE(shader.BuildMaterialBufferLayout());
    EXPECT_EQ(shader.GetMaterialLayout().bufferSize, -1);
}
