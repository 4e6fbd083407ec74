#include "firing/firing.h"

void RunFiringFrame() {}
