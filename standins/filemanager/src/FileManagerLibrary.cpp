// The component-library face of the file manager: the entry CVDll. The same
// class identifier gives the manager and its remote file conversion.
#include "FileManager.h"
#include "standinentry/StandinEntry.h"

namespace {
ComponentObject g_classes[] = {
    {"FileManager2", &filemanager::CLSID_FileManager2, nullptr, &standinentry::New<filestandin::FileManager>},
};
}  // namespace

STANDIN_COMPONENT_ENTRIES(g_classes, filestandin::FileManager::LiveObjectCount)
