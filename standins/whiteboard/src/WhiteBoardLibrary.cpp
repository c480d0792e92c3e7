// The component-library face of the whiteboard and its graphics helper: the entry CVDll.
#include "WhiteBoard.h"
#include "standinentry/StandinEntry.h"

namespace {
ComponentObject g_classes[] = {
    {"WMultiWhiteBoard", &multiwhiteboard::CLSID_WMultiWhiteBoard, nullptr, &standinentry::New<wbstandin::WhiteBoard>},
    {"MultiWBGraphicsHelper", &multiwhiteboard::CLSID_MultiWBGraphicsHelper, nullptr,
     &standinentry::New<wbstandin::GraphicsHelper>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES(g_classes, wbstandin::WhiteBoard::LiveObjectCount)
