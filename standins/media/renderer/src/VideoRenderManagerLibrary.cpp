// The component-library face of the render manager: the entry CVDll, whose
// table the framework core creates the manager through.
#include "VideoRenderManager.h"
#include "mediastandin/ComponentEntry.h"
#include "standinentry/StandinEntry.h"

namespace {
constexpr char kName[] = "VideoRenderManager";
ComponentObject g_classes[] = {
    {kName, &CLSID_VideoRenderManager, nullptr, &standinentry::New<renderstandin::VideoRenderManager>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES_WITH_HOOKS(g_classes, renderstandin::VideoRenderManager::LiveObjectCount,
                                     mediastandin::FrameworkLogHooks<kName>)
