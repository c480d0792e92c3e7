// The component-library face of the web request stand-in: the entry CVDll,
// the table the framework core creates it through, and the live-object count
// for tests.
#include "WebRequest.h"
#include "standinentry/StandinEntry.h"

namespace {
ComponentObject g_classes[] = {
    {"WebRequest", &CLSID_IWebRequest, nullptr, &standinentry::New<webrequest::WebRequest>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES(g_classes, webrequest::WebRequest::LiveObjectCount)

// Test seam: web request components alive in the process.
extern "C" STANDIN_ENTRY_EXPORT int StandinWebRequestLiveObjects() { return webrequest::WebRequest::LiveObjectCount(); }
