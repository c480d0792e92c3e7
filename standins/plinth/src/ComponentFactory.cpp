/*
 * Creates the framework services up front, except the network, and hands out references to them by
 * interface id, while component creation goes to the registry. m_lock guards m_shutDown and the
 * service pointers. Shutdown sets the flag first, which turns later requests away, and only then
 * releases things.
 */
#include "ComponentFactory.h"

#ifdef PLINTH_WITH_NETWORK
#include "IWNetwork.h"
#include "StandinNetwork.h"
#endif

namespace plinthstandin {

ComponentFactory::ComponentFactory(BOOL bRunServer, std::vector<std::string> componentDirectories,
                                   const std::string& logDirectory)
    : m_bRunServer(bRunServer),
      m_files(std::make_shared<LogFileSet>(logDirectory)),
      m_logAllocator(new LogAllocator(m_files)),
      m_logCenter(new LogCenter(m_files)),
      m_memoryAllocator(new MemoryAllocator()),
      m_timerAllocator(new TimerAllocator()),
      m_addrConfig(new AddrConfig()),
      m_configCenter(new ConfigCenter()),
      m_registry(std::move(componentDirectories)) {}

HRESULT ComponentFactory::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IComponentFactory) {
        AddRef();
        *ppv = static_cast<IComponentFactory*>(this);
        return S_OK;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_shutDown) return E_FAIL;
    return QueryService(riid, ppv);
}

// Runs with m_lock held by QueryInterface, so two simultaneous first queries cannot make two
// networks.
HRESULT ComponentFactory::QueryService(REFIID riid, void** ppv) {
    if (riid == IID_IWLogAllocator) return m_logAllocator.CopyTo(ppv);
    if (riid == IID_ILogCenter) return m_logCenter.CopyTo(ppv);
    if (riid == IID_IMemoryAllocator) return m_memoryAllocator.CopyTo(ppv);
    if (riid == IID_ITimerAllocator) return m_timerAllocator.CopyTo(ppv);
    if (riid == IID_IAddrConfig) return m_addrConfig.CopyTo(ppv);
    // Goes through the object's own query because that casts the pointer to IIPConfig.
    if (riid == IID_IIPConfig) return m_addrConfig->QueryInterface(IID_IIPConfig, ppv);
    if (riid == IID_IConfigCenter) return m_configCenter.CopyTo(ppv);
#ifdef PLINTH_WITH_NETWORK
    if (riid == IID_IWNetwork) {
        if (!m_network) m_network = ComRef<IUnknown>(CreateStandinNetwork());
        return m_network.CopyTo(ppv);
    }
#endif
    return E_NOINTERFACE;
}

HRESULT ComponentFactory::CreateComponent(REFCLSID clsid, REFIID iid, IUnknown* pUnkOuter, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The lock is dropped before the component is made: the library receives this factory and
        // may query it for services, which takes the same non-recursive lock.
        if (m_shutDown) return E_FAIL;
    }
    return m_registry.Create(clsid, iid, pUnkOuter, this, ppv);
}

void ComponentFactory::Shutdown() {
    ComRef<IUnknown> network;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_shutDown) return;
        m_shutDown = true;
        // Moved out under the lock but released after it, once the components have been unloaded.
        network = std::move(m_network);
    }
    // Components go first: they may still hold services while they unload.
    m_registry.UnloadAll();
    network.Reset();
    // No lock is needed here, as QueryService is no longer reached once m_shutDown is set.
    m_configCenter.Reset();
    m_addrConfig.Reset();
    m_timerAllocator.Reset();
    m_memoryAllocator.Reset();
    m_logCenter.Reset();
    m_logAllocator.Reset();
}

}  // namespace plinthstandin
