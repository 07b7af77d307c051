#include "app/HostTypes.h"

#include "boot/BootTypes.h"

namespace Orvane::App {

void RegisterHostTypes() { RegisterBootTypes(); }

}  // namespace Orvane::App
