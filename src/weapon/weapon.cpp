/*
 * Defines the one weapon object shared through the header; ResetContent overwrites it with a
 * default one.
 */
#include "weapon/weapon.h"

Weapon playerWeapon;
