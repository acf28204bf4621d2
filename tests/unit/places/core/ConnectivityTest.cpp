/*
 * Checks how route flags from a probe become a reachability status and a connected verdict, and
 * how a server address is cut down to the host whose route is probed. FixedProbe returns the same
 * flags on every read and records each host it is asked about, so the tests can count fresh reads
 * and see which host was named.
 */
#include "app/web/Connectivity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terrabo {
namespace {

// One row of the flag table: a label for failure messages, the flags the probe returns (empty when
// the probe itself failed) and the status they must give.
struct FlagCase {
    const char* what;
    std::optional<RouteFlags> flags;
    RouteStatus status;
};

// Fields: reachable, cellular, connectionRequired, onTraffic, onDemand, interventionRequired.
const FlagCase kCases[] = {
    {"probe failed", std::nullopt, RouteStatus::NotReachable},
    {"nothing set", RouteFlags{}, RouteStatus::NotReachable},
    {"unreachable whatever else", RouteFlags{false, true, false, true, true, false},
     RouteStatus::NotReachable},
    {"plain local network", RouteFlags{true, false, false, false, false, false},
     RouteStatus::ReachableLocal},
    {"cellular", RouteFlags{true, true, false, false, false, false},
     RouteStatus::ReachableCellular},
    {"cellular whatever else", RouteFlags{true, true, true, false, false, true},
     RouteStatus::ReachableCellular},
    {"needs a connection, not automatic", RouteFlags{true, false, true, false, false, false},
     RouteStatus::NotReachable},
    {"connection on demand", RouteFlags{true, false, true, false, true, false},
     RouteStatus::ReachableLocal},
    {"connection on traffic", RouteFlags{true, false, true, true, false, false},
     RouteStatus::ReachableLocal},
    {"on demand but the user must act", RouteFlags{true, false, true, false, true, true},
     RouteStatus::NotReachable},
    {"on traffic but the user must act", RouteFlags{true, false, true, true, false, true},
     RouteStatus::NotReachable},
    {"no connection needed, intervention flag alone",
     RouteFlags{true, false, false, false, false, true}, RouteStatus::ReachableLocal},
};

class FixedProbe final : public ConnectivityProbe {
  public:
    explicit FixedProbe(std::optional<RouteFlags> flags) : flags_(flags) {}
    // Counts each read; routeTo also goes through here, so reads covers both kinds of question.
    std::optional<RouteFlags> defaultRoute() override {
        ++reads;
        return flags_;
    }
    std::optional<RouteFlags> routeTo(const std::string& host) override {
        hosts.push_back(host);
        return defaultRoute();
    }
    int reads = 0;
    std::vector<std::string> hosts;

  private:
    std::optional<RouteFlags> flags_;
};

TEST(Connectivity, StatusFollowsTheFlagsInOrder) {
    for (const FlagCase& c : kCases) {
        EXPECT_EQ(routeStatus(c.flags), c.status) << c.what;
        FixedProbe probe(c.flags);
        // isConnected is true for both reachable statuses, local and cellular, and false only for
        // NotReachable. A second call must read the probe again, so reads reaches 2 and no earlier
        // answer is reused.
        EXPECT_EQ(isConnected(probe), c.status != RouteStatus::NotReachable) << c.what;
        isConnected(probe);
        EXPECT_EQ(probe.reads, 2) << "a fresh look every time";
    }
}

TEST(Connectivity, AsksAboutTheHostOfTheAddressInUse) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8765", "127.0.0.1"},
        {"http://127.0.0.1:8765/apps", "127.0.0.1"},
        {"https://Maps.Example.ORG/maps?q=x", "maps.example.org"},
        {"http://user:pw@host.example:80/", "host.example"},
        {"http://[::1]:8765/apps", "[::1]"},
        {"http://localhost?q=a:b", "localhost"},
        {"http://host#frag", "host"},
        {"no scheme at all", ""},
        {"", ""},
    };
    // Each address reduces to the listed host: lower-cased, with scheme, user part, port, path,
    // query and fragment cut off, IPv6 brackets kept, and empty without a scheme. The probe is
    // asked once about exactly that host, even the empty one, and its reachable flags make the
    // verdict true.
    for (const auto& [address, host] : cases) {
        EXPECT_EQ(hostOfAddress(address), host) << address;
        FixedProbe probe(RouteFlags{true, false, false, false, false, false});
        EXPECT_TRUE(isConnected(probe, address));
        EXPECT_EQ(probe.hosts, std::vector<std::string>{host}) << address;
    }
}

} // namespace
} // namespace terrabo
