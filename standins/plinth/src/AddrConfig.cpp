/*
 * Keeps a semicolon-separated address list as one string under m_lock and serves it through two
 * interfaces of the same object.
 */
#include "AddrConfig.h"

#include <cstring>

namespace plinthstandin {

HRESULT AddrConfig::QueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IIPConfig) {
        if (ppv == nullptr) return E_POINTER;
        AddRef();
        *ppv = static_cast<IIPConfig*>(this);
        return S_OK;
    }
    return AnswerQuery(riid, IID_IAddrConfig, ppv);
}

HRESULT AddrConfig::SetIPList(const char* szList) {
    if (szList == nullptr) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    m_list = szList;
    return S_OK;
}

RV_UINT32 AddrConfig::GetIPCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    RV_UINT32 count = 0;
    size_t start = 0;
    while (start <= m_list.size()) {
        size_t semi = m_list.find(';', start);
        if (semi == std::string::npos) semi = m_list.size();
        // Empty entries are not counted. In "a;;b", start goes 0, 2, 3 and then 5, past the size
        // of 4, and the count is 2.
        if (semi > start) ++count;
        start = semi + 1;
    }
    return count;
}

HRESULT AddrConfig::ClearIPList() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_list.clear();
    return S_OK;
}

HRESULT AddrConfig::GetIPList(char* szBuffer, RV_UINT32 dwSize) {
    if (szBuffer == nullptr || dwSize == 0) return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    // Equality is refused too, since the terminating zero needs a byte: a list of four characters
    // needs dwSize 5 or more.
    if (m_list.size() >= dwSize) return E_OUTOFMEMORY;
    std::memcpy(szBuffer, m_list.c_str(), m_list.size() + 1);
    return S_OK;
}

}  // namespace plinthstandin
