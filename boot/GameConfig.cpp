#include "boot/GameConfig.h"
