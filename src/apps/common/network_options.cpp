/*
 * Turns the parsed network options into a NetworkChoice and stops at the first problem with a
 * message. The role is set before the values are checked, so after an error `choice` may be half
 * filled and should not be used.
 */
#include "apps/common/network_options.h"

#include "net/join_code.h"

namespace apps {

std::optional<std::string> readNetworkChoice(const GivenOptions& given, NetworkChoice& choice) {
    if (const std::optional<OptionError> both = refuseTogether(given, "--host", "--join")) {
        return both->message;
    }
    if (const GivenOption* host = given.find("--host")) {
        choice.role = NetworkChoice::Role::host;
        choice.port = net::defaultPort;
        if (!host->values.empty()) {
            const std::optional<uint16_t> port = net::parsePort(host->values[0]);
            if (!port) {
                return "--host \"" + host->values[0] + "\": not a port from 1 to 65535";
            }
            choice.port = *port;
        }
    }
    if (const GivenOption* join = given.find("--join")) {
        choice.role = NetworkChoice::Role::join;
        // Indexing both values needs a rule that names two for --join; readOptions then refuses a
        // line with fewer.
        choice.address = join->values[0];
        choice.code = join->values[1];
        if (!net::parseHostAndPort(choice.address)) {
            return "--join \"" + choice.address + "\": not HOST or HOST:PORT";
        }
        if (!net::parseJoinCode(choice.code)) {
            return "--join: \"" + choice.code + "\" is not a join code (8 letters and digits)";
        }
    }
    if (given.has("--no-port-mapping")) {
        // The role is settled by now, so the order of the options on the command line does not
        // matter.
        if (choice.role != NetworkChoice::Role::host) {
            return choice.role == NetworkChoice::Role::join
                       ? "--no-port-mapping is for the host: --join asks no router"
                       : "--no-port-mapping needs --host";
        }
        choice.portMapping = false;
    }
    return std::nullopt;
}

}  // namespace apps
