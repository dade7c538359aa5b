/*
 * Draws a level scene from a snapshot. Take reads the camera, light, ambient and mesh renderers
 * out of the engine, compiles two programs and uploads one vertex array per object into m_Objects,
 * kept sorted by depth. Draw then replays that list with GL calls alone, so it must come after a
 * Take that returned true, and later changes in the scene do not show. The GL names belong to the
 * instance, and its destructor frees them, so the same context must be current in Take, Draw and
 * at destruction.
 */
#pragma once
// The frame of the player's level scene drawn by raw GLES calls, for the frame benchmarks' peers: the
// main camera's clear to its background colour (the level's sky), then every enabled mesh renderer of
// an active object, one draw each, nearest first (the opaque sort's distance order): a renderer whose
// material's shader has lit passes as "Diffuse" lights it, per pixel (the material colour times the flat
// ambient plus the directional light's colour times the cosine to the light), any other as the built-in
// unlit vertex-colour shader draws it (the vertex colour times the tint). Vertex data, matrices,
// colours, the light and the ambient are taken once from the engine's scene; the drawing is GL alone.
// Needs the player's device's GL context current on this thread.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESRawDrawing.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Misc/PlayerRendering.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Copying is deleted because two instances holding the same GL names would delete them twice. Take
// is for one call per instance: it appends to m_Objects and stores new program names over the ones
// held.
class RawSampleFrame
{
public:
    RawSampleFrame() = default;
    RawSampleFrame(const RawSampleFrame&) = delete;
    RawSampleFrame& operator=(const RawSampleFrame&) = delete;
    ~RawSampleFrame()
    {
        // DrawnObject has no destructor of its own, so this loop is the one place where the
        // buffers and vertex arrays are released.
        for (const DrawnObject& object : m_Objects)
        {
            glDeleteBuffers(1, &object.vertices);
            glDeleteBuffers(1, &object.indices);
            glDeleteVertexArrays(1, &object.array);
        }
        // A program name is 0 when Take never ran or the link failed, so a half-made pair is
        // released correctly too.
        for (GLuint program : {m_Unlit.program, m_Lit.program})
            if (program != 0)
                glDeleteProgram(program);
    }

    // The scene as it stands; false without a main camera or when a program does not link.
    bool Take()
    {
        // The camera is looked up first, so without one no program is compiled. Either failure
        // returns before any object is added.
        Camera* camera = FindMainCamera();
        if (camera == nullptr || !Link())
            return false;
        const ColorRGBAf sky = camera->GetBackgroundColor();
        // Copies four floats starting at r, which relies on r, g, b and a lying next to each other
        // in ColorRGBAf.
        std::memcpy(m_Sky, &sky.r, sizeof(m_Sky));
        TakeLight();
        const Matrix4x4f view = camera->GetWorldToCameraMatrix();
        const Matrix4x4f projection = camera->GetProjectionMatrix();
        const int32_t colorID = FastPropertyName::ToID("_Color");
        dynamic_array<::Object*> found(kMemTempAlloc);
        FindObjectsOfType(MeshRenderer::GetTypeStatic(), found, true);
        for (::Object* object : found)
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(object);
            GameObject* go = renderer->GetRendererGameObject();
            // These tests and the ones below pick what the frame contains. A renderer that is
            // skipped takes no place in ObjectCount.
            if (!renderer->GetEnabled() || go == nullptr || !go->IsActive())
                continue;
            MeshFilter* filter = go->QueryComponent<MeshFilter>();
            Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
            // Only material 0 is read here and only submesh 0 is uploaded in MakeBuffers, which
            // gives each renderer exactly one draw.
            Material* material =
                renderer->GetMaterialCount() > 0 ? static_cast<Material*>(renderer->GetMaterial(0)) : nullptr;
            if (mesh == nullptr || material == nullptr || mesh->GetSubMeshCount() == 0)
                continue;
            const Shader* shader = material->GetShader();
            // A material without a shader, or whose shader has no parsed form, falls to the unlit
            // program.
            const bool lit = shader != nullptr && shader->GetShaderLabShader() != nullptr &&
                             shader->GetShaderLabShader()->m_HasLitPasses;
            const Matrix4x4f world = go->QueryTransform()->GetLocalToWorldMatrix();
            // Each multiplication adds a factor on the right, so clip ends as projection * view *
            // world and takes an object-space position straight to clip space. Swapping the steps
            // would apply the transforms in the wrong order.
            Matrix4x4f clip = projection;
            clip *= view;
            clip *= world;
            Matrix4x4f eye = view;
            eye *= world;
            const ColorRGBAf tint = material->GetColor(colorID);
            DrawnObject made;
            std::memcpy(made.clipFromObject, clip.m_Data, sizeof(made.clipFromObject));
            std::memcpy(made.worldFromObject, world.m_Data, sizeof(made.worldFromObject));
            std::memcpy(made.tint, &tint.r, sizeof(made.tint));
            // The camera looks down negative z in eye space, and element (2, 3) is the z of the
            // object's origin there. An origin 5 units ahead has z = -5 and gets depth 5; one
            // behind the camera gets a negative depth and sorts first.
            made.depth = -eye.Get(2, 3);
            made.lit = lit;
            MakeBuffers(*mesh, lit, made);
            // Nearest first; equal distances keep the order found.
            const auto at = std::upper_bound(m_Objects.begin(), m_Objects.end(), made.depth,
                                             [](float d, const DrawnObject& other) { return d < other.depth; });
            // Inserting at the upper bound keeps the list sorted after every step. With depths 2,
            // 5, 5 held, a new 5 goes in at index 3, behind its equals.
            m_Objects.insert(at, made);
        }
        return true;
    }

    size_t ObjectCount() const { return m_Objects.size(); }
    size_t LitCount() const
    {
        return static_cast<size_t>(std::count_if(m_Objects.begin(), m_Objects.end(), [](const DrawnObject& o) { return o.lit; }));
    }

    // The whole frame into the framebuffer: the camera's clear, then one draw per object.
    void Draw(GLuint framebuffer, int32_t width, int32_t height) const
    {
        // The engine's device uses the same context and may have left other values, so the state
        // this frame relies on is set here and not assumed.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // glClear obeys the write masks and the scissor test, so depth, colour and stencil writes
        // are opened and scissoring is off before the clear. With the depth mask closed, the last
        // frame's depths would stay and hide objects.
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(m_Sky[0], m_Sky[1], m_Sky[2], m_Sky[3]);
        glClearDepthf(1.0f);
        glClearStencil(0);
        glStencilMask(0xFF);
        glDisable(GL_STENCIL_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Null matches neither program, so the first object always binds one. After that a switch
        // happens only where lit and unlit objects meet in the depth order.
        const Program* current = nullptr;
        for (const DrawnObject& object : m_Objects)
        {
            const Program& program = object.lit ? m_Lit : m_Unlit;
            if (current != &program)
            {
                glUseProgram(program.program);
                if (object.lit)
                {
                    // Light and ambient are the same for the whole frame and uniforms stay with
                    // their program, so setting them at each switch to the lit program is enough.
                    glUniform3fv(program.toLight, 1, m_ToLight);
                    glUniform3fv(program.lightColor, 1, m_LightColor);
                    glUniform3fv(program.ambient, 1, m_Ambient);
                }
                current = &program;
            }
            glUniformMatrix4fv(program.clipFromObject, 1, GL_FALSE, object.clipFromObject);
            if (object.lit)
                glUniformMatrix4fv(program.worldFromObject, 1, GL_FALSE, object.worldFromObject);
            glUniform4fv(program.tint, 1, object.tint);
            glBindVertexArray(object.array);
            // The null pointer is byte offset 0 into the element buffer that MakeBuffers recorded
            // in the bound vertex array.
            glDrawElements(GL_TRIANGLES, object.indexCount, GL_UNSIGNED_INT, nullptr);
        }
        // Leaves no vertex array bound, so a later element buffer binding cannot alter the last
        // object's array. The framebuffer and the program stay bound.
        glBindVertexArray(0);
    }

private:
    // A location of -1 means the program has no such uniform, and GL ignores a glUniform call on
    // it. This lets both programs share one struct although the unlit one uses fewer fields.
    struct Program
    {
        GLuint program = 0;
        GLint clipFromObject = -1;
        GLint worldFromObject = -1;
        GLint tint = -1;
        GLint toLight = -1;
        GLint lightColor = -1;
        GLint ambient = -1;
    };

    // Plain values and GL names without ownership, so the vector may copy and move entries freely
    // while it is sorted or grows.
    struct DrawnObject
    {
        GLuint array = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei indexCount = 0;
        float clipFromObject[16];
        float worldFromObject[16];
        float tint[4];
        float depth = 0.0f;
        bool lit = false;
    };

    // mat3 drops the translation, which must not move a direction. The input names position and
    // normal must match the names that Link passes for this program.
    static constexpr const char* kLitVertexText =
        "#version 300 es\n"
        "uniform highp mat4 clipFromObject;\nuniform highp mat4 worldFromObject;\n"
        "in highp vec4 position;\nin highp vec3 normal;\nout highp vec3 vNormal;\n"
        "void main() { vNormal = normalize(mat3(worldFromObject) * normal); gl_Position = clipFromObject * position; }\n";
    // The normal is normalised again because interpolation across a triangle shortens it. max cuts
    // off surfaces turned away from the light, leaving them the ambient. With tint 0.8, ambient
    // 0.2, light 1 and cosine 0.5 a channel gives 0.8 * (0.2 + 0.5) = 0.56.
    static constexpr const char* kLitFragmentText =
        "#version 300 es\n"
        "uniform mediump vec4 tint;\nuniform highp vec3 toLight;\nuniform mediump vec3 lightColor;\n"
        "uniform mediump vec3 ambient;\nin highp vec3 vNormal;\nout mediump vec4 fragColor;\n"
        "void main() {\nhighp vec3 n = normalize(vNormal);\n"
        "mediump vec3 direct = lightColor * max(0.0, dot(n, normalize(toLight)));\n"
        "fragColor = vec4(tint.rgb * (ambient + direct), tint.a);\n}\n";

    // Both names are stored before the result is judged, so if one program fails, the destructor
    // still frees the other. Both must link even when the scene needs just one of them.
    bool Link()
    {
        m_Unlit.program = LinkRawProgramGLES(RawMeshSceneGLES::kVertexText, RawMeshSceneGLES::kFragmentText);
        m_Lit.program = LinkRawProgramGLES(kLitVertexText, kLitFragmentText, "position", "normal");
        for (Program* p : {&m_Unlit, &m_Lit})
        {
            p->clipFromObject = glGetUniformLocation(p->program, "clipFromObject");
            p->worldFromObject = glGetUniformLocation(p->program, "worldFromObject");
            p->tint = glGetUniformLocation(p->program, "tint");
            p->toLight = glGetUniformLocation(p->program, "toLight");
            p->lightColor = glGetUniformLocation(p->program, "lightColor");
            p->ambient = glGetUniformLocation(p->program, "ambient");
        }
        return m_Unlit.program != 0 && m_Lit.program != 0;
    }

    // The first enabled directional light of an active object (towards it: its backward axis) and the
    // render settings' flat ambient.
    void TakeLight()
    {
        // If no light passes the test, m_LightColor stays black and lit objects show the ambient
        // term alone.
        dynamic_array<::Object*> lights(kMemTempAlloc);
        FindObjectsOfType(Light::GetTypeStatic(), lights, true);
        for (::Object* object : lights)
        {
            Light* light = static_cast<Light*>(object);
            GameObject* go = light->GetGameObjectPtr();
            if (!light->GetEnabled() || go == nullptr || !go->IsActive() || light->GetType() != LightType::kDirectional)
                continue;
            // The light shines along its local +z, and the shader wants the direction back to it.
            // A light pointing straight down has forward (0, -1, 0), so toLight is (0, 1, 0) and
            // upward faces get a cosine of 1.
            const Vector3f forward = go->QueryTransform()->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
            const ColorRGBAf color = light->GetLightData().m_FinalColor;
            const float toLight[3] = {-forward.x, -forward.y, -forward.z};
            std::memcpy(m_ToLight, toLight, sizeof(m_ToLight));
            // The size is that of the three-float destination, so alpha is left out. The ambient
            // copy below works the same way.
            std::memcpy(m_LightColor, &color.r, sizeof(m_LightColor));
            break;
        }
        if (const RenderSettings* settings = GetRenderSettingsPtr())
        {
            const ColorRGBAf ambient = settings->GetAmbientSkyColor();
            std::memcpy(m_Ambient, &ambient.r, sizeof(m_Ambient));
        }
    }

    static uint8_t ToByte(float value)
    {
        // Clamping comes first because a colour may lie outside 0 to 1 and would wrap in a byte.
        // 0.5 becomes 127.5 and rounds to 128; 1.7 becomes 255.
        return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    }

    // Unlit: position and colour (16 bytes, as RawMeshSceneGLES draws); lit: position and normal.
    static void MakeBuffers(const Mesh& mesh, bool lit, DrawnObject& object)
    {
        const dynamic_array<Vector3f> positions = mesh.GetVertices();
        const dynamic_array<uint32_t> indices = mesh.GetSubMeshIndices(0, true);
        object.indexCount = static_cast<GLsizei>(indices.size());
        glGenVertexArrays(1, &object.array);
        // The vertex array has to be bound before the attribute pointers and the element buffer
        // are set, since it records them and Draw binds nothing else.
        glBindVertexArray(object.array);
        glGenBuffers(1, &object.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, object.vertices);
        if (lit)
        {
            // Sized to the vertex count before GetChannel writes one three-float normal per vertex
            // into it.
            std::vector<Vector3f> normals(positions.size());
            mesh.GetChannel(VertexAttribute::Normal, {static_cast<uint8_t>(VertexFormat::Float32), 3}, normals.data());
            std::vector<float> data;
            for (size_t i = 0; i < positions.size(); ++i)
                data.insert(data.end(), {positions[i].x, positions[i].y, positions[i].z, normals[i].x, normals[i].y, normals[i].z});
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
            // Six floats make a stride of 24 bytes, with the normal after the 12 bytes of the
            // position.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
        }
        else
        {
            const dynamic_array<ColorRGBAf> colors = mesh.GetColors();
            std::vector<RawMeshSceneGLES::Vertex> data;
            for (size_t i = 0; i < positions.size(); ++i)
            {
                // A mesh without colours, or with too few, gets white, so that its tint comes
                // through unchanged.
                const ColorRGBAf c = i < colors.size() ? colors[i] : ColorRGBAf(1, 1, 1, 1);
                data.push_back({positions[i].x, positions[i].y, positions[i].z, ToByte(c.r), ToByte(c.g), ToByte(c.b),
                                ToByte(c.a)});
            }
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(RawMeshSceneGLES::Vertex)),
                         data.data(), GL_STATIC_DRAW);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RawMeshSceneGLES::Vertex), nullptr);
            // The colour bytes follow the 12 bytes of position. GL_TRUE maps them back to 0 to 1,
            // so 255 reads as 1.0 in the shader.
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawMeshSceneGLES::Vertex),
                                  reinterpret_cast<const void*>(12));
        }
        glGenBuffers(1, &object.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, object.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // Unbound only after the element buffer is attached and both attributes are enabled, so
        // the array is complete.
        glBindVertexArray(0);
    }

    Program m_Unlit;
    Program m_Lit;
    float m_Sky[4] = {0, 0, 0, 1};
    float m_ToLight[3] = {0, 0, -1};
    float m_LightColor[3] = {0, 0, 0};
    float m_Ambient[3] = {0, 0, 0};
    // Sorted by rising depth; Draw depends on this order to put near objects down first.
    std::vector<DrawnObject> m_Objects;
};
