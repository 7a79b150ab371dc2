#include "tests/support/ProxyProcess.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace test {

ProxyProcess::ProxyProcess(uint16_t connectPort)
{
    if (folder_.Native().empty())
        return;
    // The proxy drops to an unprivileged user, which must still write its log here.
    std::filesystem::permissions(folder_.Native(), std::filesystem::perms::all);
    const std::string config = folder_.Native() + "/tinyproxy.conf";
    {
        std::ofstream out(config);
        out << "Port " << Port() << "\nListen 127.0.0.1\nTimeout 10\nMaxClients 8\n"
            << "Allow 127.0.0.1\nConnectPort " << connectPort << "\nLogLevel Critical\n"
            << "LogFile \"" << folder_.Native() << "/tinyproxy.log\"\n";
        if (geteuid() == 0)
            out << "User nobody\nGroup nogroup\n";
    }
    Start({"/usr/bin/tinyproxy", "-d", "-c", config});
}

} // namespace test
