// The component-library face of the VNC view stand-in, and its test entry.
#include "VncViewer.h"

namespace vncstandin {
int RaiseOnAll(RV_UINT32 event);
}

namespace {
devicestandin::StandinObject* NewVncViewer(IComponentFactory*) { return new vncstandin::VncViewer(); }
}  // namespace

DEVICE_STANDIN_LIBRARY("VncViewMP", CLSID_VncViewMP, NewVncViewer)

// Test entry: every live view reports event (w and reserved word) through
// its notify target, as a view does when its connection needs a restart
// (event 6). Returns the number of views told.
extern "C" DEVICE_STANDIN_EXPORT int VncViewerStandinRaise(RV_UINT32 event) { return vncstandin::RaiseOnAll(event); }
