/*
 * Walks every class of an image and, for each, its chain of parents, and registers each former
 * name of each instance field. The mapping is filed under the class the walk began at, not the one
 * that declares the field.
 */
#include "Runtime/Scripting/ScriptFieldRenames.h"

#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/dynamic_array.h"

void RegisterScriptFieldRenames(ScriptingImagePtr image)
{
    if (image == nullptr)
        return;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    dynamic_array<core::string> oldNames(kMemTempAlloc);
    const int32_t count = ScriptingImageGetClassCount(image);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingClassPtr klass = ScriptingImageGetClass(image, i);
        const char* typeName = ScriptingClassGetName(klass);
        // If B derives from A and A's field speed was once velocity, the rename is registered
        // under A when A is visited and again under B.
        for (ScriptingClassPtr owner = klass; owner != nullptr; owner = ScriptingClassGetParent(owner))
        {
            fields.clear();
            ScriptingClassGetFields(owner, fields);
            for (ScriptingFieldPtr field : fields)
            {
                // Static fields are not part of an object's stored data, so they have no former
                // name to convert.
                if ((ScriptingFieldGetFlags(field) & kScriptingFieldStatic) != 0)
                    continue;
                GetFormerlySerializedNames(field, oldNames);
                // The old names are script strings read for this call: the table keeps copies.
                for (const core::string& oldName : oldNames)
                    TransferNameConversions::RegisterCopied(typeName, oldName.c_str(), ScriptingFieldGetName(field));
            }
        }
    }
}
