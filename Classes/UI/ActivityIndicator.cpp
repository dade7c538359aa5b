#include "Classes/UI/ActivityIndicator.h"

#include <memory>

namespace ActivityIndicatorCpp
{
std::unique_ptr<ActivityIndicator> s_Indicator;
} // namespace ActivityIndicatorCpp

void ActivityIndicator::Show(UIView& parent)
{
    m_Parent = &parent;
    parent.AddSubview(this);
    StartAnimating();
}

void ActivityIndicator::LayoutSubviews()
{
    if (m_Parent == nullptr)
        return;
    const CGSize size = bounds.size;
    const CGPoint centre{m_Parent->bounds.size.width * 0.5, m_Parent->bounds.size.height * 0.5};
    SetFrame(CGRect{{centre.x - size.width * 0.5, centre.y - size.height * 0.5}, size});
}

void ShowActivityIndicator(UIView* parent, int32_t style)
{
    using namespace ActivityIndicatorCpp;
    if (style < 0 || s_Indicator || parent == nullptr)
        return;
    s_Indicator = std::make_unique<ActivityIndicator>(style);
    s_Indicator->contentScaleFactor = UIScreen::Main().Scale();
    s_Indicator->Show(*parent);
}

void HideActivityIndicator()
{
    using namespace ActivityIndicatorCpp;
    if (!s_Indicator)
        return;
    s_Indicator->StopAnimating();
    s_Indicator->RemoveFromSuperview();
    s_Indicator.reset();
}

ActivityIndicator* GetActivityIndicator()
{
    return ActivityIndicatorCpp::s_Indicator.get();
}

int32_t LoadingActivityIndicatorStyle()
{
    const PropertyListNode* style = InfoDictionary::Main().Find("Quarn_LoadingActivityIndicatorStyle");
    return style != nullptr && style->kind == PropertyListKind::Integer ? static_cast<int32_t>(style->integer) : -1;
}
