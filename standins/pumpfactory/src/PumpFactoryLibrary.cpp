// The component-library face of the pump factory: the entry CVDll and the
// table the framework core creates the factory through.
#include "pumpfactory/PumpFactory.h"
#include "standinentry/StandinEntry.h"

namespace {
ComponentObject g_classes[] = {
    {"PumpFactory", &CLSID_PumpFactory, nullptr, &standinentry::New<pumpfactory::PumpFactory>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES(g_classes, pumpfactory::PumpFactory::LiveObjectCount)
