#include "boot/URLConfig.h"
