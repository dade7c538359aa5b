#pragma once
// QuarnEngine.ParticleSystem: the script face of the particle emitter component: playback, emission,
// particle arrays and the 22 module views, each holding only its system (reads go to the module, writes
// land at once; a view of no system reads defaults and refuses writes; a destroyed system raises
// NullReferenceException). MinMaxCurve and MinMaxGradient are plain values (constants, curves and a
// multiplier), Particle the engine's per-particle record, EmitParams a particle with the values it
// sets, ParticleSystemJobData views of the native particle buffers a particle job reads. Main thread.
#include "ScriptAPI/Core/Collections/NativeArray.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"

namespace QuarnEngine
{
// What a MinMaxCurve's value is made of, by the engine's numbers.
enum class ParticleSystemCurveMode : int32_t
{
    Constant = 0,
    Curve = 1,
    TwoCurves = 2,
    TwoConstants = 3,
};

// What a MinMaxGradient's colour is made of, by the engine's numbers.
enum class ParticleSystemGradientMode : int32_t
{
    Color = 0,
    Gradient = 1,
    TwoColors = 2,
    TwoGradients = 3,
    RandomColor = 4,
};

// What Stop does with the live particles, by the engine's numbers.
enum class ParticleSystemStopBehavior : int32_t
{
    StopEmittingAndClear = 0,
    StopEmitting = 1,
};

// The two custom data streams, by the engine's numbers.
enum class ParticleSystemCustomData : int32_t
{
    Custom1 = 0,
    Custom2 = 1,
};

// The space particles are simulated in, by the engine's numbers.
enum class ParticleSystemSimulationSpace : int32_t
{
    Local = 0,
    World = 1,
    Custom = 2,
};

// How the transform's scale reaches the particles, by the engine's numbers.
enum class ParticleSystemScalingMode : int32_t
{
    Hierarchy = 0,
    Local = 1,
    Shape = 2,
};

// Bits of Particle::m_Flags (the engine's record).
namespace ParticleFlagBits
{
constexpr uint32_t kSize3D = 1u << 0;
constexpr uint32_t kRotation3D = 1u << 1;
constexpr uint32_t kMeshIndex = 1u << 2;
} // namespace ParticleFlagBits

// Degrees to radians, as the particle values convert their rotations.
constexpr float kParticleDegreesToRadians = 0.017453292f;
constexpr float kParticleRadiansToDegrees = 57.29578f;

class ParticleSystem : public Component
{
    SCRIPT_CLASS(ParticleSystem, Component)

public:
    struct MinMaxCurve
    {
        SCRIPT_STRUCT(MinMaxCurve)
        ParticleSystemCurveMode m_Mode;
        float m_CurveMultiplier;
        ScriptRuntime::Ref<AnimationCurve> m_CurveMin;
        ScriptRuntime::Ref<AnimationCurve> m_CurveMax;
        float m_ConstantMin;
        float m_ConstantMax;

        // A constant value.
        void Ctor(float constant);
        // A curve scaled by the multiplier (the curve is the maximum curve; no minimum curve).
        void Ctor(float multiplier, ScriptRuntime::Ref<AnimationCurve> curve);
        // Two curves scaled by the multiplier, a value picked between them.
        void Ctor(float multiplier, ScriptRuntime::Ref<AnimationCurve> min, ScriptRuntime::Ref<AnimationCurve> max);
        // A value picked between two constants.
        void Ctor(float min, float max);

        ParticleSystemCurveMode get_mode() const { return m_Mode; }
        float get_curveMultiplier() const { return m_CurveMultiplier; }
        ScriptRuntime::Ref<AnimationCurve> get_curve() const { return m_CurveMax; }
        ScriptRuntime::Ref<AnimationCurve> get_curveMax() const { return m_CurveMax; }
        ScriptRuntime::Ref<AnimationCurve> get_curveMin() const { return m_CurveMin; }
        float get_constant() const { return m_ConstantMax; }
        float get_constantMin() const { return m_ConstantMin; }
        float get_constantMax() const { return m_ConstantMax; }
    };

    // A colour setting: one colour, a gradient, a blend of two colours or two gradients, or a colour
    // picked from a gradient. The gradients are references: the engine copies them in and hands out
    // new ones.
    struct MinMaxGradient
    {
        SCRIPT_STRUCT(MinMaxGradient)
        ParticleSystemGradientMode m_Mode;
        ScriptRuntime::Ref<Gradient> m_GradientMin;
        ScriptRuntime::Ref<Gradient> m_GradientMax;
        Color m_ColorMin;
        Color m_ColorMax;

        void Ctor(Color color);
        void Ctor(ScriptRuntime::Ref<Gradient> gradient);
        void Ctor(Color min, Color max);
        void Ctor(ScriptRuntime::Ref<Gradient> min, ScriptRuntime::Ref<Gradient> max);

        ParticleSystemGradientMode get_mode() const { return m_Mode; }
        void set_mode(ParticleSystemGradientMode value) { m_Mode = value; }
        Color get_color() const { return m_ColorMax; }
        Color get_colorMax() const { return m_ColorMax; }
        Color get_colorMin() const { return m_ColorMin; }
        ScriptRuntime::Ref<Gradient> get_gradient() const { return m_GradientMax; }
        ScriptRuntime::Ref<Gradient> get_gradientMax() const { return m_GradientMax; }
        ScriptRuntime::Ref<Gradient> get_gradientMin() const { return m_GradientMin; }
    };

    struct EmissionModule
    {
        SCRIPT_STRUCT(EmissionModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;

        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
        bool get_enabled();
        void set_enabled(bool value);
        MinMaxCurve get_rateOverTime();
        void set_rateOverTime(const MinMaxCurve& value);
        float get_rateOverTimeMultiplier();
        void set_rateOverDistance(const MinMaxCurve& value);
    };

    // The main settings and start values of the system it was taken from.
    struct MainModule
    {
        SCRIPT_STRUCT(MainModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;

        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
        float get_duration();
        bool get_loop();
        void set_loop(bool value);
        float get_startDelayMultiplier();
        void set_startDelayMultiplier(float value);
        MinMaxCurve get_startLifetime();
        float get_startLifetimeMultiplier();
        void set_startLifetimeMultiplier(float value);
        MinMaxCurve get_startSpeed();
        float get_startSpeedMultiplier();
        void set_startSpeedMultiplier(float value);
        float get_startSizeMultiplier();
        void set_startSizeMultiplier(float value);
        float get_startRotationMultiplier();
        void set_startRotationMultiplier(float value);
        float get_startRotationXMultiplier();
        void set_startRotationXMultiplier(float value);
        float get_startRotationYMultiplier();
        void set_startRotationYMultiplier(float value);
        float get_startRotationZMultiplier();
        void set_startRotationZMultiplier(float value);
        MinMaxGradient get_startColor();
        void set_startColor(const MinMaxGradient& value);
        float get_gravityModifierMultiplier();
        void set_gravityModifierMultiplier(float value);
        ParticleSystemSimulationSpace get_simulationSpace();
        void set_simulationSpace(ParticleSystemSimulationSpace value);
        float get_simulationSpeed();
        void set_simulationSpeed(float value);
        ParticleSystemScalingMode get_scalingMode();
        void set_scalingMode(ParticleSystemScalingMode value);
        bool get_playOnAwake();
        void set_playOnAwake(bool value);
        int32_t get_maxParticles();
        void set_maxParticles(int32_t value);
    };

    // The force over lifetime of the system it was taken from: its three curves and whether their random
    // values are drawn again every frame.
    struct ForceOverLifetimeModule
    {
        SCRIPT_STRUCT(ForceOverLifetimeModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;

        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
        MinMaxCurve get_x();
        MinMaxCurve get_y();
        MinMaxCurve get_z();
        bool get_randomized();
    };

    // The views of the other modules: each stands for its module and carries no operation here.
    struct ShapeModule
    {
        SCRIPT_STRUCT(ShapeModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct VelocityOverLifetimeModule
    {
        SCRIPT_STRUCT(VelocityOverLifetimeModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct LimitVelocityOverLifetimeModule
    {
        SCRIPT_STRUCT(LimitVelocityOverLifetimeModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct InheritVelocityModule
    {
        SCRIPT_STRUCT(InheritVelocityModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct ColorOverLifetimeModule
    {
        SCRIPT_STRUCT(ColorOverLifetimeModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct ColorBySpeedModule
    {
        SCRIPT_STRUCT(ColorBySpeedModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct SizeOverLifetimeModule
    {
        SCRIPT_STRUCT(SizeOverLifetimeModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct SizeBySpeedModule
    {
        SCRIPT_STRUCT(SizeBySpeedModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct RotationOverLifetimeModule
    {
        SCRIPT_STRUCT(RotationOverLifetimeModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct RotationBySpeedModule
    {
        SCRIPT_STRUCT(RotationBySpeedModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct ExternalForcesModule
    {
        SCRIPT_STRUCT(ExternalForcesModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct NoiseModule
    {
        SCRIPT_STRUCT(NoiseModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct CollisionModule
    {
        SCRIPT_STRUCT(CollisionModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct TriggerModule
    {
        SCRIPT_STRUCT(TriggerModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct SubEmittersModule
    {
        SCRIPT_STRUCT(SubEmittersModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct TextureSheetAnimationModule
    {
        SCRIPT_STRUCT(TextureSheetAnimationModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct LightsModule
    {
        SCRIPT_STRUCT(LightsModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct TrailModule
    {
        SCRIPT_STRUCT(TrailModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };
    struct CustomDataModule
    {
        SCRIPT_STRUCT(CustomDataModule)
        ScriptRuntime::Ref<ParticleSystem> m_ParticleSystem;
        void Ctor(ScriptRuntime::Ref<ParticleSystem> particleSystem);
    };

    // One particle as scripts read and write it (128 bytes, the engine's record). Rotations are stored in
    // radians and read and written in degrees; only z counts unless bit 1 of m_Flags says 3D, and the start
    // size's y and z only with bit 0.
    struct Particle
    {
        SCRIPT_STRUCT(Particle)
        Vector3 m_Position;
        Vector3 m_Velocity;
        Vector3 m_AuxVelocity0;
        Vector3 m_AuxVelocity1; // zero unless the simulation keeps it
        Vector3 m_AxisOfRotation;
        Vector3 m_Rotation;
        Vector3 m_AngularVelocity;
        Vector3 m_StartSize;
        Color32 m_StartColor;
        uint32_t m_RandomSeed;
        float m_Lifetime; // remaining, in seconds
        float m_StartLifetime;
        int32_t m_MeshIndex;
        float m_EmitAccumulator0;
        float m_EmitAccumulator1;
        uint32_t m_Flags;

        Vector3 get_position() const { return m_Position; }
        void set_position(Vector3 value) { m_Position = value; }
        Vector3 get_velocity() const { return m_Velocity; }
        void set_velocity(Vector3 value) { m_Velocity = value; }
        Vector3 get_animatedVelocity() const { return m_AuxVelocity0; }
        Vector3 get_totalVelocity() const { return m_Velocity + m_AuxVelocity0; }
        Vector3 get_axisOfRotation() const { return m_AxisOfRotation; }
        void set_axisOfRotation(Vector3 value) { m_AxisOfRotation = value; }
        float get_remainingLifetime() const { return m_Lifetime; }
        void set_remainingLifetime(float value) { m_Lifetime = value; }
        float get_startLifetime() const { return m_StartLifetime; }
        void set_startLifetime(float value) { m_StartLifetime = value; }
        uint32_t get_randomSeed() const { return m_RandomSeed; }
        void set_randomSeed(uint32_t value) { m_RandomSeed = value; }
        Color32 get_startColor() const { return m_StartColor; }
        void set_startColor(Color32 value) { m_StartColor = value; }

        // Degrees about z; the setter leaves x and y at 0.
        float get_rotation() const { return m_Rotation.z * kParticleRadiansToDegrees; }
        void set_rotation(float value) { m_Rotation = Vector3{0.0f, 0.0f, value * kParticleDegreesToRadians}; }
        Vector3 get_rotation3D() const { return m_Rotation * kParticleRadiansToDegrees; }
        void set_rotation3D(Vector3 value)
        {
            m_Rotation = value * kParticleDegreesToRadians;
            m_Flags |= ParticleFlagBits::kRotation3D;
        }
        float get_angularVelocity() const { return m_AngularVelocity.z * kParticleRadiansToDegrees; }
        void set_angularVelocity(float value)
        {
            m_AngularVelocity = Vector3{0.0f, 0.0f, value * kParticleDegreesToRadians};
        }
        Vector3 get_angularVelocity3D() const { return m_AngularVelocity * kParticleRadiansToDegrees; }
        void set_angularVelocity3D(Vector3 value)
        {
            m_AngularVelocity = value * kParticleDegreesToRadians;
            m_Flags |= ParticleFlagBits::kRotation3D;
        }

        // One size for all three axes (the 3D bit cleared), or three (the bit set).
        float get_startSize() const { return m_StartSize.x; }
        void set_startSize(float value)
        {
            m_StartSize = Vector3{value, value, value};
            m_Flags &= ~ParticleFlagBits::kSize3D;
        }
        Vector3 get_startSize3D() const { return m_StartSize; }
        void set_startSize3D(Vector3 value)
        {
            m_StartSize = value;
            m_Flags |= ParticleFlagBits::kSize3D;
        }

        // The mesh of the renderer's list it is drawn with; a particle without one is given one at random.
        void SetMeshIndex(int32_t index)
        {
            m_MeshIndex = index;
            m_Flags |= ParticleFlagBits::kMeshIndex;
        }
    };

    // A particle to emit and which of its values are set: the system draws the others as its own emission
    // would (eleven flags after the particle, the engine's emit parameters).
    struct EmitParams
    {
        SCRIPT_STRUCT(EmitParams)
        Particle m_Particle;
        bool m_PositionSet;
        bool m_VelocitySet;
        bool m_AxisOfRotationSet;
        bool m_RotationSet;
        bool m_RotationalSpeedSet;
        bool m_StartSizeSet;
        bool m_StartColorSet;
        bool m_RandomSeedSet;
        bool m_StartLifetimeSet;
        bool m_MeshIndexSet;
        bool m_ApplyShapeToPosition;

        // The whole particle: every value of it set.
        Particle get_particle() const { return m_Particle; }
        void set_particle(const Particle& value)
        {
            m_Particle = value;
            m_PositionSet = m_VelocitySet = m_AxisOfRotationSet = m_RotationSet = m_RotationalSpeedSet = true;
            m_StartSizeSet = m_StartColorSet = m_RandomSeedSet = m_StartLifetimeSet = m_MeshIndexSet = true;
        }
        void set_position(Vector3 value)
        {
            m_Particle.m_Position = value;
            m_PositionSet = true;
        }
        void set_velocity(Vector3 value)
        {
            m_Particle.m_Velocity = value;
            m_VelocitySet = true;
        }
        void set_axisOfRotation(Vector3 value)
        {
            m_Particle.m_AxisOfRotation = value;
            m_AxisOfRotationSet = true;
        }
        void set_rotation(float value)
        {
            m_Particle.set_rotation(value);
            m_RotationSet = true;
        }
        void set_rotation3D(Vector3 value)
        {
            m_Particle.set_rotation3D(value);
            m_RotationSet = true;
        }
        void set_angularVelocity(float value)
        {
            m_Particle.set_angularVelocity(value);
            m_RotationalSpeedSet = true;
        }
        void set_angularVelocity3D(Vector3 value)
        {
            m_Particle.set_angularVelocity3D(value);
            m_RotationalSpeedSet = true;
        }
        void set_startSize(float value)
        {
            m_Particle.set_startSize(value);
            m_StartSizeSet = true;
        }
        void set_startSize3D(Vector3 value)
        {
            m_Particle.set_startSize3D(value);
            m_StartSizeSet = true;
        }
        void set_startColor(Color32 value)
        {
            m_Particle.m_StartColor = value;
            m_StartColorSet = true;
        }
        void set_randomSeed(uint32_t value)
        {
            m_Particle.m_RandomSeed = value;
            m_RandomSeedSet = true;
        }
        void set_startLifetime(float value)
        {
            m_Particle.m_StartLifetime = value;
            m_Particle.m_Lifetime = value;
            m_StartLifetimeSet = true;
        }
        void set_meshIndex(int32_t value)
        {
            m_Particle.SetMeshIndex(value);
            m_MeshIndexSet = true;
        }
        bool get_applyShapeToPosition() const { return m_ApplyShapeToPosition; }
        void set_applyShapeToPosition(bool value) { m_ApplyShapeToPosition = value; }
    };

    // The module views: each holds this system (no native call, no check).
    MainModule get_main();
    EmissionModule get_emission();
    ShapeModule get_shape();
    VelocityOverLifetimeModule get_velocityOverLifetime();
    LimitVelocityOverLifetimeModule get_limitVelocityOverLifetime();
    InheritVelocityModule get_inheritVelocity();
    ForceOverLifetimeModule get_forceOverLifetime();
    ColorOverLifetimeModule get_colorOverLifetime();
    ColorBySpeedModule get_colorBySpeed();
    SizeOverLifetimeModule get_sizeOverLifetime();
    SizeBySpeedModule get_sizeBySpeed();
    RotationOverLifetimeModule get_rotationOverLifetime();
    RotationBySpeedModule get_rotationBySpeed();
    ExternalForcesModule get_externalForces();
    NoiseModule get_noise();
    CollisionModule get_collision();
    TriggerModule get_trigger();
    SubEmittersModule get_subEmitters();
    TextureSheetAnimationModule get_textureSheetAnimation();
    LightsModule get_lights();
    TrailModule get_trail();
    CustomDataModule get_customData();

    // The operations with children act on every system below this one too; the shorter forms take
    // children, StopEmitting, a restart and fixed time steps.
    void Play();
    void Play(bool withChildren);
    void Pause();
    void Pause(bool withChildren);
    void Stop();
    void Stop(bool withChildren);
    void Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior);
    void Clear();
    void Clear(bool withChildren);
    bool IsAlive();
    bool IsAlive(bool withChildren);
    void Simulate(float t);
    void Simulate(float t, bool withChildren);
    void Simulate(float t, bool withChildren, bool restart);
    void Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep);
    void Emit(int32_t count);
    // count particles of the parameters; the values they do not set are drawn.
    void Emit(const EmitParams& emitParams, int32_t count);
    // One particle exactly as given.
    SCRIPT_ATTR(Obsolete("Emit with a single particle structure is deprecated. Pass a ParticleSystem.EmitParams parameter instead, which allows you to override some/all of the emission properties", false))
    void Emit(const Particle& particle);
    // One particle of these values: 3D rotation and angular velocity of zero, random seed 5.
    SCRIPT_ATTR(Obsolete("Emit with specific parameters is deprecated. Pass a ParticleSystem.EmitParams parameter instead, which allows you to override some/all of the emission properties", false))
    void Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color);

    // Copies up to size particles (the array's length for size -1, clamped to it) from offset; returns how
    // many.
    int32_t GetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles);
    int32_t GetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size);
    int32_t GetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size, int32_t offset);
    // The particles from offset become the first size of the array (all of it for -1, clamped to it).
    void SetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles);
    void SetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size);
    void SetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size, int32_t offset);
    // Every live particle (or each particle of the list) emits into the sub-emitter entry.
    void TriggerSubEmitter(int32_t subEmitterIndex);
    void TriggerSubEmitter(int32_t subEmitterIndex,
                           ScriptRuntime::Ref<System::Collections::Generic::List<Particle>> particles);
    // One particle (copied) emits into the sub-emitter entry.
    void TriggerSubEmitter(int32_t subEmitterIndex, Particle& particle);
    // The stream's values of the first particles (as many as the list holds and there are particles); the read
    // fills as many of the list's entries as it holds and there are particles, zeros for a stream never set,
    // and returns how many.
    void SetCustomParticleData(ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> customData,
                               ParticleSystemCustomData streamIndex);
    int32_t GetCustomParticleData(ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> customData,
                                  ParticleSystemCustomData streamIndex);
    // A particle's visible size and colour through this system's size and colour modules, and the mesh of
    // this system's renderer it is drawn with.
    float GetParticleCurrentSize(Particle& particle);
    Vector3 GetParticleCurrentSize3D(Particle& particle);
    Color32 GetParticleCurrentColor(Particle& particle);
    int32_t GetParticleMeshIndex(Particle& particle);

    // Frees the engine's pre-mapped geometry buffers.
    static void ResetPreMappedBufferMemory();
    // Detaches the user particle job.
    void ClearJob();
    // Attaches a user particle job: jobData is the engine's hand-over of its struct (null detaches).
    void GetJobSystemPtr(void* jobData);

    bool get_isPlaying();
    bool get_isEmitting();
    bool get_isStopped();
    bool get_isPaused();
    int32_t get_particleCount();
    float get_time();
    void set_time(float value);
    uint32_t get_randomSeed();
    void set_randomSeed(uint32_t value);
    bool get_useAutoRandomSeed();
    void set_useAutoRandomSeed(bool value);
    bool get_proceduralSimulationSupported();

    // Forms kept for older scripts, each forwarding to its view's member.
    SCRIPT_ATTR(Obsolete("startDelay property is deprecated. Use main.startDelayMultiplier instead.", false))
    float get_startDelay();
    SCRIPT_ATTR(Obsolete("startDelay property is deprecated. Use main.startDelayMultiplier instead.", false))
    void set_startDelay(float value);
    SCRIPT_ATTR(Obsolete("loop property is deprecated. Use main.loop instead.", false))
    bool get_loop();
    SCRIPT_ATTR(Obsolete("loop property is deprecated. Use main.loop instead.", false))
    void set_loop(bool value);
    SCRIPT_ATTR(Obsolete("playOnAwake property is deprecated. Use main.playOnAwake instead.", false))
    bool get_playOnAwake();
    SCRIPT_ATTR(Obsolete("playOnAwake property is deprecated. Use main.playOnAwake instead.", false))
    void set_playOnAwake(bool value);
    SCRIPT_ATTR(Obsolete("duration property is deprecated. Use main.duration instead.", false))
    float get_duration();
    SCRIPT_ATTR(Obsolete("playbackSpeed property is deprecated. Use main.simulationSpeed instead.", false))
    float get_playbackSpeed();
    SCRIPT_ATTR(Obsolete("playbackSpeed property is deprecated. Use main.simulationSpeed instead.", false))
    void set_playbackSpeed(float value);
    SCRIPT_ATTR(Obsolete("enableEmission property is deprecated. Use emission.enabled instead.", false))
    bool get_enableEmission();
    SCRIPT_ATTR(Obsolete("enableEmission property is deprecated. Use emission.enabled instead.", false))
    void set_enableEmission(bool value);
    SCRIPT_ATTR(Obsolete("emissionRate property is deprecated. Use emission.rateOverTime instead.", false))
    float get_emissionRate();
    SCRIPT_ATTR(Obsolete("emissionRate property is deprecated. Use emission.rateOverTime instead.", false))
    void set_emissionRate(float value);
    SCRIPT_ATTR(Obsolete("startSpeed property is deprecated. Use main.startSpeedMultiplier instead.", false))
    float get_startSpeed();
    SCRIPT_ATTR(Obsolete("startSpeed property is deprecated. Use main.startSpeedMultiplier instead.", false))
    void set_startSpeed(float value);
    SCRIPT_ATTR(Obsolete("startSize property is deprecated. Use main.startSizeMultiplier instead.", false))
    float get_startSize();
    SCRIPT_ATTR(Obsolete("startSize property is deprecated. Use main.startSizeMultiplier instead.", false))
    void set_startSize(float value);
    SCRIPT_ATTR(Obsolete("startColor property is deprecated. Use main.startColor instead.", false))
    Color get_startColor();
    SCRIPT_ATTR(Obsolete("startColor property is deprecated. Use main.startColor instead.", false))
    void set_startColor(Color value);
    SCRIPT_ATTR(Obsolete("startRotation property is deprecated. Use main.startRotationMultiplier instead.", false))
    float get_startRotation();
    SCRIPT_ATTR(Obsolete("startRotation property is deprecated. Use main.startRotationMultiplier instead.", false))
    void set_startRotation(float value);
    SCRIPT_ATTR(Obsolete("startRotation3D property is deprecated. Use main.startRotationXMultiplier, main.startRotationYMultiplier and main.startRotationZMultiplier instead.", false))
    Vector3 get_startRotation3D();
    SCRIPT_ATTR(Obsolete("startRotation3D property is deprecated. Use main.startRotationXMultiplier, main.startRotationYMultiplier and main.startRotationZMultiplier instead.", false))
    void set_startRotation3D(Vector3 value);
    SCRIPT_ATTR(Obsolete("startLifetime property is deprecated. Use main.startLifetimeMultiplier instead.", false))
    float get_startLifetime();
    SCRIPT_ATTR(Obsolete("startLifetime property is deprecated. Use main.startLifetimeMultiplier instead.", false))
    void set_startLifetime(float value);
    SCRIPT_ATTR(Obsolete("gravityModifier property is deprecated. Use main.gravityModifierMultiplier instead.", false))
    float get_gravityModifier();
    SCRIPT_ATTR(Obsolete("gravityModifier property is deprecated. Use main.gravityModifierMultiplier instead.", false))
    void set_gravityModifier(float value);
    SCRIPT_ATTR(Obsolete("maxParticles property is deprecated. Use main.maxParticles instead.", false))
    int32_t get_maxParticles();
    SCRIPT_ATTR(Obsolete("maxParticles property is deprecated. Use main.maxParticles instead.", false))
    void set_maxParticles(int32_t value);
    SCRIPT_ATTR(Obsolete("simulationSpace property is deprecated. Use main.simulationSpace instead.", false))
    ParticleSystemSimulationSpace get_simulationSpace();
    SCRIPT_ATTR(Obsolete("simulationSpace property is deprecated. Use main.simulationSpace instead.", false))
    void set_simulationSpace(ParticleSystemSimulationSpace value);
    SCRIPT_ATTR(Obsolete("scalingMode property is deprecated. Use main.scalingMode instead.", false))
    ParticleSystemScalingMode get_scalingMode();
    SCRIPT_ATTR(Obsolete("scalingMode property is deprecated. Use main.scalingMode instead.", false))
    void set_scalingMode(ParticleSystemScalingMode value);
    SCRIPT_ATTR(Obsolete("automaticCullingEnabled property is deprecated. Use proceduralSimulationSupported instead.", false))
    bool get_automaticCullingEnabled();
};

// Three float channels of the particles (x, y and z), each a view of native memory the particle system owns.
struct ParticleSystemNativeArray3
{
    SCRIPT_STRUCT(ParticleSystemNativeArray3)
    Quarn::Collections::NativeArray<float> x;
    Quarn::Collections::NativeArray<float> y;
    Quarn::Collections::NativeArray<float> z;
};

// Four float channels (x, y, z and w): a custom data stream.
struct ParticleSystemNativeArray4
{
    SCRIPT_STRUCT(ParticleSystemNativeArray4)
    Quarn::Collections::NativeArray<float> x;
    Quarn::Collections::NativeArray<float> y;
    Quarn::Collections::NativeArray<float> z;
    Quarn::Collections::NativeArray<float> w;
};

// What a user particle job reads: the live count and read-only views of the system's particle channels,
// each the count long, copying nothing and owning nothing (the system frees the memory). A channel the
// system does not keep is an empty view.
struct ParticleSystemJobData
{
    SCRIPT_STRUCT(ParticleSystemJobData)

    // The engine's hand-over of the channels, in its order: null for a channel it does not keep.
    struct NativeParticleData
    {
        int32_t count;
        float* positions[3];
        float* velocities[3];
        float* rotations[3];
        float* rotationalSpeeds[3];
        float* sizes[3];
        Color32* startColors;
        float* aliveTimePercent;
        float* inverseStartLifetimes;
        uint32_t* randomSeeds;
        float* customData[2][4];
    };

    int32_t m_Count;
    ParticleSystemNativeArray3 m_Positions;
    ParticleSystemNativeArray3 m_Velocities;
    ParticleSystemNativeArray3 m_Rotations;
    ParticleSystemNativeArray3 m_RotationalSpeeds;
    ParticleSystemNativeArray3 m_Sizes;
    Quarn::Collections::NativeArray<Color32> m_StartColors;
    Quarn::Collections::NativeArray<float> m_AliveTimePercent;
    Quarn::Collections::NativeArray<float> m_InverseStartLifetimes;
    Quarn::Collections::NativeArray<uint32_t> m_RandomSeeds;
    ParticleSystemNativeArray4 m_CustomData1;
    ParticleSystemNativeArray4 m_CustomData2;

    // nativeData: a NativeParticleData the engine hands to the job.
    void Ctor(void* nativeData);

    int32_t get_count() const { return m_Count; }
    ParticleSystemNativeArray3 get_positions() const { return m_Positions; }
    ParticleSystemNativeArray3 get_velocities() const { return m_Velocities; }
    ParticleSystemNativeArray3 get_rotations() const { return m_Rotations; }
    ParticleSystemNativeArray3 get_rotationalSpeeds() const { return m_RotationalSpeeds; }
    ParticleSystemNativeArray3 get_sizes() const { return m_Sizes; }
    Quarn::Collections::NativeArray<Color32> get_startColors() const { return m_StartColors; }
    Quarn::Collections::NativeArray<float> get_aliveTimePercent() const { return m_AliveTimePercent; }
    Quarn::Collections::NativeArray<float> get_inverseStartLifetimes() const { return m_InverseStartLifetimes; }
    Quarn::Collections::NativeArray<uint32_t> get_randomSeeds() const { return m_RandomSeeds; }
    ParticleSystemNativeArray4 get_customData1() const { return m_CustomData1; }
    ParticleSystemNativeArray4 get_customData2() const { return m_CustomData2; }
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::ParticleSystemCurveMode)
SCRIPT_ENUM(QuarnEngine::ParticleSystemGradientMode)
SCRIPT_ENUM(QuarnEngine::ParticleSystemStopBehavior)
SCRIPT_ENUM(QuarnEngine::ParticleSystemCustomData)
SCRIPT_ENUM(QuarnEngine::ParticleSystemSimulationSpace)
SCRIPT_ENUM(QuarnEngine::ParticleSystemScalingMode)
