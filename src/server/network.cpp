/*
 * Copies the address by family, cuts the copy down to its network and prints that, leaving the
 * caller's own untouched.
 */
#include "server/network.h"

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace solvane::server {

std::string networkOf(const sockaddr* address) {
  char shown[INET6_ADDRSTRLEN] = "?";
  if (!address) return shown;
  if (address->sa_family == AF_INET) {
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, address, sizeof ipv4);
    inet_ntop(AF_INET, &ipv4.sin_addr, shown, sizeof shown);
  } else if (address->sa_family == AF_INET6) {
    sockaddr_in6 ipv6{};
    std::memcpy(&ipv6, address, sizeof ipv6);
    in6_addr& bytes = ipv6.sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&bytes)) {
      inet_ntop(AF_INET, bytes.s6_addr + 12, shown, sizeof shown);
    } else {
      std::memset(bytes.s6_addr + 8, 0, 8);
      inet_ntop(AF_INET6, &bytes, shown, sizeof shown);
    }
  }
  return shown;
}

}  // namespace solvane::server
