/*
 * Drives the effect chain from the camera's callbacks. OnEnable builds the components in a fixed
 * list order, which also indexes the models, enabled states and command buffers. Each frame
 * OnPreCull binds the profile's models and refreshes the shared context, OnPreRender records the
 * command-buffer effects, OnRenderImage lets the other effects write into one uber material and
 * draws it, and OnPostRender undoes the projection jitter. Materials and temporary textures come
 * from two factories shared through the context. OnDisable detaches and releases what the frames
 * built up, and m_Initialised keeps the frame callbacks from running outside that span.
 */
#include "Packages/PostProcessing/PostProcessingBehaviour.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/IMGUI/Event.h"

namespace PostProcessing
{
namespace
{
// The switching parameters of the uber and FXAA passes' effects (see the shader texts), neutral until
// an effect prepares: a material keeps its properties from frame to frame, and an effect turned off
// must not go on drawing from last frame's inputs.
void ClearFinalEffects(const Ref<QuarnEngine::Material>& material)
{
    const QuarnEngine::Vector4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    material->SetVector(System::String::FromUtf8(ShaderNames::kGrainParams1), zero);
    material->SetVector(System::String::FromUtf8(ShaderNames::kDitheringCoords), zero);
}

void ClearUberEffects(const Ref<QuarnEngine::Material>& material)
{
    const QuarnEngine::Vector4 zero{0.0f, 0.0f, 0.0f, 0.0f};
    for (const char* name : {ShaderNames::kBloomSettings, ShaderNames::kVignetteSettings, ShaderNames::kUserLutParams,
                             ShaderNames::kDepthOfFieldParams})
        material->SetVector(System::String::FromUtf8(name), zero);
    for (const char* name :
         {ShaderNames::kBloomDirtIntensity, ShaderNames::kChromaticAberrationAmount, ShaderNames::kVignetteOpacity,
          ShaderNames::kDepthOfFieldView})
        material->SetFloat(System::String::FromUtf8(name), 0.0f);
    ClearFinalEffects(material);
}

// The order of the Add calls fixes each component's list index. The list entry and the typed
// reference returned are the same object, so loops over the list and calls through the typed
// fields see the same state.
template <class T> Ref<T> Add(const Ref<System::Collections::Generic::List<PostProcessingComponentBase>>& list)
{
    Ref<T> component = ScriptRuntime::New<T>();
    list->Add(component);
    return component;
}
} // namespace

void PostProcessingBehaviour::OnEnable()
{
    m_Components = ScriptRuntime::New<ComponentList>();
    m_CommandBuffers = System::Array<QuarnEngine::Rendering::CommandBuffer>::New(kCommandBufferEffects);
    m_CommandBufferEvents = System::Array<int32_t>::New(kCommandBufferEffects);
    m_MaterialFactory = ScriptRuntime::New<MaterialFactory>();
    m_RenderTextureFactory = ScriptRuntime::New<RenderTextureFactory>();
    m_Context = ScriptRuntime::New<PostProcessingContext>();
    // The first five must stay the command-buffer effects, in the order OnPreRender numbers them 0
    // to 4, and the whole sequence must match the models array in OnPreCull. A component added in
    // the middle shifts both.
    m_DebugViews = Add<DebugViewsComponent>(m_Components);
    m_AmbientOcclusion = Add<AmbientOcclusionComponent>(m_Components);
    m_ScreenSpaceReflection = Add<ScreenSpaceReflectionComponent>(m_Components);
    m_FogComponent = Add<FogComponent>(m_Components);
    m_MotionBlur = Add<MotionBlurComponent>(m_Components);
    m_Taa = Add<TaaComponent>(m_Components);
    m_EyeAdaptation = Add<EyeAdaptationComponent>(m_Components);
    m_DepthOfField = Add<DepthOfFieldComponent>(m_Components);
    m_Bloom = Add<BloomComponent>(m_Components);
    m_ChromaticAberration = Add<ChromaticAberrationComponent>(m_Components);
    m_ColorGrading = Add<ColorGradingComponent>(m_Components);
    m_UserLut = Add<UserLutComponent>(m_Components);
    m_Grain = Add<GrainComponent>(m_Components);
    m_Vignette = Add<VignetteComponent>(m_Components);
    m_Dithering = Add<DitheringComponent>(m_Components);
    m_Fxaa = Add<FxaaComponent>(m_Components);
    // All states start as off, so the first CheckObservers sees every enabled model as newly
    // turned on and calls its component's OnEnable.
    m_ComponentStates.assign(static_cast<size_t>(m_Components->Count()), false);
    set_useGUILayout(false);
    m_Initialised = true;
}

void PostProcessingBehaviour::OnPreCull()
{
    m_Camera = GetComponent<QuarnEngine::Camera>();
    if (!profile || !m_Camera || !m_Initialised)
        return;
    // The context is refilled each frame, and its interrupted flag is lowered so that a debug view
    // drawn last frame does not hold back this frame's effects.
    m_Context->Reset();
    m_Context->profile = profile;
    m_Context->camera = m_Camera;
    m_Context->materialFactory = m_MaterialFactory;
    m_Context->renderTextureFactory = m_RenderTextureFactory;
    m_Context->set_interrupted(false);

    // Parallel to m_Components, entry by entry. The antialiasing model appears twice, at index 5
    // for the temporal component and at index 15 for FXAA, since both read their settings from it.
    const Ref<PostProcessingModel> models[] = {
        profile->debugViews, profile->ambientOcclusion, profile->screenSpaceReflection, profile->fog,
        profile->motionBlur, profile->antialiasing,     profile->eyeAdaptation,         profile->depthOfField,
        profile->bloom,      profile->chromaticAberration, profile->colorGrading,      profile->userLut,
        profile->grain,      profile->vignette,         profile->dithering,             profile->antialiasing};
    for (int32_t i = 0; i < m_Components->Count(); ++i)
        (*m_Components)[i]->Init(m_Context, models[i]);

    // Compares object identity: editing the profile in place is no switch, and a model toggled
    // that way is picked up by CheckObservers below.
    if (profile.Get() != m_PreviousProfile.Get())
    {
        DisableComponents();
        m_PreviousProfile = profile;
    }
    CheckObservers();

    // Starts from the bits the camera already has and only ORs more in: a camera at 1 with an
    // active effect asking for 4 ends at 5. This runs after Init because get_active and
    // GetCameraFlags depend on the bound models.
    int32_t flags = static_cast<int32_t>(m_Camera->get_depthTextureMode());
    for (int32_t i = 0; i < m_Components->Count(); ++i)
    {
        Ref<PostProcessingComponentBase> component = (*m_Components)[i];
        if (component->get_active())
            flags |= static_cast<int32_t>(component->GetCameraFlags());
    }
    m_Camera->set_depthTextureMode(static_cast<QuarnEngine::DepthTextureMode>(flags));
    // The jitter is left out when a debug view is going to interrupt the frame. OnPostRender tests
    // the same condition to take the jitter off again, so the two must change together.
    if (m_Taa->get_active() && !profile->debugViews->get_willInterrupt())
        m_Taa->SetProjectionMatrix(jitteredMatrixFunc);
}

// Goes by the model's enabled flag, not by get_active, so an effect that is enabled but idle for
// another reason still gets its OnDisable. Components without a model are passed over, and
// m_ComponentStates is not touched.
void PostProcessingBehaviour::DisableComponents()
{
    for (int32_t i = 0; i < m_Components->Count(); ++i)
    {
        Ref<PostProcessingComponentBase> component = (*m_Components)[i];
        Ref<PostProcessingModel> model = component->GetModel();
        if (model && model->get_enabled())
            component->OnDisable();
    }
}

// Turns the enabled flags into single OnEnable and OnDisable calls by comparing them with the
// state last recorded. A model switched on goes from false to true, lands in the enable list once,
// and compares equal on the next frame. Changes are collected first so that all the disables run
// before the first enable.
void PostProcessingBehaviour::CheckObservers()
{
    for (int32_t i = 0; i < m_Components->Count(); ++i)
    {
        Ref<PostProcessingModel> model = (*m_Components)[i]->GetModel();
        const bool enabled = model && model->get_enabled();
        if (enabled != m_ComponentStates[static_cast<size_t>(i)])
            (enabled ? m_ComponentsToEnable : m_ComponentsToDisable).push_back(i);
    }
    for (int32_t i : m_ComponentsToDisable)
    {
        m_ComponentStates[static_cast<size_t>(i)] = false;
        (*m_Components)[i]->OnDisable();
    }
    for (int32_t i : m_ComponentsToEnable)
    {
        m_ComponentStates[static_cast<size_t>(i)] = true;
        (*m_Components)[i]->OnEnable();
    }
    // The lists are members reused from frame to frame; left filled, they would repeat these calls
    // on the next pre-cull.
    m_ComponentsToDisable.clear();
    m_ComponentsToEnable.clear();
}

// Accepts any index and may be called before OnEnable, when the table is still null: index 5 or -1
// gives null instead of reading past the table.
Ref<QuarnEngine::Rendering::CommandBuffer> PostProcessingBehaviour::GetAttachedBuffer(int32_t index)
{
    return m_CommandBuffers && index >= 0 && index < kCommandBufferEffects ? (*m_CommandBuffers)[index] : nullptr;
}

// The buffer is checked first because RemoveCommandBuffer leaves the old event number in its slot;
// -1 therefore means that nothing is attached.
int32_t PostProcessingBehaviour::GetAttachedEvent(int32_t index)
{
    return GetAttachedBuffer(index) ? (*m_CommandBufferEvents)[index] : -1;
}

// Returns the slot's buffer when it is already attached at this event, otherwise attaches a new
// one. The name is applied to new buffers only, and contents are left to the caller to clear.
Ref<QuarnEngine::Rendering::CommandBuffer> PostProcessingBehaviour::GetCommandBuffer(int32_t index, int32_t cameraEvent,
                                                                                     Ref<System::String> name)
{
    Ref<QuarnEngine::Rendering::CommandBuffer> buffer = (*m_CommandBuffers)[index];
    if (buffer && (*m_CommandBufferEvents)[index] == cameraEvent)
        return buffer;
    // Must run before the slot's event is overwritten, since detaching needs the event the old
    // buffer was attached at. For an empty slot it does nothing.
    RemoveCommandBuffer(index);
    buffer = ScriptRuntime::New<QuarnEngine::Rendering::CommandBuffer>();
    buffer->set_name(name);
    (*m_CommandBuffers)[index] = buffer;
    (*m_CommandBufferEvents)[index] = cameraEvent;
    m_Camera->AddCommandBuffer(static_cast<QuarnEngine::Rendering::CameraEvent>(cameraEvent), buffer);
    ++m_CommandBufferCount;
    return buffer;
}

// Can be called repeatedly: an empty slot returns early, which also keeps m_CommandBufferCount
// from being lowered twice for one buffer.
void PostProcessingBehaviour::RemoveCommandBuffer(int32_t index)
{
    Ref<QuarnEngine::Rendering::CommandBuffer> buffer = (*m_CommandBuffers)[index];
    if (!buffer)
        return;
    // Without a camera there is nothing to detach from, but the buffer is still released below.
    // Detaching comes before Dispose so that the camera does not hold on to a disposed buffer.
    if (m_Camera)
        m_Camera->RemoveCommandBuffer(static_cast<QuarnEngine::Rendering::CameraEvent>((*m_CommandBufferEvents)[index]),
                                      buffer);
    (*m_CommandBuffers)[index] = nullptr;
    --m_CommandBufferCount;
    buffer->Dispose();
}

void PostProcessingBehaviour::TryExecuteCommandBuffer(int32_t index,
                                                      const Ref<PostProcessingComponentCommandBuffer>& component)
{
    if (!component->get_active())
    {
        RemoveCommandBuffer(index);
        return;
    }
    Ref<QuarnEngine::Rendering::CommandBuffer> buffer =
        GetCommandBuffer(index, component->GetCameraEvent(), component->GetName());
    // The buffer is kept across frames, so without the Clear each frame's commands would pile up
    // behind those of the frames before.
    buffer->Clear();
    component->PopulateCommandBuffer(buffer);
}

// The result tells OnRenderImage whether the effect wrote into the material, and so whether a pass
// has to be drawn for it.
bool PostProcessingBehaviour::TryPrepareUberImageEffect(const Ref<PostProcessingComponentRenderTexture>& component,
                                                        const Ref<QuarnEngine::Material>& material)
{
    if (!component->get_active())
        return false;
    component->Prepare(material);
    return true;
}

void PostProcessingBehaviour::OnPreRender()
{
    if (!profile || !m_Camera || !m_Initialised)
        return;
    // List order: a debug view drawn first interrupts the context, and the later four remove theirs.
    TryExecuteCommandBuffer(0, m_DebugViews);
    TryExecuteCommandBuffer(1, m_AmbientOcclusion);
    TryExecuteCommandBuffer(2, m_ScreenSpaceReflection);
    TryExecuteCommandBuffer(3, m_FogComponent);
    TryExecuteCommandBuffer(4, m_MotionBlur);
}

void PostProcessingBehaviour::OnPostRender()
{
    if (!profile || !m_Camera || !m_Initialised)
        return;
    if (m_Taa->get_active() && !profile->debugViews->get_willInterrupt())
        m_Camera->ResetProjectionMatrix();
}

// Draws at most one overlay per repaint. Each component's OnGUI is reached only when its
// get_active holds, which UserLutComponent relies on, as it reads its texture without a null
// check.
void PostProcessingBehaviour::OnGUI()
{
    Ref<QuarnEngine::Event> current = QuarnEngine::Event::get_current();
    if (!current || current->get_type() != QuarnEngine::EventType::Repaint)
        return;
    if (!profile || !m_Context)
        return;
    if (m_EyeAdaptation->get_active() && profile->debugViews->IsModeActive(DebugViewsModel::Mode::EyeAdaptation))
        m_EyeAdaptation->OnGUI();
    else if (m_ColorGrading->get_active() && profile->debugViews->IsModeActive(DebugViewsModel::Mode::LogLut))
        m_ColorGrading->OnGUI();
    else if (m_UserLut->get_active() && profile->debugViews->IsModeActive(DebugViewsModel::Mode::UserLut))
        m_UserLut->OnGUI();
}

// Carries the image along in src: the temporal resolve replaces it first, the uber effects prepare
// from it, and the last blit goes to destination. Each path has to write destination, even when no
// effect is active.
void PostProcessingBehaviour::OnRenderImage(Ref<QuarnEngine::RenderTexture> source,
                                            Ref<QuarnEngine::RenderTexture> destination)
{
    if (!profile || !m_Camera || !m_Initialised)
    {
        QuarnEngine::Graphics::Blit(source, destination);
        return;
    }
    const bool fxaaActive = m_Fxaa->get_active();
    const bool taaActive = m_Taa->get_active();
    const bool dofActive = m_DepthOfField->get_active();
    Ref<QuarnEngine::Material> uber =
        m_MaterialFactory->Get(System::String::FromUtf8(ShaderNames::kUberShader));
    // Preparing an effect only turns keywords on, so last frame's set is emptied here; otherwise
    // an effect switched off would keep its shader variant.
    uber->set_shaderKeywords(System::Array<System::String>::New(0));
    ClearUberEffects(uber);
    Ref<QuarnEngine::RenderTexture> src = source;
    if (taaActive)
    {
        Ref<QuarnEngine::RenderTexture> resolved = m_RenderTextureFactory->Get(src);
        m_Taa->Render(src, resolved);
        src = resolved;
    }
    // White stands in when eye adaptation is off. The texture is set on every frame because the
    // material would otherwise keep the last exposure, and bloom takes it as an input too, so eye
    // adaptation must prepare before bloom.
    Ref<QuarnEngine::Texture> autoExposure = GraphicsUtils::get_whiteTexture();
    // Whether an effect other than colour grading draws in the uber pass.
    bool othersActive = false;
    if (m_EyeAdaptation->get_active())
    {
        autoExposure = m_EyeAdaptation->Prepare(src, uber);
        othersActive = true;
    }
    uber->SetTexture(System::String::FromUtf8(ShaderNames::kAutoExposure), autoExposure);
    if (dofActive)
    {
        m_DepthOfField->Prepare(src, uber, taaActive, m_Taa->get_jitterVector(),
                                profile->antialiasing->get_settings().taaSettings.motionBlending);
        othersActive = true;
    }
    if (m_Bloom->get_active())
    {
        m_Bloom->Prepare(src, uber, autoExposure);
        othersActive = true;
    }
    // The |= always evaluates its right side. Written with a short-circuiting ||, an effect
    // already found active would keep the later ones from being prepared.
    othersActive |= TryPrepareUberImageEffect(m_ChromaticAberration, uber);
    // Kept apart from othersActive to find the case where grading is the only uber effect: grading
    // alone enables kColorGradingAlone, grading with a vignette does not.
    const bool graded = TryPrepareUberImageEffect(m_ColorGrading, uber);
    othersActive |= TryPrepareUberImageEffect(m_Vignette, uber);
    othersActive |= TryPrepareUberImageEffect(m_UserLut, uber);
    if (fxaaActive)
    {
        Ref<QuarnEngine::Material> fxaa = m_MaterialFactory->Get(System::String::FromUtf8(ShaderNames::kFxaaShader));
        fxaa->set_shaderKeywords(System::Array<System::String>::New(0));
        ClearFinalEffects(fxaa);
        // The results are dropped on purpose: here grain and dithering are drawn by the FXAA pass,
        // so they give no reason to run the uber pass.
        TryPrepareUberImageEffect(m_Grain, fxaa);
        TryPrepareUberImageEffect(m_Dithering, fxaa);
        if (graded && !othersActive)
            uber->EnableKeyword(System::String::FromUtf8(ShaderNames::kColorGradingAlone));
        if (othersActive || graded)
        {
            // In gamma space the uber pass before FXAA reads display-encoded colours too: without the
            // keyword every effect would come out otherwise than in the frame without FXAA.
            if (!GraphicsUtils::get_isLinearColorSpace())
                uber->EnableKeyword(System::String::FromUtf8(ShaderNames::kGammaSpace));
            // FXAA needs the finished uber image as its source, so that goes to a temporary
            // texture. With no uber effect active this blit is skipped and FXAA reads src
            // directly.
            Ref<QuarnEngine::RenderTexture> output = m_RenderTextureFactory->Get(src);
            QuarnEngine::Graphics::Blit(src, output, uber, 0);
            src = output;
        }
        m_Fxaa->Render(src, destination);
    }
    else
    {
        // Without FXAA these two draw in the uber pass, so they count as other effects; grading
        // with grain is then no longer grading alone.
        othersActive |= TryPrepareUberImageEffect(m_Grain, uber);
        othersActive |= TryPrepareUberImageEffect(m_Dithering, uber);
        if (graded && !othersActive)
            uber->EnableKeyword(System::String::FromUtf8(ShaderNames::kColorGradingAlone));
        if (othersActive || graded)
        {
            if (!GraphicsUtils::get_isLinearColorSpace())
                uber->EnableKeyword(System::String::FromUtf8(ShaderNames::kGammaSpace));
            QuarnEngine::Graphics::Blit(src, destination, uber, 0);
        }
        else
        {
            QuarnEngine::Graphics::Blit(src, destination);
            ++m_PlainCopyCount;
        }
    }
    // Has to follow the last blit, because src may be one of the factory's temporary textures.
    m_RenderTextureFactory->ReleaseAll();
}

void PostProcessingBehaviour::OnDisable()
{
    if (m_Initialised)
    {
        // The order matters: buffers are detached while m_Camera is at hand, and the components
        // get their OnDisable before the list is emptied and the factories are disposed of.
        for (int32_t i = 0; i < kCommandBufferEffects; ++i)
            RemoveCommandBuffer(i);
        if (static_cast<bool>(profile))
            DisableComponents();
        m_Components->Clear();
        m_MaterialFactory->Dispose();
        m_RenderTextureFactory->Dispose();
        m_Initialised = false;
    }
    // Outside the guard, so the shared graphics resources are let go even if this component was
    // never initialised.
    GraphicsUtils::Dispose();
}

// Needs the components made in OnEnable; the references are used without a null check.
void PostProcessingBehaviour::ResetTemporalEffects()
{
    m_Taa->ResetHistory();
    m_MotionBlur->ResetHistory();
    m_EyeAdaptation->ResetHistory();
}
} // namespace PostProcessing
