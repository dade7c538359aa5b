#pragma once
// The abstract class between Object and NamedObject, Component and GameObject (class ID 18). At run
// time it adds no field and no behaviour; it exists so that data files and class queries see the
// same class tree everywhere.
#include "Runtime/BaseClasses/ObjectDefines.h"

class EditorExtension : public Object
{
    QUARN_DECLARE_OBJECT(EditorExtension, Object)
public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

protected:
    ~EditorExtension() override = default;
};
