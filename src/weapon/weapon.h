// The weapon: a tree of parts with attachment slots and three firing channels.
#pragma once

struct Weapon {};

// The player's one weapon.
extern Weapon playerWeapon;
