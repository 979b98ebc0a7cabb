// The network that an address belongs to, as the server counts its clients: an IPv4 address stands alone, while an
// IPv6 one counts by its /64, as a site is given a whole /64 of them to pick from.
#pragma once

#include <string>

#include <sys/socket.h>

namespace solvane::server {

// The network in numeric form ("192.0.2.7", "2001:db8:1:2::"), an IPv4 address that is mapped into IPv6 as itself,
// and "?" for what is neither.
std::string networkOf(const sockaddr* address);

}  // namespace solvane::server
