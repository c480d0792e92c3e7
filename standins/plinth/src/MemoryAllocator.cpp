/*
 * Allocates a byte block and gives it to a new WBuffer, refusing sizes above a fixed cap.
 */
#include "MemoryAllocator.h"

#include <new>

#include "WBuffer.h"

namespace plinthstandin {

namespace {
constexpr RV_UINT32 kMaxBuffer = 64u * 1024 * 1024;
}

HRESULT MemoryAllocator::AllocBuffer(RV_UINT32 dwCapacity, IWBuffer** ppBuffer) {
    if (ppBuffer == nullptr) return E_POINTER;
    *ppBuffer = nullptr;
    if (dwCapacity > kMaxBuffer) return E_OUTOFMEMORY;
    // A capacity of 0 still gets a one-byte block, while the buffer is told 0.
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[dwCapacity == 0 ? 1 : dwCapacity]);
    if (!data) return E_OUTOFMEMORY;
    WBuffer* buffer = new (std::nothrow) WBuffer(std::move(data), dwCapacity);
    // The constructor has not run here, so data still owns the block and frees it.
    if (buffer == nullptr) return E_OUTOFMEMORY;
    *ppBuffer = buffer;
    return S_OK;
}

}  // namespace plinthstandin
