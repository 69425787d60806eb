#include "desktop/gnss/local_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel::desktop {

std::string FreeLocalPort() {
  // The system picks a free port for a socket bound to port 0; it stays free
  // for a while after the socket closes.
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  std::string port;
  if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = std::to_string(ntohs(address.sin_port));
  if (s >= 0) close(s);
  return port;
}

}  // namespace ostrel::desktop
