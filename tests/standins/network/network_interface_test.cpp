// The network layer's interface keeps the slot numbers and record layout that
// its callers are built against.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "IWNetwork.h"

namespace {

// Itanium C++ ABI: a pointer to a virtual member holds 1 + the byte offset of
// its slot in the vtable.
template <typename M>
size_t SlotOf(M member) {
    // The two words are the function part and the adjustment of this. An ABI with another size
    // stops at compile time instead of giving wrong numbers.
    static_assert(sizeof(M) == 2 * sizeof(void*), "Itanium member pointer");
    ptrdiff_t raw[2];
    std::memcpy(raw, &member, sizeof(raw));
    // With 8-byte pointers, slot 5 is stored as 41, and (41 - 1) / 8 gives 5. The second word is
    // not needed.
    return static_cast<size_t>(raw[0] - 1) / sizeof(void*);
}

// The numbers are written out because callers compiled earlier jump by slot: a virtual method
// inserted, removed or moved shifts those after it, and such callers would reach the wrong
// function without any link error.
TEST(NetworkInterface, SlotsKeepTheirNumbers) {
    EXPECT_EQ(0u, SlotOf(&IWNetwork::QueryInterface));
    EXPECT_EQ(1u, SlotOf(&IWNetwork::AddRef));
    EXPECT_EQ(2u, SlotOf(&IWNetwork::Release));
    // Slots 3 and 4 are not checked by name, but losing one would make this 4 and fail here.
    EXPECT_EQ(5u, SlotOf(&IWNetwork::TcpListen));
    EXPECT_EQ(6u, SlotOf(&IWNetwork::TcpCloseListen));
    EXPECT_EQ(7u, SlotOf(&IWNetwork::TcpConnect));
    EXPECT_EQ(8u, SlotOf(&IWNetwork::TcpSetNotify));
    EXPECT_EQ(9u, SlotOf(&IWNetwork::PauseRead));
    EXPECT_EQ(10u, SlotOf(&IWNetwork::TcpSetUserData));
    EXPECT_EQ(11u, SlotOf(&IWNetwork::TcpSend));
    EXPECT_EQ(12u, SlotOf(&IWNetwork::TcpGetEvent));
    EXPECT_EQ(13u, SlotOf(&IWNetwork::TcpFreeEvent));
    EXPECT_EQ(14u, SlotOf(&IWNetwork::TcpSetOption));
    EXPECT_EQ(15u, SlotOf(&IWNetwork::TcpGetOption));
    EXPECT_EQ(16u, SlotOf(&IWNetwork::TcpClose));
    EXPECT_EQ(17u, SlotOf(&IWNetwork::UdpOpen));
    EXPECT_EQ(18u, SlotOf(&IWNetwork::UdpSetNotify));
    // The next number is 22, so three slots have to stay between this method and UdpSend.
    EXPECT_EQ(22u, SlotOf(&IWNetwork::UdpSend));
    EXPECT_EQ(23u, SlotOf(&IWNetwork::UdpGetEvent));
    EXPECT_EQ(24u, SlotOf(&IWNetwork::UdpFreeEvent));
    EXPECT_EQ(25u, SlotOf(&IWNetwork::UdpSetOption));
    EXPECT_EQ(26u, SlotOf(&IWNetwork::UdpGetOption));
    EXPECT_EQ(27u, SlotOf(&IWNetwork::UdpClose));
    EXPECT_EQ(28u, SlotOf(&IWNetwork::InitPacedCtr));
    EXPECT_EQ(29u, SlotOf(&IWNetwork::StartPing));
    EXPECT_EQ(30u, SlotOf(&IWNetwork::GetPingResult));
    EXPECT_EQ(34u, SlotOf(&IWNetwork::GetProxySettings));
}

// Each field is compared with the next, which fixes the whole order. Exact offsets are not
// checked, so padding may differ between platforms, and a new field in between would go unnoticed.
TEST(NetworkInterface, EventRecordHasItsFieldsInOrder) {
    EXPECT_LT(offsetof(WNET_EVENT, nEventType), offsetof(WNET_EVENT, sock));
    EXPECT_LT(offsetof(WNET_EVENT, sock), offsetof(WNET_EVENT, pData));
    EXPECT_LT(offsetof(WNET_EVENT, pData), offsetof(WNET_EVENT, nDataLen));
    EXPECT_LT(offsetof(WNET_EVENT, nDataLen), offsetof(WNET_EVENT, dwDestIP));
    EXPECT_LT(offsetof(WNET_EVENT, dwDestIP), offsetof(WNET_EVENT, dwLocalIP));
    EXPECT_LT(offsetof(WNET_EVENT, dwLocalIP), offsetof(WNET_EVENT, wDestPort));
    EXPECT_LT(offsetof(WNET_EVENT, wDestPort), offsetof(WNET_EVENT, wLocalPort));
    EXPECT_LT(offsetof(WNET_EVENT, wLocalPort), offsetof(WNET_EVENT, dwUserData));
    EXPECT_LT(offsetof(WNET_EVENT, dwUserData), offsetof(WNET_EVENT, dwReserved1));
    EXPECT_LT(offsetof(WNET_EVENT, dwReserved1), offsetof(WNET_EVENT, dwReserved2));
    // The user data has to be wide enough to carry a pointer, 8 bytes on a 64-bit platform.
    EXPECT_EQ(sizeof(void*), sizeof(WNET_EVENT::dwUserData));
}

// The identifier is spelled out in full so that an edit to the constant shows up. The second check
// makes sure that the comparison can also say no.
TEST(NetworkInterface, IdentifierIsTheFrameworkOne) {
    const _GUID expected = {0xECAE2E31, 0x47F3, 0x4365, {0x95, 0x52, 0x15, 0x8C, 0x0C, 0x72, 0x7C, 0xFB}};
    EXPECT_TRUE(IID_IWNetwork == expected);
    EXPECT_FALSE(IID_IWNetwork == IID_IUnknown);
}

}  // namespace
