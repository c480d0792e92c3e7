#pragma once
// The address configuration, asked for by IID_IAddrConfig; it is the IP
// configuration under its own identifier.
#include "IIPConfig.h"

// {09399B94-A7E9-4659-AA64-40BB81CDA637}
constexpr _GUID IID_IAddrConfig = {0x09399B94, 0xA7E9, 0x4659, {0xAA, 0x64, 0x40, 0xBB, 0x81, 0xCD, 0xA6, 0x37}};

struct IAddrConfig : public IIPConfig {
protected:
    ~IAddrConfig() = default;
};
