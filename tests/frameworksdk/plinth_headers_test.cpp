// The framework interface headers: identifiers equal their registry form and
// the entry tables keep the layout shared with the framework core.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ComponentDll.h"
#include "ComponentLibrary.h"
#include "IAddrConfig.h"
#include "IComponentFactory.h"
#include "IConfigCenter.h"
#include "IGetClientProperty.h"
#include "IIPConfig.h"
#include "ILogCenter.h"
#include "ILogMessage.h"
#include "ILogMgr.h"
#include "ILogWriter.h"
#include "IMemoryAllocator.h"
#include "INonDelegatingUnknown.h"
#include "ITimerAllocator.h"
#include "IWBuffer.h"
#include "IWLog.h"
#include "IWLogAllocator.h"
#include "LogLevel.h"

namespace {

// Writes the groups of 8, 4, 4, 4 and 12 hex digits; the first two bytes of Data4 form the fourth
// group. Zero padding matters: 0x086D has to print as "086D". The result has 36 characters plus
// the terminating zero, which fits the 40 bytes.
std::string RegistryForm(const _GUID& g) {
    char text[40];
    std::snprintf(text, sizeof(text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// Points at the header's constant instead of copying it, so the tests compare the very object that
// other code uses.
struct IdCase {
    const char* name;
    const _GUID* id;
    const char* text;
};

// Both identifier tests walk this table, so one new row gets an identifier checked for its text
// and for being unique.
const IdCase kIds[] = {
    {"IID_IComponentFactory", &IID_IComponentFactory, "F9C9B576-DE20-47F0-AEC1-2217F2483A25"},
    {"IID_IWLogAllocator", &IID_IWLogAllocator, "19B9932D-1068-4ADD-A642-0B95EBF338A9"},
    {"IID_ILogCenter", &IID_ILogCenter, "E67F5F27-CB02-D0B6-62E2-500AB0C5B0D6"},
    {"IID_IMemoryAllocator", &IID_IMemoryAllocator, "122CF2D6-086D-4E0A-AB0A-C5DDBADB40B9"},
    {"IID_IWBuffer", &IID_IWBuffer, "BE715D07-A80A-45AB-84E5-BEC729223813"},
    {"IID_ITimerAllocator", &IID_ITimerAllocator, "270A386D-8E0B-4815-815A-ABDFCFE7368F"},
    {"IID_IWLog", &IID_IWLog, "EC7A7194-3073-4C0B-B57E-DBB4852E2D67"},
    {"IID_IConfigCenter", &IID_IConfigCenter, "99DF8337-2157-4758-8C09-6C085FEF54EE"},
    {"IID_IAddrConfig", &IID_IAddrConfig, "09399B94-A7E9-4659-AA64-40BB81CDA637"},
    {"IID_IIPConfig", &IID_IIPConfig, "BD2ADAB4-34E7-4EBB-B4EA-5AD2CF4129AA"},
    {"CLSID_FrameWork", &CLSID_FrameWork, "AB7DA4AA-3107-4347-A257-A4DCEFB66580"},
};

TEST(FrameworkIdentifiers, EqualTheirRegistryForm) {
    for (const IdCase& c : kIds) {
        EXPECT_EQ(RegistryForm(*c.id), c.text) << c.name;
    }
}

TEST(FrameworkIdentifiers, AreAllDistinct) {
    for (const IdCase& a : kIds) {
        for (const IdCase& b : kIds) {
            // Compares row addresses, so a row is skipped only against itself; two rows with equal
            // identifiers would still be caught. The 11 rows give 110 comparisons, each pair in
            // both directions.
            if (&a != &b) {
                EXPECT_NE(*a.id, *b.id) << a.name << " " << b.name;
            }
        }
    }
}

TEST(EntryTables, CoreTableStartsWithTheComponentTable) {
    // 40 bytes hold five pointers of eight bytes and 64 hold eight, so these sizes are right for
    // 64-bit builds only.
    EXPECT_EQ(sizeof(ComponentDll), 40u);
    EXPECT_EQ(sizeof(ComponentCoreDll), 64u);
    // Equal offsets for the shared entries allow code that knows only the smaller table to read
    // them from a core table.
    EXPECT_EQ(offsetof(ComponentDll, DllGetInfo), offsetof(ComponentCoreDll, DllGetInfo));
    EXPECT_EQ(offsetof(ComponentDll, DllGetComponentObject), offsetof(ComponentCoreDll, DllGetComponentObject));
    EXPECT_EQ(offsetof(ComponentDll, DllCanUnloadNow), offsetof(ComponentCoreDll, DllCanUnloadNow));
    EXPECT_EQ(offsetof(ComponentDll, DllCreateComponent), offsetof(ComponentCoreDll, DllCreateComponent));
    // Offset 48 lies beyond the 40 bytes of the component table, so this entry belongs to the
    // core's own part.
    EXPECT_EQ(offsetof(ComponentCoreDll, DllReleaseFrameWork), 48u);
}

TEST(LogLevels, HaveTheirFixedValues) {
    // The order counts as well as the numbers: a logger at trace (2) drops info (1) and lets error
    // (4) through.
    EXPECT_EQ(VeRazizud::LOG_LEVEL_INFO, 1);
    EXPECT_EQ(VeRazizud::LOG_LEVEL_TRACE, 2);
    EXPECT_EQ(VeRazizud::LOG_LEVEL_WARNING, 3);
    EXPECT_EQ(VeRazizud::LOG_LEVEL_ERROR, 4);
    EXPECT_EQ(VeRazizud::LOG_LEVEL_FATAL, 5);
    // Combined, the three targets fill the low three bits: 1 + 2 + 4 = 7.
    EXPECT_EQ(VeRazizud::LOG_TO_FILE | VeRazizud::LOG_TO_CONSOLE | VeRazizud::LOG_TO_DEBUG, 7);
}

}  // namespace
