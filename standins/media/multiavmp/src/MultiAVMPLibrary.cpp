// The component-library face of the media processor: the entry CVDll, whose
// table the framework core creates the processor through.
#include "MultiAVMP.h"
#include "mediastandin/ComponentEntry.h"
#include "standinentry/StandinEntry.h"

namespace {
constexpr char kName[] = "MultiAVMP";
ComponentObject g_classes[] = {
    {kName, &CLSID_MultiAVMP, nullptr, &standinentry::New<avmpstandin::MultiAVMP>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES_WITH_HOOKS(g_classes, avmpstandin::MultiAVMP::LiveObjectCount,
                                     mediastandin::FrameworkLogHooks<kName>)
