#include "boot/UpdateManager.h"
