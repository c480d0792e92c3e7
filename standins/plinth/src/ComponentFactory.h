#pragma once
// The stand-in core's component factory: it holds one of each framework
// service and hands them out by QueryInterface, and makes components through
// the component registry.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AddrConfig.h"
#include "ComponentRegistry.h"
#include "ConfigCenter.h"
#include "IComponentFactory.h"
#include "LogAllocator.h"
#include "LogCenter.h"
#include "LogFileSet.h"
#include "MemoryAllocator.h"
#include "RefCounted.h"
#include "TimerAllocator.h"
#include "wbaselib/ComRef.h"

namespace plinthstandin {
using WBASELIB::ComRef;

class ComponentFactory : public RefCounted<IComponentFactory> {
public:
    // Component directories: only absolute ones are searched. An empty log
    // directory writes no log files.
    ComponentFactory(BOOL bRunServer, std::vector<std::string> componentDirectories, const std::string& logDirectory);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT CreateComponent(REFCLSID clsid, REFIID iid, IUnknown* pUnkOuter, void** ppv) override;

    // Drops every service and unloads the component libraries that can go.
    // Afterwards every query and creation fails with E_FAIL.
    void Shutdown();

private:
    HRESULT QueryService(REFIID riid, void** ppv);

    BOOL m_bRunServer;
    std::mutex m_lock;
    bool m_shutDown = false;
    std::shared_ptr<LogFileSet> m_files;
    ComRef<LogAllocator> m_logAllocator;
    ComRef<LogCenter> m_logCenter;
    ComRef<MemoryAllocator> m_memoryAllocator;
    ComRef<TimerAllocator> m_timerAllocator;
    ComRef<AddrConfig> m_addrConfig;
    ComRef<ConfigCenter> m_configCenter;
    ComRef<IUnknown> m_network;  // made on the first query
    ComponentRegistry m_registry;
};

}  // namespace plinthstandin
