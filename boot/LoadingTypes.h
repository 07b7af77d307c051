#pragma once
// Reflection registration of the loading screen and the start-up holders, so that
// templates can hold them and scripts can reach them. Idempotent.

void RegisterLoadingTypes();
