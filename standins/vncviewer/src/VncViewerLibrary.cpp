// The component-library face of the VNC view stand-in, and its test entry.
#include "VncViewer.h"

namespace vncstandin {
int RaiseOnAll(RV_UINT32 event);
}

namespace {
ComponentObject g_classes[] = {
    {"VncViewMP", &CLSID_VncViewMP, nullptr, &standinentry::New<vncstandin::VncViewer>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES(g_classes, devicestandin::LiveObjectCount)

// Test seam: objects of this library alive in the process.
extern "C" DEVICE_STANDIN_EXPORT int StandinLiveObjects() { return devicestandin::LiveObjectCount(); }

// Test entry: every live view reports event (w and reserved word) through
// its notify target, as a view does when its connection needs a restart
// (event 6). Returns the number of views told.
extern "C" DEVICE_STANDIN_EXPORT int VncViewerStandinRaise(RV_UINT32 event) { return vncstandin::RaiseOnAll(event); }
