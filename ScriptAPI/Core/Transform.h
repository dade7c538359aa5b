#pragma once
// QuarnEngine.Transform: the script face of a game object's engine transform (placement in its
// parent-child hierarchy). It keeps no state of its own: every read and write goes to the engine
// transform through a native; Euler angles, axis directions, relative moves and turns, the search
// by name and the enumeration of children are computed here from those natives. Main thread.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MathValueTypes.h"

#include <cstdint>

namespace QuarnEngine
{
// The reference frame of Translate and Rotate.
enum class Space : int32_t
{
    World = 0, // the world's axes
    Self = 1,  // the transform's own axes
};

// What a write-back keeps of its last write to one transform (Transform.WriteBackPosition2D): the engine
// record's layout (Runtime/BaseClasses/Transform/TransformWriteBack.h). All zero before the first write.
struct TransformWriteBack
{
    Quaternion rotation{}; // the world rotation after that write
    Vector2 position{};    // the x and y written
    int32_t transformID = 0;
};

class Transform : public Component, public System::Collections::IEnumerable
{
    SCRIPT_CLASS(Transform, Component)

public:
    // Walks the direct children in sibling order; the child count is read afresh at every step, so
    // children added while walking are seen.
    class Enumerator : public System::Object, public System::Collections::IEnumerator
    {
        SCRIPT_CLASS(Enumerator, System::Object)

    public:
        void Ctor(ScriptRuntime::Ref<Transform> outer);
        bool MoveNext() override;
        virtual ScriptRuntime::Ref<System::Object> get_Current();
        SCRIPT_HIDDEN ScriptRuntime::Ref<System::Object> GetCurrent() override { return get_Current(); }
        void Reset() override;

    private:
        ScriptRuntime::Ref<Transform> m_Transform;
        int32_t m_CurrentIndex = -1;
    };

    // Placement.
    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_eulerAngles();
    void set_eulerAngles(Vector3 value);
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();
    Vector3 get_right();
    void set_right(Vector3 value);
    Vector3 get_up();
    Vector3 get_forward();
    void set_forward(Vector3 value);
    bool get_hasChanged();
    void set_hasChanged(bool value);
    // For code that copies 2D poses into transforms at every step (the game's physics): position =
    // (x, y, position.z), and state.rotation the rotation after it; left out (returning false) when the
    // state wrote this transform last with the same x and y and nothing changed the transform or its
    // parents since, as the write would then store nothing. Not a script member.
    SCRIPT_HIDDEN bool WriteBackPosition2D(Vector2 position, TransformWriteBack& state);
    // WriteBackPosition2D, then Rotate(0, 0, zDegrees - appliedDegrees) unless the two are equal, with
    // zDegrees taken the other way round on a transform turned over (its +z pointing away): one call for
    // a 2D body's pose. Returns the degrees applied after it. Not a script member.
    SCRIPT_HIDDEN float WriteBackPose2D(Vector2 position, float zDegrees, float appliedDegrees,
                                        TransformWriteBack& state);
    // Changes since start-up that may have moved or turned a transform some write-back wrote (the
    // write-backs' own writes included): the same count as after a write-back's last writes means that
    // none of the transforms it wrote moved since. Not a script member.
    SCRIPT_HIDDEN static uint32_t GetWriteBackWatchedChanges();

    // Moving and turning. Angles are in degrees; each step reads the placement the previous one left.
    void Translate(Vector3 translation, Space relativeTo);
    void Translate(Vector3 translation);
    void Rotate(Vector3 eulers, Space relativeTo);
    void Rotate(Vector3 eulers);
    void Rotate(float xAngle, float yAngle, float zAngle);
    void Rotate(Vector3 axis, float angle, Space relativeTo);
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    void LookAt(Vector3 worldPosition, Vector3 worldUp);
    void LookAt(Vector3 worldPosition);

    // Space conversions.
    Vector3 TransformDirection(Vector3 direction);
    Vector3 InverseTransformDirection(Vector3 direction);
    Vector3 TransformVector(Vector3 vector);
    Vector3 InverseTransformVector(Vector3 vector);
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);

    // Hierarchy.
    ScriptRuntime::Ref<Transform> get_parent();
    void set_parent(ScriptRuntime::Ref<Transform> value);
    void SetParent(ScriptRuntime::Ref<Transform> parent);
    void SetParent(ScriptRuntime::Ref<Transform> parent, bool worldPositionStays);
    ScriptRuntime::Ref<Transform> get_root();
    int32_t get_childCount();
    ScriptRuntime::Ref<Transform> GetChild(int32_t index);
    void SetAsFirstSibling();
    void SetSiblingIndex(int32_t index);
    int32_t GetSiblingIndex();
    bool IsChildOf(ScriptRuntime::Ref<Transform> parent);
    // A path of child names separated by "/" below this transform, inactive children included; null
    // when nothing matches.
    ScriptRuntime::Ref<Transform> Find(ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::Ref<System::Collections::IEnumerator> GetEnumerator() override;

private:
    ScriptRuntime::Ref<Transform> GetParent();
    ScriptRuntime::Ref<Transform> GetRoot();
    void RotateAroundInternal(Vector3 axis, float angle); // radians
    void Internal_LookAt(Vector3 worldPosition, Vector3 worldUp);
    static ScriptRuntime::Ref<Transform> FindRelativeTransformWithPath(ScriptRuntime::Ref<Transform> transform,
                                                                      ScriptRuntime::Ref<System::String> path,
                                                                      bool isActiveOnly);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::Space)
