#pragma once
// Script classes the runtime access layer's tests look up, search and lay out. Written as script-side
// code is written over the runtime (see StandIns/ScriptRuntime/README.md); the module "BackendTests.dll" is
// generated from this header (Tests/Generated/BackendTestScripts.cpp) and registered once per test binary.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace BackendTestScripts
{
using ScriptRuntime::Ref;

class MarkerAttribute : public System::Attribute
{
    SCRIPT_CLASS(MarkerAttribute, System::Attribute)
};

class IGreeter
{
    SCRIPT_INTERFACE(IGreeter)

public:
    virtual int32_t Greet() = 0;
};

struct Point
{
    SCRIPT_STRUCT(Point)
    float x;
    float y;
    int32_t tag;
};

enum class Colour : int32_t
{
    Red = 1,
    Green = 2,
};

// An engine object's script wrapper: the native pointer is its first field.
class SCRIPT_ATTR(MarkerAttribute) Animal : public QuarnEngine::Object
{
    SCRIPT_CLASS(Animal, QuarnEngine::Object)

public:
    SCRIPT_ATTR(MarkerAttribute) virtual int32_t Speak() { return 1; }
    int32_t Speak(int32_t times) { return times; }
    int32_t OnlyInAnimal() { return 10; }
    int32_t Overloaded(int32_t value) { return value; }
    int32_t Overloaded(float value) { return static_cast<int32_t>(value) + 1000; }
    // A static and an instance method of one name (C++ tells them apart by parameter type).
    static int32_t Mixed(int32_t value) { return value; }
    int32_t Mixed(float value) { return static_cast<int32_t>(value) + 1; }
    static int32_t Create() { return 7; }
    int32_t m_Legs = 4;
};

class Dog : public Animal, public IGreeter
{
    SCRIPT_CLASS(Dog, Animal)

public:
    int32_t Speak() override { return 2; }
    int32_t Greet() override { return 3; }
    int32_t Overloaded(Ref<System::String> text) { return -1; }
    SCRIPT_ATTR(MarkerAttribute) Ref<System::String> m_Name;
    Point m_Home{};
};

class Outer : public System::Object
{
    SCRIPT_CLASS(Outer, System::Object)

public:
    class Middle : public System::Object
    {
        SCRIPT_CLASS(Middle, System::Object)

    public:
        class Inner : public System::Object
        {
            SCRIPT_CLASS(Inner, System::Object)
        };
    };
};

// The module "BackendTests.dll", after QuarnEngine::RegisterCoreModuleScripts().
void RegisterTestScripts();
// Starts the runtime and registers "BackendTests.dll" once per process.
void EnsureRegistered();

// Every test ends at a safe point, so objects made for one test never outlive it by accident.
class ScriptingTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
} // namespace BackendTestScripts

SCRIPT_ENUM(BackendTestScripts::Colour)
