// The component-library face of the media processor: the entry CVDll, whose
// table the framework core creates the processor through.
#include "ComponentLibrary.h"
#include "MultiAVMP.h"
#include "mediastandin/ComponentEntry.h"

namespace {
constexpr char kName[] = "MultiAVMP";
typedef mediastandin::ComponentLibraryEntries<avmpstandin::MultiAVMP, &CLSID_MultiAVMP,
                                              &avmpstandin::MultiAVMP::LiveObjectCount, kName>
    Entries;
}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT CVDll(ComponentDll* pDll) {
    return Entries::Fill(pDll);
}
