#pragma once
// A tiny component that the stand-in core's factory creates in tests.
#include "IComponentFactory.h"
#include "IWBuffer.h"

// {6B0E2C59-3D7A-4F1E-9C55-1A2B3C4D5E01}
constexpr _GUID CLSID_PlinthTestComponent = {
    0x6B0E2C59, 0x3D7A, 0x4F1E, {0x9C, 0x55, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x01}};
// {6B0E2C59-3D7A-4F1E-9C55-1A2B3C4D5E02}
constexpr _GUID IID_ITestAdder = {0x6B0E2C59, 0x3D7A, 0x4F1E, {0x9C, 0x55, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x02}};

constexpr const char TEST_COMPONENT_FILE_NAME[] = "libPlinthTestComponent.so";

struct ITestAdder : public IUnknown {
    virtual int Add(int a, int b) = 0;
    // The factory the component was made with.
    virtual IComponentFactory* Factory() = 0;
    // A buffer from the framework's allocator, reached through that factory.
    virtual HRESULT AllocFromFramework(RV_UINT32 capacity, IWBuffer** ppBuffer) = 0;

protected:
    ~ITestAdder() = default;
};
