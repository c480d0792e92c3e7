#pragma once
// Base of the screen presenters. The presenter owns model and view; Destroy
// only unbinds them, the derived destructor deletes them. GUI thread.
#include "MeetingCore/RoleRecords.h"
#include "wbaselib/wintypes.h"

namespace meetingcore {
class IMeetingApplication;
}

template <class Model, class View>
class BasePresenter {
public:
    virtual ~BasePresenter() = default;

    virtual bool InitModel(meetingcore::IMeetingApplication* meeting) = 0;
    virtual View* InitView(HWND window) = 0;
    virtual HWND GetViewWnd() { return m_viewWnd; }
    virtual void Destroy() {
        if (m_view) m_view->setViewNotify(nullptr);
        SetViewWnd(nullptr);
        if (m_model) m_model->Release();
    }
    virtual void UpdateSelfPermissionState(VeRazizud::RV_UINT32 /*code*/, meetingcore::PermissionState /*state*/) {}
    virtual HWND SetViewWnd(HWND window) {
        m_viewWnd = window;
        return m_viewWnd;
    }

protected:
    Model* m_model = nullptr;
    View* m_view = nullptr;
    HWND m_viewWnd = nullptr;
};
