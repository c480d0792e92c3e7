/*
 * Fills a fixed block from either end; a refused call leaves contents and length unchanged.
 */
#include "WBuffer.h"

#include <cstring>

namespace plinthstandin {

HRESULT WBuffer::SetDataLen(RV_UINT32 dwLen) {
    if (dwLen > m_capacity) return E_INVALIDARG;
    m_length = dwLen;
    return S_OK;
}

HRESULT WBuffer::WriteHead(const BYTE* pData, RV_UINT32 dwLen) {
    if (dwLen == 0) return S_OK;
    if (pData == nullptr) return E_POINTER;
    // m_length never exceeds m_capacity, so the subtraction cannot wrap as a sum could: with 90 of
    // 100 bytes used, 11 are refused.
    if (dwLen > m_capacity - m_length) return E_OUTOFMEMORY;
    // Old and new positions may overlap, hence memmove.
    std::memmove(m_data.get() + dwLen, m_data.get(), m_length);
    std::memcpy(m_data.get(), pData, dwLen);
    m_length += dwLen;
    return S_OK;
}

HRESULT WBuffer::Append(const BYTE* pData, RV_UINT32 dwLen) {
    if (dwLen == 0) return S_OK;
    if (pData == nullptr) return E_POINTER;
    if (dwLen > m_capacity - m_length) return E_OUTOFMEMORY;
    std::memcpy(m_data.get() + m_length, pData, dwLen);
    m_length += dwLen;
    return S_OK;
}

}  // namespace plinthstandin
