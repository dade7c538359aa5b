#pragma once
// The spinner over the launch screen, centred in its parent, from createUI to showGameUI.
//
// Threads: main thread.
#include "StandIns/UIKit/LaunchResources.h"

class ActivityIndicator : public UIActivityIndicatorView
{
public:
    using UIActivityIndicatorView::UIActivityIndicatorView;
    void Show(UIView& parent);
    void LayoutSubviews() override;

private:
    UIView* m_Parent = nullptr;
};

// Nothing for a negative style or when an indicator shows already.
void ShowActivityIndicator(UIView* parent, int32_t style);
void HideActivityIndicator();
// Null when none shows.
ActivityIndicator* GetActivityIndicator();
// "Quarn_LoadingActivityIndicatorStyle" of the information dictionary, -1 when absent.
int32_t LoadingActivityIndicatorStyle();
