#pragma once
// The device when the game runs on a desktop (Linux): memory from the system,
// reachability from the network interfaces, the screen size from the front end,
// store links opened in the user's browser through "xdg-open".

#include <string>
#include <vector>

#include "engine/services/Device.h"

namespace ih {

class DesktopDevice : public Device {
public:
    int memoryMB() const override;
    /// True when some interface other than loopback is up and has an address.
    bool networkReachable() const override;
    Platform platform() const override { return Platform::Desktop; }

    /// The URL opener's argument list: the program, then the address as one
    /// element. It is run with execvp, never through a shell, so nothing in
    /// the address is interpreted.
    static std::vector<std::string> urlOpenerArgs(const std::string& url);

protected:
    /// Starts the opener detached (it may run as long as the browser does) and
    /// logs an error when it cannot be started.
    void launchUrl(const std::string& url) override;
};

}  // namespace ih
