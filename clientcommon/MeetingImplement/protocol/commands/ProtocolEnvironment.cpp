/*
 * Supplies protocol writers with a configuration and a transport, either from the running
 * application or from a pair installed by hand. One atomic flag picks the source on each call, and
 * the other helpers go through Config and Tamblin, so they follow the switch at once.
 */
#include "protocol/commands/ProtocolEnvironment.h"

#include <atomic>
#include <cstdio>

#include "MeetingCore/IAppConfig.h"
#include "runtime/CVApplication.h"
#include "tamblin/ITamblin2.h"
#include "wbaselib/WNetUtil.h"

namespace meetingcore {

namespace {
std::atomic<IAppConfig*> g_config{nullptr};
std::atomic<ITamblin2*> g_tamblin{nullptr};
std::atomic<bool> g_use_application{true};
}  // namespace

void ProtocolEnvironment::Install(IAppConfig* config, ITamblin2* tamblin) {
    g_config.store(config);
    g_tamblin.store(tamblin);
    // Stored last, so a thread that sees the flag off also finds the new pointers.
    g_use_application.store(false);
}

void ProtocolEnvironment::UseApplication() {
    g_config.store(nullptr);
    g_tamblin.store(nullptr);
    g_use_application.store(true);
}

IAppConfig* ProtocolEnvironment::Config() {
    // An installed null is returned as it is, with no fallback to the application.
    if (!g_use_application.load()) return g_config.load();
    return CVApplication::GetInstance()->GetConfig();
}

ITamblin2* ProtocolEnvironment::Tamblin() {
    if (!g_use_application.load()) return g_tamblin.load();
    return CVApplication::GetInstance()->GetAppComponent()->GetTamblin();
}

const ClientConfig* ProtocolEnvironment::ReadClientConfig() {
    IAppConfig* config = Config();
    return config ? config->ReadClientConfig() : nullptr;
}

bool ProtocolEnvironment::RemoteAddress(RV_UINT32 session, std::string* out) {
    // Cleared first, so a false result never leaves an old address behind.
    out->clear();
    ITamblin2* tamblin = Tamblin();
    if (!tamblin) return false;
    SESSIONINFO info{};
    if (tamblin->GetSessionInfo(static_cast<RV_UINT16>(session), &info) != S_OK) return false;
    char ip[32] = {0};
    WBASELIB::IPToString(info.dwRemoteIP, ip);
    if (ip[0] == '\0') return true;
    // Large enough: at most 31 address characters, a colon, five port digits and the terminator
    // make 38.
    char text[64];
    std::snprintf(text, sizeof(text), "%s:%d", ip, static_cast<int>(info.wRemotePort));
    out->assign(text);
    return true;
}

}  // namespace meetingcore
