// The component-library face of the render manager: the entry CVDll, whose
// table the framework core creates the manager through.
#include "ComponentLibrary.h"
#include "VideoRenderManager.h"
#include "mediastandin/ComponentEntry.h"

namespace {
constexpr char kName[] = "VideoRenderManager";
typedef mediastandin::ComponentLibraryEntries<renderstandin::VideoRenderManager, &CLSID_VideoRenderManager,
                                              &renderstandin::VideoRenderManager::LiveObjectCount, kName>
    Entries;
}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CVDll(ComponentDll* pDll) {
    return Entries::Fill(pDll);
}
