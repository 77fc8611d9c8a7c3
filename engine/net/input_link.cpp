// The input step's link to the peer-to-peer manager. Until the peer link is
// built, the input step reads local input only.
#include "engine/input/network_link.h"

namespace pitvane::engine {

// One link for the whole run, like the managers it stands for.
NetworkInputLink& networkInputLink() {
  static NoNetworkInputLink link;
  return link;
}

}  // namespace pitvane::engine
