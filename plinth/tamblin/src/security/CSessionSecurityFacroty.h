#pragma once
// Hands out the three process-wide security objects by type.
#include "security/CSessionSecurityAesEcb.h"
#include "security/CSessionSecurityNone.h"
#include "security/CSessionSecurityXor.h"

// Shared by every session of every thread; constructed when the library
// loads, destroyed when it unloads. Exported by these names.
extern "C" {
extern CSessionSecurityNone SecurityNone;
extern CSessionSecurityXor SecurityXor;
extern CSessionSecurityAesEcb SecurityAesEcb;
}

class CSessionSecurityFacroty {
public:
    // The shared object of the type; null for a type that is not supported.
    static ISessionSecurity* CreateSecurity(RV_UINT8 type);
    // The shared objects are never deleted; nothing else is ever handed out.
    static void FreeSecurity(ISessionSecurity* pSecurity);
    static BOOL IsSupported(RV_UINT8 type) { return type < 3 ? TRUE : FALSE; }
    static RV_UINT32 GetSupportCount() { return 3; }
    // Writes the supported types 0, 1, 2 (at most dwSize of them) and
    // returns how many; 0 for a null pointer or a size of 0.
    static RV_UINT32 GetSecuritys(RV_UINT8* pbSecurify, RV_UINT32 dwSize);
};
