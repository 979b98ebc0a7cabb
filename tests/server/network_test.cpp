/*
 * Socket addresses built from text go through networkOf, and the string it returns is compared
 * with the expected network, with "?" for a local socket or no address.
 */
#include "server/network.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/un.h>

namespace solvane::server {
namespace {

template <typename Address>
std::string networkOfAddress(const Address& address) {
  return networkOf(static_cast<const sockaddr*>(static_cast<const void*>(&address)));
}

std::string networkOfText(const char* address) {
  sockaddr_in ipv4{.sin_family = AF_INET};
  if (inet_pton(AF_INET, address, &ipv4.sin_addr) == 1) return networkOfAddress(ipv4);
  // The scope id is set on each IPv6 address, so the expected "fe80::" also shows that no scope
  // gets into the result.
  sockaddr_in6 ipv6{.sin6_family = AF_INET6, .sin6_scope_id = 3};
  EXPECT_EQ(inet_pton(AF_INET6, address, &ipv6.sin6_addr), 1) << address;
  return networkOfAddress(ipv6);
}

TEST(Network, AnIpv4AddressStandsAloneAndAnIpv6OneCountsByItsSlash64) {
  const std::pair<const char*, const char*> cases[] = {
      {"203.0.113.7", "203.0.113.7"},
      {"203.0.113.8", "203.0.113.8"},
      {"2001:db8:1:2::1", "2001:db8:1:2::"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::"},
      {"2001:db8:1:3::1", "2001:db8:1:3::"},
      {"fe80::1234", "fe80::"},
      {"::1", "::"},
      {"::ffff:203.0.113.7", "203.0.113.7"},  // an IPv4 client of a listener on both
  };
  for (const auto& [address, network] : cases) EXPECT_EQ(networkOfText(address), network) << address;

  sockaddr_un local{.sun_family = AF_UNIX, .sun_path = "x"};
  EXPECT_EQ(networkOfAddress(local), "?");
  EXPECT_EQ(networkOf(nullptr), "?");
}

}  // namespace
}  // namespace solvane::server
