/*
 * Defines the workshop frame as an empty function, so calling it changes nothing.
 */
#include "weapon/workshop.h"

void RunWorkshopFrame() {}
