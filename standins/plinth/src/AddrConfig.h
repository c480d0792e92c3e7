#pragma once
// The configured local address list; empty until the program sets one.
#include <mutex>
#include <string>

#include "IAddrConfig.h"
#include "RefCounted.h"

namespace plinthstandin {

class AddrConfig : public RefCounted<IAddrConfig> {
public:
    // Answers both IID_IAddrConfig and IID_IIPConfig.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT SetIPList(const char* szList) override;
    RV_UINT32 GetIPCount() override;
    HRESULT ClearIPList() override;
    HRESULT GetIPList(char* szBuffer, RV_UINT32 dwSize) override;

private:
    std::mutex m_lock;
    std::string m_list;
};

}  // namespace plinthstandin
