#pragma once
// QuarnEngine.ParticleSystem: the script face of the engine's particle emitter component, its
// emission module, a value that reaches its system's emission settings (emission on and off, the
// rates over time and distance), and its main module, which reaches the main settings and start values. A destroyed system, or a module taken from none, raises
// NullReferenceException. Main thread.
// ParticleSystem.MinMaxCurve is a plain value (a constant, two constants, a curve or two curves, and
// the curve's multiplier) that stored level data and the module rates carry; MinMaxGradient is its
// colour counterpart.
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

        float get_duration();
        bool get_loop();
        void set_loop(bool value);
        float get_simulationSpeed();
        void set_simulationSpeed(float value);
        int32_t get_maxParticles();
        void set_maxParticles(int32_t value);
        bool get_playOnAwake();
        void set_playOnAwake(bool value);
        float get_startDelayMultiplier();
        void set_startDelayMultiplier(float value);
        float get_startLifetimeMultiplier();
        void set_startLifetimeMultiplier(float value);
        MinMaxGradient get_startColor();
        void set_startColor(const MinMaxGradient& value);
    };

    // One particle as scripts read and write it (128 bytes, the engine's record).
    struct Particle
    {
        SCRIPT_STRUCT(Particle)
        Vector3 m_Position;
        Vector3 m_Velocity;
        Vector3 m_AnimatedVelocity;
        Vector3 m_InitialVelocity;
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
        float get_remainingLifetime() const { return m_Lifetime; }
        void set_remainingLifetime(float value) { m_Lifetime = value; }
        float get_startLifetime() const { return m_StartLifetime; }
        void set_startLifetime(float value) { m_StartLifetime = value; }
        uint32_t get_randomSeed() const { return m_RandomSeed; }
        void set_randomSeed(uint32_t value) { m_RandomSeed = value; }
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
        bool m_AngularVelocitySet;
        bool m_StartSizeSet;
        bool m_StartColorSet;
        bool m_RandomSeedSet;
        bool m_StartLifetimeSet;
        bool m_MeshIndexSet;
        bool m_ApplyShapeToPosition;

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
        void set_startLifetime(float value)
        {
            m_Particle.m_StartLifetime = value;
            m_Particle.m_Lifetime = value;
            m_StartLifetimeSet = true;
        }
        bool get_applyShapeToPosition() const { return m_ApplyShapeToPosition; }
        void set_applyShapeToPosition(bool value) { m_ApplyShapeToPosition = value; }
    };

    EmissionModule get_emission();
    MainModule get_main();

    // The operations with children act on every system below this one too.
    void Play(bool withChildren);
    void Pause(bool withChildren);
    void Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior);
    void Clear(bool withChildren);
    bool IsAlive(bool withChildren);
    void Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep);
    void Emit(int32_t count);
    // count particles of the parameters; the values they do not set are drawn.
    void Emit(const EmitParams& emitParams, int32_t count);
    // One particle exactly as given.
    void Emit(const Particle& particle);
    // Copies up to size particles (the array's length for size -1) from offset; returns how many.
    int32_t GetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size, int32_t offset);
    void SetParticles(ScriptRuntime::Ref<System::Array<Particle>> particles, int32_t size, int32_t offset);
    void TriggerSubEmitter(int32_t subEmitterIndex);
    // The stream's values of the first particles (as many as the list holds and there are particles); the read
    // fills as many of the list's entries as it holds and there are particles, zeros for a stream never set,
    // and returns how many.
    void SetCustomParticleData(ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> customData,
                               ParticleSystemCustomData streamIndex);
    int32_t GetCustomParticleData(ScriptRuntime::Ref<System::Collections::Generic::List<Vector4>> customData,
                                  ParticleSystemCustomData streamIndex);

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
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::ParticleSystemCurveMode)
SCRIPT_ENUM(QuarnEngine::ParticleSystemGradientMode)
SCRIPT_ENUM(QuarnEngine::ParticleSystemStopBehavior)
SCRIPT_ENUM(QuarnEngine::ParticleSystemCustomData)
