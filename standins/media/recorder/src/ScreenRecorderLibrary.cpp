// The component-library face of the screen recorder and the audio mixer: the
// entry CVDll, and the late-call count for tests.
#include "ScreenRecorder.h"
#include "standinentry/StandinEntry.h"

namespace {
ComponentObject g_classes[] = {
    {"ScreenRecorder", &CLSID_ScreenRecorder, nullptr, &standinentry::New<recorderstandin::ScreenRecorder>},
    {"AudioGroup", &CLSID_AudioGroup, nullptr, &standinentry::New<recorderstandin::AudioGroup>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES(g_classes, recorderstandin::LiveObjectCount)

extern "C" STANDIN_ENTRY_EXPORT int ScreenRecorderStandinLateCalls() { return recorderstandin::LateCallCount(); }
extern "C" STANDIN_ENTRY_EXPORT int ScreenRecorderStandinLiveObjects() { return recorderstandin::LiveObjectCount(); }
