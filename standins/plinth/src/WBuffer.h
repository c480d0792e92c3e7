#pragma once
// A reference-counted buffer of fixed capacity. One holder writes it at a
// time; the count itself is safe on any thread.
#include <memory>

#include "IWBuffer.h"
#include "RefCounted.h"

namespace plinthstandin {

class WBuffer : public RefCounted<IWBuffer> {
public:
    // `data` holds `capacity` bytes.
    WBuffer(std::unique_ptr<BYTE[]> data, RV_UINT32 capacity) : m_data(std::move(data)), m_capacity(capacity) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return AnswerQuery(riid, IID_IWBuffer, ppv); }
    RV_UINT GetUserData() override { return m_userData; }
    void SetUserData(RV_UINT uData) override { m_userData = uData; }
    RV_UINT32 GetDataLen() override { return m_length; }
    HRESULT SetDataLen(RV_UINT32 dwLen) override;
    RV_UINT32 GetCapacity() override { return m_capacity; }
    BYTE* GetBuffer() override { return m_data.get(); }
    HRESULT WriteHead(const BYTE* pData, RV_UINT32 dwLen) override;
    HRESULT Append(const BYTE* pData, RV_UINT32 dwLen) override;

private:
    std::unique_ptr<BYTE[]> m_data;
    RV_UINT32 m_capacity;
    RV_UINT32 m_length = 0;
    RV_UINT m_userData = 0;
};

}  // namespace plinthstandin
