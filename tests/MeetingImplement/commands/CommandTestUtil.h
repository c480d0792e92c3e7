#pragma once
// Helpers of the command tests: the compact text of a built command, a
// command element parsed from text, and a client configuration installed for
// the writers that describe this client.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <memory>
#include <string>

#include "protocol/commands/ProtocolEnvironment.h"
#include "runtime/AppConfig.h"
#include "xmlprotocolparser/WXmlParser.h"

namespace cmdtest {

// The element in TinyXML's compact stream form, as the framing sends it.
inline std::string Xml(const TiXmlElement& e) {
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.Str();
}

// A received command; null when the text is not a "cmd" element.
inline std::unique_ptr<TiXmlElement> Parse(const std::string& text) {
    auto cmd = std::make_unique<TiXmlElement>("cmd");
    if (!WXmlParser_LoadCommand(*cmd, text.c_str(), static_cast<RV_INT32>(text.size()))) return nullptr;
    return cmd;
}

// Runs a writer on a fresh "cmd": its text, or "<refused>" when it returned false.
template <class Writer, class... Args>
std::string Write(Writer writer, Args&&... args) {
    TiXmlElement cmd("cmd");
    if (!writer(&cmd, std::forward<Args>(args)...)) return "<refused>";
    return Xml(cmd);
}

// A client configuration in a real AppConfig, installed for the writers; no transport.
class ClientEnvironment {
public:
    ClientEnvironment() {
        meetingcore::ClientConfig config;
        config.client_type = meetingcore::VIDEOCONF_CLIENT;
        config.terminal = meetingcore::DESKTOP_CLIENT;
        config.room_app_id = 11;
        config.product_id = "lumeo-desktop";
        config.client_version = "2.3.1";
        config.device_identification = "dev-42";
        config.capability.client_mode = meetingcore::CLIENTMODE_FULL;
        config.capability.download_bitrate = 2048;
        config.entrance_srv_app_id = 30;
        config.default_server_list = {"a.example", "b.example"};
        m_config.WriteClientConfig(config);
        meetingcore::ProtocolEnvironment::Install(&m_config, nullptr);
    }
    ~ClientEnvironment() { meetingcore::ProtocolEnvironment::UseApplication(); }
    ClientEnvironment(const ClientEnvironment&) = delete;
    ClientEnvironment& operator=(const ClientEnvironment&) = delete;

    meetingcore::AppConfig* Config() { return &m_config; }

private:
    meetingcore::AppConfig m_config;
};

}  // namespace cmdtest
