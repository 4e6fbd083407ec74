#include "firing/firing.h"

int32_t playerModel = 1;

void RunFiringFrame() {}
