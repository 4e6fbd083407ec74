// The inventory menu: held-item carousel, player inventory list, chest view, menu bar, money.
#pragma once
#include <cstdint>
#include <span>

#include "platform/maths.h"

struct Chest;
struct Inventory;
struct ScreenButton;

// The carousel's turning: rotation eases towards target by whole positions (the mouse wheel on
// the held-item page moves target by one per notch). carouselTurn is the number of entries the
// carousel has been turned by; 0 shows the entries in their own order.
struct CarouselState {
  float rotation = 0;
  int32_t target = 0;
  int32_t wheel = 0;  // wheel units not yet worth a whole notch
};

// The screen's state, with its values at start.
struct InventoryScreenData {
  // The chest whose contents the chest page shows; null while no chest is open. Leaving the
  // chest page in any way closes it (with the closing sound).
  Chest* openChest = nullptr;
  CarouselState carousel;
  int32_t carouselTurn = 0;
};

extern InventoryScreenData InventoryScreenState;

// The lists' buttons' table: both lists' arrows ("playerUpArrow", "chestDownArrow" ...) and
// sliders, the row buttons ("abandonButton", "storeButton", "lootButton") and the chest footer's
// "storeAllButton" and "lootAllButton". The menu bar's tabs are the menu bar's.
std::span<ScreenButton> InventoryScreenButtons();
// Makes them over the content's textures at the current screen size.
void InitInventoryScreenButtons();

// Which list's arrows and slider a list is drawn with.
enum class ListSide { Player, Chest };

// The overlay's frame, called by the frame driver while the menu is open.
void DrawInventoryOverlay();

// Draws and handles one item list: its left x, bottom y, width, height and row height, the side
// whose arrows and slider it has, and the other inventory of the screen or none. The player list
// with a chest as the other inventory also draws the chest list beside it.
void DrawItemList(Inventory& list, float x, float bottom, float width, float h, float rowH,
                  ListSide side, Inventory* other);

// The held items as small 3D models at the left edge, turned by spin (0 at rest).
void DrawHeldItemCarousel(float spin);
// The carousel as a whole, placed and scaled for the screen's shape: the front slot shows
// kCarouselFrontX pixels right of the left edge (kCarouselFrontXPerAspect more per unit of
// aspect beyond 4:3), in the half circle, on every screen, and on a
// back buffer taller than kCarouselLayoutHeight, where the half circle keeps its 280 pixels but a
// model would grow with the height, the wheel and its models are scaled down about the front
// slot by that height over the back buffer's, and beyond 16:9, where the perspective stretches
// what stands at the left edge, by the square root of 16:9 over the shape. (At the slots' own
// places the front item stood off the left edge at 4:3 and beside the half circle at 16:9.) The
// slots keep their places relative to one another.
constexpr float kCarouselFrontX = 70.0f;
constexpr float kCarouselFrontXPerAspect = 14.0f;
constexpr float kCarouselLayoutHeight = 768.0f;
float CarouselScale();
// A slot's point in the camera's frame, as the carousel's placement puts it.
Vec3 PlaceCarouselPoint(const Vec3& slot);
// One heldItems entry at a wheel position (0 to 3, or 255 for the one before 0).
void DrawHeldItem(int32_t entry, uint8_t position, float spin);

// Opens a chest: the menu on the chest page, the cursor free, the opening sound from its start.
void OpenChest(Chest& chest);

// Puts the screen's own state back to its start: no chest open, the carousel at rest.
void ResetInventoryScreen();
