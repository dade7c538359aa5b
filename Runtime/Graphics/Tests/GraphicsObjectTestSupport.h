#pragma once
// The fixture of the graphics objects' tests (renderers, materials): the engine's object model once per
// process, and loose objects made for one test and destroyed after it.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <gtest/gtest.h>

#include <vector>

class GraphicsObjectTest : public testing::Test
{
protected:
    void TearDown() override;

    // A reset object of the class on no game object.
    template <class T> T& MakeLoose()
    {
        T* object = Object::Produce<T>();
        object->Reset();
        Keep(object);
        return *object;
    }
    // Destroyed at the end of the test unless already gone.
    void Keep(Object* object) { m_Made.push_back(object->GetInstanceID()); }

private:
    std::vector<int32_t> m_Made;
};
