#pragma once
#include "base/xReflection.h"
#include "base/xSmartPtr.h"
#include "engine/net/zoNetClient.h"

#include <string>
#include <vector>

namespace zo::NetMsg {
class Message;
}

namespace g {

class Game;

// The network settings, read from "params.xml" at every connection start.
class NetParams : public x::ImplementType<NetParams> {
public:
    static constexpr char16_t kFileName[] = u"params.xml";

    static void DescribeClass(x::StdClass& cls);

    bool netEnabled = true;   // false: never connect, the lobby is offline
    std::u16string IP = u"127.0.0.1";
    float connectTimeout = 5.0f;   // seconds the search for the server may take
};

// The object of the file when it is a NetParams; null when it holds another class.
// Load errors are thrown.
x::H<NetParams> LoadNetParams(const std::u16string& fileName);

// The client's receive callback: every received message, routed into the protocol graph;
// the connection events go on to the controller.
int32_t OnNetMessage(zo::NetMsg::Message* message);

// The code the run ends with when a connection event found no controller (1), else 0;
// the program's run returns it.
int32_t& NetExitCode();

// The one controller while it lives; null before and after.
Game* GetGame();

// The servers the client found so far; emptied with the client.
std::vector<x::H<ne::ServerInfo>>& ServerList();

} // namespace g
