#pragma once
// Makes the framework's reference-counted buffers.
#include "IMemoryAllocator.h"
#include "RefCounted.h"

namespace plinthstandin {

class MemoryAllocator : public RefCounted<IMemoryAllocator> {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return AnswerQuery(riid, IID_IMemoryAllocator, ppv); }
    // E_POINTER for a null out pointer; E_OUTOFMEMORY beyond the largest
    // buffer the stand-in gives (64 MiB) or when memory runs out.
    HRESULT AllocBuffer(RV_UINT32 dwCapacity, IWBuffer** ppBuffer) override;
};

}  // namespace plinthstandin
