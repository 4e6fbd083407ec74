// The workshop phase: the player selects parts of the weapon by clicking them, browses the
// weapon-part items of the inventory as candidates, picks one of the selected part's free slots,
// turns the candidate in steps of pi/16, attaches it or removes the selected part with
// everything below it, and switches emitters on and off.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/gfx.h"
#include "platform/maths.h"

struct ScreenButton;
struct Weapon;

// What the workshop keeps between frames, with its values at start.
struct WorkshopData {
  // Index of the part the workshop wants selected; applied to the weapon at the start of a frame.
  int32_t workshopSelection = 0;
  // Turns of pi/16 that the next attached part gets (the preview shows them); never wrapped.
  float previewRotation = 0;
  // Position in partSlotIndices of the candidate part.
  int8_t candidateCursor = 0;
  // All four arrow keys were up since the last arrow-key action.
  bool arrowKeyLatch = true;
  // Both Ctrl keys were up since the last Ctrl-key action.
  bool ctrlKeyLatch = true;
  // The key help line above the workshop's status line is shown; F1 hides and shows it.
  bool workshopHelpShown = true;
  // F1 was up since it last switched the key help.
  bool helpKeyLatch = true;
  // With build_figures: the figures panel is shown (Tab and its button switch it), Tab was up
  // since it last did, and the panel stands at the right edge (something it keeps clear of is
  // at the left).
  bool figuresShown = true;
  bool figuresKeyLatch = true;
  bool figuresOnRight = false;
  // With frame_weapon: F was up since it last framed the weapon.
  bool frameKeyLatch = true;
};

extern WorkshopData Workshop;

// The save's field list (state/fields.h): the selection, the rotation and the candidate; the
// keys' latches and the help line start afresh.
template <class Visitor>
void VisitFields(WorkshopData& r, Visitor&& v) {
  auto& [workshopSelection, previewRotation, candidateCursor, arrowKeyLatch, ctrlKeyLatch,
         workshopHelpShown, helpKeyLatch, figuresShown, figuresKeyLatch, figuresOnRight,
         frameKeyLatch] = r;
  {
    auto workshop = v.Nest("workshop");
    v("selection", workshopSelection);
    v("previewRotation", previewRotation);
    v("candidateCursor", candidateCursor);
  }
  v.NotSaved(arrowKeyLatch, ctrlKeyLatch, workshopHelpShown, helpKeyLatch, figuresShown,
             figuresKeyLatch, figuresOnRight, frameKeyLatch);
}

// The workshop's own texts: the status line (the selected part, the candidate and the free slot
// the preview stands at) and the key help above it.
constexpr const char* kWorkshopKeyHelp =
    "click: select \xB7 right drag: turn \xB7 wheel: zoom \xB7 Up/Down: part \xB7 Ctrl: slot \xB7 "
    "Left/Right: rotate";
// "Weapon body 01 — candidate: LASER barrel, slot 2 of 5" (Windows-1252 text).
std::string WorkshopStatusLine();

// The build's figures for one mouse button (firing channel), as the firing would fire it at a
// steady frame of frameMs milliseconds: its barrels, the shots a held button makes a second (every
// enabled barrel's, 0 when it cannot fire), the shot types, the ammunition and the source it comes
// from.
struct ButtonFigures {
  std::string barrels;
  float shotsPerSecond = 0;
  std::string shotTypes;
  std::string ammo;
  std::string source;
};
ButtonFigures FiguresOf(int channel, float frameMs);
// The frame duration the panel gives its figures at: the one the firing's cooldown takes, the
// mean of the last frames.
float FiguresFrameMs();
// The panel's rectangle this frame (left, top, right, bottom); empty when it is not shown.
Rect WorkshopFiguresRect();
// The part of the screen the framed weapon is kept in: below the tab bar, above the bottom
// lines, beside the figures panel when it is shown.
Rect WorkshopFreeArea();
// Frames the whole weapon in the free area: the camera's target and zoom (within its limits) set
// so that every part's mesh projects inside it once the focus rests on the selected part; the
// view's angles stay.
void FrameWholeWeapon();

// One workshop frame, between the scene's begin and end.
void RunWorkshopFrame();

// The seven buttons' table: the workshop places them by the selected part, the preview and the
// emitter's label and acts on them ("removePartButton", "addPartButton", "rotateLeftButton",
// "rotateRightButton", "nextPartButton", "previousPartButton", "enableButton").
std::span<ScreenButton> WorkshopButtons();
// Makes the seven buttons, hidden until the workshop places them.
void InitWorkshopButtons();
// The weapon with its pick and overlays from eye (the workshop's rotation and candidate given
// to the preview), then the workshop's buttons placed by what the overlays found and drawn with
// their tooltips.
void DrawWorkshopWeapon(Weapon& weapon, const Vec3& eye);

// The candidate's slot in the player inventory: the entry of partSlotIndices at candidateCursor,
// the cursor wrapped into the list; -1 when the list is empty.
int32_t CandidateInventorySlot();

// Puts the workshop state back to its values at start (tests and replays): Workshop = {} and
// the camera's workshop focus.
void ResetWorkshop();
