/*
 * Turns table rows into working buttons and runs them each frame. MakeButton fixes position and
 * textures from the row, so it comes first and again after a change of screen size.
 * ClickScreenButton then refreshes the hover state that the drawing and AnyButtonHovered read.
 */
#include "ui/button.h"

#include "platform/input.h"
#include "state/content.h"
#include "state/settings.h"
#include "ui/pad_focus.h"
#include "ui/widgets.h"

void MakeButton(ScreenButton& row) {
  float x = row.rect.dx, y = row.rect.dy;
  // On a 1024 x 768 screen, an offset of (-110, 120) gives (402, 120) from TopCentre and (402,
  // 504) from Centre.
  if (row.rect.from != ScreenPoint::TopLeft) x += static_cast<float>(screenWidth / 2);
  if (row.rect.from == ScreenPoint::Centre) y += static_cast<float>(screenHeight / 2);
  std::array<Texture*, 4> textures = {};
  for (size_t i = 0; i < textures.size(); ++i) textures[i] = ContentTexture(row.textures[i]);
  InitButton(row.button, {.x = x,
                          .y = y,
                          .width = row.rect.width,
                          .height = row.rect.height,
                          .enabled = row.enabled,
                          .label = row.label,
                          .outlineWidth = row.outlineWidth,
                          .fillColour = row.fillColour,
                          .outlineColour = row.outlineColour,
                          .textColour = row.textColour,
                          .textures = textures});
}

void DrawScreenButton(ScreenButton& row) {
  Button& b = row.button;
  switch (row.look) {
    case ButtonLook::Flat:
      DrawFlatButton(b);
      break;
    case ButtonLook::Pulse:
      DrawTexturedButton(b, row.lookBase);
      break;
    case ButtonLook::Hover:
      DrawTexturedQuad(b.x, b.y, b.width, b.height, b.textures[b.hovered ? 1 : 0]);
      break;
    case ButtonLook::Arrow: {
      // Disabled wins over hovering, and the held look needs both the cursor on the arrow and the
      // left button not up.
      int look = 0;
      if (!b.enabled)
        look = 1;
      else if (b.hovered && FrameInput.leftButton != ButtonUp)
        look = 3;
      else if (b.hovered)
        look = 2;
      DrawTexturedQuad(b.x, b.y, b.width, b.height, b.textures[look]);
      break;
    }
  }
}

void DrawScreenTooltip(const ScreenButton& row, bool alt) {
  const char* text = alt && row.altTooltip ? row.altTooltip : row.tooltip;
  if (text) DrawTooltip(row.button, text);
}

bool ClickScreenButton(ScreenButton& row) {
  // The controller's A on the focused button is its click.
  const bool padPress = PadPressesButton(row);
  if (!UpdateButton(row.button, ModeClick) && !padPress) return false;
  if (row.onClick) row.onClick();
  return true;
}

bool AnyButtonHovered(std::span<const ScreenButton> rows) {
  // Both flags count, since a screen can disable a button without clearing its hovered flag.
  for (const ScreenButton& row : rows)
    if (row.button.hovered && row.button.enabled) return true;
  return false;
}
