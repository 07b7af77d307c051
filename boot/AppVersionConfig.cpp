#include "boot/AppVersionConfig.h"
