/*
 * Holds the test chest, which starts with no slots.
 */
#include "model/chest.h"

Chest testChest;
