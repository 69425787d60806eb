// The composition root, which may build on everything below it.
#include "app/app_api.h"
#include "session/session_api.h"

namespace probe {

int AppValue() { return SessionValue() + kAppValue; }

}  // namespace probe
