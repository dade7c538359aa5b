#pragma once
// Generic model views and filters. ModelView<T> is a component showing one model of type T: SetModel
// stores the model and runs the view's refresh (RefreshModel, overridden by views). ModelFilter<T> is a
// component that answers a model only when it is a T (a type test; otherwise none), so lists can hand
// each view only the models it shows. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Ostrevan
{
template <class T> class ModelView : public ExtendedBehaviour
{
    SCRIPT_CLASS(ModelView, ExtendedBehaviour)

public:
    Ref<T> get_Model() { return model; }
    void SetModel(Ref<T> value)
    {
        model = value;
        RefreshModel();
    }
    // Runs after every SetModel; the base does nothing.
    virtual void RefreshModel() {}

    Ref<T> model;
};

template <class T> class ModelFilter : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ModelFilter, QuarnEngine::MonoBehaviour)

public:
    // The model when it is a T, else null.
    Ref<T> Filter(Ref<System::Object> candidate) { return ScriptRuntime::As<T>(candidate.Get()); }
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Models/ModelView.h" // the class templates' descriptions
