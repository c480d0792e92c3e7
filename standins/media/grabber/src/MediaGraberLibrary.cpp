// The component-library face of the media grabber: the entry CVDll.
#include "MediaGraber.h"
#include "standinentry/StandinEntry.h"

namespace {
ComponentObject g_classes[] = {
    {"MediaGraber", &CLSID_MediaGraber, nullptr, &standinentry::New<grabberstandin::MediaGraber>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES(g_classes, grabberstandin::MediaGraber::LiveObjectCount)
