/*
 * Exercises the widget drawing and button functions through a recording device, with no real
 * screen. A test sets up Button fields and the global FrameInput, calls one function, then reads
 * back the recorded calls as line segments, quad vertices, texts or render states. Buttons keep
 * their hover, hold and pulse state between calls, so several tests feed one Button through a
 * sequence of frames or drawings. Recorded calls pile up until ClearCalls, so tests with several
 * cases clear the record between them. Rectangles are given by their left and bottom edges and
 * reach upwards, since y grows downwards on the screen.
 */
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/input.h"
#include "screen_calls.h"

namespace {

class WidgetsTest : public ::testing::Test {
 protected:
  // FrameInput is global, so a cursor position or button state left by one test would otherwise
  // reach the next.
  void SetUp() override { FrameInput = FrameInputData{}; }
  void TearDown() override { FrameInput = FrameInputData{}; }
  RecordingDevice& rec() { return *screen.device; }
  // gtest builds a new fixture object for each test, so the record starts empty; tests that read
  // the calls without clearing them first depend on that.
  RecordingScreen screen;
};

// A channel c becomes c x 255 rounded to the nearest byte: 0.5 gives 127.5 and so 128, 0.998 gives
// 254.49 and so 254, 0.003 gives 0.765 and so 1. 0.7333 gives 186.99, which plain truncation would
// turn into 186 instead of 187.
TEST(ColourConversion, FloatsToArgbRoundHalfUpAndClamp) {
  struct Case {
    float c;
    uint32_t byte;
  } cases[] = {{1.0f, 255}, {1.7f, 255},     {0.0f, 0},      {-0.3f, 0},
               {0.5f, 128}, {0.266667f, 68}, {0.7333f, 187}, {0.0667f, 17},
               {0.6f, 153}, {0.998f, 254},   {0.001f, 0},    {0.003f, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c);
    // One channel is set at a time with the others at 0, so a value that lands in the wrong byte
    // or spills into its neighbour fails the comparison.
    EXPECT_EQ(ColourToArgb({k.c, 0, 0, 0}), k.byte << 16);
    EXPECT_EQ(ColourToArgb({0, k.c, 0, 0}), k.byte << 8);
    EXPECT_EQ(ColourToArgb({0, 0, k.c, 0}), k.byte);
    EXPECT_EQ(ColourToArgb({0, 0, 0, k.c}), k.byte << 24);
  }
}

TEST(ColourConversion, ArgbToFloatsAndBack) {
  // The bytes are 0x80 = 128 for alpha, 0x00 for red, 0x3D = 61 for green and 0xF5 = 245 for blue.
  ColorF c = ArgbToColour(0x80003DF5u);
  EXPECT_FLOAT_EQ(c.r, 0.0f);
  EXPECT_FLOAT_EQ(c.g, 61.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 245.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
  // Dividing a byte by 255 and rounding it back must give the same byte. The last value has four
  // different bytes, so two swapped channels would show.
  for (uint32_t argb : {0x00000000u, 0xFFFFFFFFu, 0x66000000u, 0xFF00B8F5u, 0x01FE7F80u})
    EXPECT_EQ(ColourToArgb(ArgbToColour(argb)), argb) << std::hex << argb;
}

TEST_F(WidgetsTest, LineSetsWidthThenDrawsOneSegmentBetweenBeginAndEnd) {
  DrawLine(10, 20, 300, 40, 7, {1, 0.5f, 0, 1});
  // The four calls are width, begin, the line itself and end. The count is an ASSERT because the
  // indexing below would run past a shorter list.
  ASSERT_EQ(rec().calls.size(), 4u);
  EXPECT_EQ(rec().calls[0].kind, RecordedCall::LineWidth);
  EXPECT_EQ(rec().calls[0].number, 7.0f);
  EXPECT_EQ(rec().calls[1].kind, RecordedCall::LineBegin);
  EXPECT_EQ(rec().calls[3].kind, RecordedCall::LineEnd);
  // The green channel 0.5 arrives as 128, hence the 0x80 in 0xFFFF8000.
  EXPECT_EQ(Segments(rec()), (std::vector<Segment>{{10, 20, 300, 40, 7, 0xFFFF8000u}}));
}

// The horizontal edges carry the reach of t / 2 at both ends, while the vertical ones run exactly
// from corner to corner. With x 100, width 300 and t 2 the bottom edge runs from 99 to 401, and
// the right edge stays at 400 from y 200 up to 160.
TEST_F(WidgetsTest, RectOutlineEdgesReachHalfTheWidthPastTheCorners) {
  const ColorF yellow{0.7333f, 0.7333f, 0, 1};
  // 0.7333 rounds to 187, which is 0xBB.
  const uint32_t y = 0xFFBBBB00u;
  struct Case {
    float x, y;
    int w, h, t;
    std::vector<Segment> edges;  // bottom, right, top, left
  } cases[] = {
      {100,
       200,
       300,
       40,
       2,
       {{99, 200, 401, 200, 2, y},
        {400, 200, 400, 160, 2, y},
        {99, 160, 401, 160, 2, y},
        {100, 160, 100, 200, 2, y}}},
      // Fractional corner, odd width: t/2 is 1 and every end is truncated.
      {10.7f,
       50.9f,
       20,
       10,
       3,
       {{9, 50, 31, 50, 3, y},
        {30, 50, 30, 40, 3, y},
        {9, 40, 31, 40, 3, y},
        {10, 40, 10, 50, 3, y}}},
      // Width 1: no reach past the corners.
      {764,
       594,
       200,
       10,
       1,
       {{764, 594, 964, 594, 1, y},
        {964, 594, 964, 584, 1, y},
        {764, 584, 964, 584, 1, y},
        {764, 584, 764, 594, 1, y}}},
  };
  for (const Case& k : cases) {
    // Without this, Segments would also return the edges of the earlier cases.
    rec().ClearCalls();
    DrawRectOutline(k.x, k.y, k.w, k.h, k.t, yellow);
    EXPECT_EQ(Segments(rec()), k.edges) << k.x << "," << k.y;
  }
}

// The fill is a single thick line through the middle of the panel. With y 404 and height 41 it
// lies at 404 - 20 = 384, the half being an integer division; 404 - 20.5 truncated would give 383.
TEST_F(WidgetsTest, PanelFillsWithOneLineAsWideAsItIsHighThenOutlines) {
  DrawPanel(362, 404, 300, 41, 2, ArgbToColour(0xFF003DF5u), 0xFF00B8F5u);
  const uint32_t o = 0xFF00B8F5u;
  EXPECT_EQ(Segments(rec()), (std::vector<Segment>{{362, 384, 662, 384, 41, 0xFF003DF5u},
                                                   {361, 404, 663, 404, 2, o},
                                                   {662, 404, 662, 363, 2, o},
                                                   {361, 363, 663, 363, 2, o},
                                                   {362, 363, 362, 404, 2, o}}));
}

// Render states set around one draw: the values of Lighting and ZEnable before and after it.
struct StatesAround {
  int drawIndex = -1;
  // 99 means that the record holds no such setting. The tests expect 0 or 1, so a state that was
  // not set at all cannot pass for a right one.
  uint32_t lightingAtDraw = 99, zAtDraw = 99, lightingAfter = 99, zAfter = 99;
};

// Replays the record in order, remembering the latest value of both states and copying them at a
// draw. With several draws the last one counts. Settings made before ClearCalls are not seen.
StatesAround StatesAroundDraw(const RecordingDevice& rec) {
  StatesAround s;
  uint32_t lighting = 99, z = 99;
  for (size_t i = 0; i < rec.calls.size(); ++i) {
    const RecordedCall& c = rec.calls[i];
    if (c.kind == RecordedCall::SetRenderState) {
      if (c.index == static_cast<int>(RenderState::Lighting)) lighting = c.value;
      if (c.index == static_cast<int>(RenderState::ZEnable)) z = c.value;
    } else if (c.kind == RecordedCall::DrawPrimitives) {
      s.drawIndex = static_cast<int>(i);
      s.lightingAtDraw = lighting, s.zAtDraw = z;
    }
  }
  // If nothing sets the states again after the draw, these equal the values at the draw. Expecting
  // 0 there and 1 here therefore proves that the states were switched back.
  s.lightingAfter = lighting, s.zAfter = z;
  return s;
}

TEST_F(WidgetsTest, TexturedQuadStretchesTheTextureUnlitWithoutDepthTest) {
  rec().SetRenderState(RenderState::Lighting, 1);
  rec().SetRenderState(RenderState::ZEnable, 1);
  // The two settings above leave the record here, so the values found later must come from
  // DrawTexturedQuad itself.
  rec().ClearCalls();
  FakeTexture texture;
  DrawTexturedQuad(362.5f, 214, 300, 95, &texture);
  auto draws = rec().Find(RecordedCall::DrawPrimitives);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->value, kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
  EXPECT_EQ(draws[0]->object, &texture);
  // The recorded count is in primitives; converting it by the primitive type asks for four
  // vertices without fixing which type is used.
  EXPECT_EQ(PrimitiveVertexCount(static_cast<PrimitiveType>(draws[0]->index), draws[0]->count), 4u);
  auto v = QuadVertices(*draws[0]);
  ASSERT_EQ(v.size(), 4u);
  // Clockwise from the top left. The given y 214 is the bottom edge, so the top is 214 - 95 = 119,
  // and the texture's v runs from 0 at the top to 1 at the bottom.
  struct Corner {
    float x, y, u, v;
  } corners[] = {
      {362.5f, 119, 0, 0}, {662.5f, 119, 1, 0}, {662.5f, 214, 1, 1}, {362.5f, 214, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(v[i].x, corners[i].x);
    EXPECT_FLOAT_EQ(v[i].y, corners[i].y);
    EXPECT_FLOAT_EQ(v[i].u, corners[i].u);
    EXPECT_FLOAT_EQ(v[i].v, corners[i].v);
    EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);  // the texture's colours as they are
  }
  StatesAround s = StatesAroundDraw(rec());
  EXPECT_EQ(s.lightingAtDraw, 0u);
  EXPECT_EQ(s.zAtDraw, 0u);
  EXPECT_EQ(s.lightingAfter, 1u);
  EXPECT_EQ(s.zAfter, 1u);
}

TEST_F(WidgetsTest, TexturedQuadWithoutATextureDrawsNothing) {
  DrawTexturedQuad(10, 20, 30, 40, nullptr);
  Button b;
  b.enabled = false;  // the disabled look of a button that has only one texture
  DrawTexturedButton(b, 0);
  // The whole record must be empty, not just free of draws: changes of render state or texture
  // count as well.
  EXPECT_TRUE(rec().calls.empty());
}

TEST_F(WidgetsTest, GradientCoversTheBackBufferWithTheCornerColours) {
  // Bound beforehand so that the null texture expected at the draw shows that the gradient unbinds
  // what an earlier drawing left. The moved world matrix below serves the same purpose for the
  // transform.
  FakeTexture stale;
  rec().SetTexture(&stale);
  Matrix moved = MatrixTranslation(5, 6, 7);
  rec().SetTransform(TransformKind::World, moved);
  // A global that the fixture does not set, so the test gives it a known value before drawing.
  identityWorld = MatrixIdentity();
  rec().ClearCalls();
  DrawScreenGradient(0xFF000011u, 0xFF000022u, 0xFF000033u, 0xFF000044u);
  auto draws = rec().Find(RecordedCall::DrawPrimitives);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->value, kFvfXyzRhw | kFvfDiffuse);
  EXPECT_EQ(draws[0]->object, nullptr);
  // The translation left in place would give 5 here. The next check rules out a matrix of zeros,
  // which would pass this one.
  EXPECT_EQ(draws[0]->matrix.m[3][0], 0.0f);  // world is the identity
  EXPECT_EQ(draws[0]->matrix.m[0][0], 1.0f);
  auto v = QuadVertices(*draws[0]);
  ASSERT_EQ(v.size(), 4u);
  // The four colours are all different, which pins the argument order: top left, top right, bottom
  // right, bottom left.
  struct Corner {
    float x, y;
    uint32_t colour;
  } corners[] = {
      {0, 0, 0xFF000011u}, {1024, 0, 0xFF000022u}, {1024, 768, 0xFF000033u}, {0, 768, 0xFF000044u}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, corners[i].x) << i;
    EXPECT_FLOAT_EQ(v[i].y, corners[i].y) << i;
    EXPECT_EQ(v[i].colour, corners[i].colour) << i;
  }
  StatesAround s = StatesAroundDraw(rec());
  EXPECT_EQ(s.lightingAtDraw, 0u);
  EXPECT_EQ(s.zAtDraw, 0u);
  EXPECT_EQ(s.lightingAfter, 1u);
  EXPECT_EQ(s.zAfter, 1u);
}

TEST_F(WidgetsTest, InitButtonSetsEveryFieldAndCopiesTheGivenTextures) {
  FakeTexture a, b;
  Button button;
  // These flags and the fourth texture are made dirty first, so the checks below show that
  // InitButton overwrites old state rather than relying on a new Button.
  button.hovered = button.held = true;
  button.textures[3] = &a;
  InitButton(button, {.x = 362,
                      .y = 424,
                      .width = 300,
                      .height = 40,
                      .enabled = false,
                      .label = "Settings",
                      .outlineWidth = 2,
                      .fillColour = 0xFF003DF5u,
                      .outlineColour = 0xFF00B8F5u,
                      .textColour = 0xFF9B9B9Bu,
                      .textures = {&a, &b}});
  EXPECT_FALSE(button.enabled);
  EXPECT_FALSE(button.hovered);
  EXPECT_FALSE(button.held);
  EXPECT_EQ(button.x, 362.0f);
  EXPECT_EQ(button.y, 424.0f);
  EXPECT_EQ(button.width, 300);
  EXPECT_EQ(button.height, 40);
  EXPECT_EQ(button.outlineWidth, 2);
  // The fill is kept as floats and has to be packed for the comparison, whereas the outline and
  // text colours are kept packed.
  EXPECT_EQ(ColourToArgb(button.fillColour), 0xFF003DF5u);
  EXPECT_EQ(button.outlineColour, 0xFF00B8F5u);
  EXPECT_EQ(button.textColour, 0xFF9B9B9Bu);
  EXPECT_EQ(button.label, "Settings");
  EXPECT_EQ(button.textures[0], &a);
  EXPECT_EQ(button.textures[1], &b);
  EXPECT_EQ(button.textures[2], nullptr);
  EXPECT_EQ(button.textures[3], nullptr);
  // The pulse is not among the given values: a button starts at its rest value 0.02, not at 0.
  EXPECT_FLOAT_EQ(button.pulse, 0.02f);
}

// A 50 x 20 button at (100, 200): it covers x 100..150 and y 180..200.
Button TestButton(bool enabled = true) {
  Button b;
  InitButton(b, {.x = 100, .y = 200, .width = 50, .height = 20, .enabled = enabled, .label = "B"});
  return b;
}

// Hovering follows from the cursor position alone; a click also needs the left button in its
// pressed state in that same frame. A disabled button still reports both.
TEST_F(WidgetsTest, ClickNeedsThePressFrameWithTheCursorInsideEdgesIncluded) {
  struct Case {
    int mx, my;
    ButtonState left;
    bool enabled;
    bool hovered, clicked;
  } cases[] = {
      {150, 200, ButtonPressed, true, true, true},  // right and bottom edge
      {100, 180, ButtonPressed, true, true, true},  // left and top edge
      {151, 190, ButtonPressed, true, false, false},
      {99, 190, ButtonPressed, true, false, false},
      {125, 201, ButtonPressed, true, false, false},
      {125, 179, ButtonPressed, true, false, false},
      {125, 190, ButtonHeld, true, true, false},  // no press this frame
      {125, 190, ButtonUp, true, true, false},
      {125, 190, ButtonPressed, false, true, true},  // the caller decides about disabled
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mx << "," << k.my << " left " << int(k.left));
    Button b = TestButton(k.enabled);
    // Differs from the rest value 0.02, so a click that resets the pulse can be told from an
    // update that leaves it alone.
    b.pulse = 0.08f;
    FrameInput.cursorX = k.mx, FrameInput.cursorY = k.my, FrameInput.leftButton = k.left;
    EXPECT_EQ(UpdateButton(b, ModeClick), k.clicked);
    EXPECT_EQ(b.hovered, k.hovered);
    EXPECT_FLOAT_EQ(b.pulse, k.clicked ? 0.02f : 0.08f);
    // In click mode even a press inside the button must not start a hold.
    EXPECT_FALSE(b.held);
  }
}

// The result in hold mode is the held flag itself, true on each frame of the hold, not an event of
// one frame. A hold starts when the mouse button is down over an enabled button, continues
// wherever the cursor goes, and ends when the mouse button is up. Unlike click mode, UpdateButton
// itself turns disabled buttons away.
TEST_F(WidgetsTest, HoldStartsOnAnEnabledButtonAndLastsUntilRelease) {
  struct Step {
    int mx;
    ButtonState left;
    bool held;
  };
  struct Case {
    const char* name;
    bool enabled;
    std::vector<Step> steps;
  } cases[] = {
      // Pressed beside the slider, dragged onto it with the button still down: grabbed.
      {"grab while down",
       true,
       {{90, ButtonPressed, false}, {95, ButtonHeld, false}, {120, ButtonHeld, true}}},
      // A hold survives the cursor leaving the slider, ends at release, and needs a new entry.
      {"leave and release",
       true,
       {{120, ButtonPressed, true},
        {300, ButtonHeld, true},
        {300, ButtonUp, false},
        {300, ButtonPressed, false},
        {120, ButtonUp, false}}},
      {"disabled never holds", false, {{120, ButtonPressed, false}, {120, ButtonHeld, false}}},
  };
  for (const Case& k : cases) {
    // One Button serves all steps of a case, because the held flag must carry over from frame to
    // frame.
    Button b = TestButton(k.enabled);
    for (size_t i = 0; i < k.steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << k.name << " step " << i);
      // 190 lies inside the button's 180..200, so x alone decides whether the cursor is on it.
      FrameInput.cursorX = k.steps[i].mx, FrameInput.cursorY = 190;
      FrameInput.leftButton = k.steps[i].left;
      EXPECT_EQ(UpdateButton(b, ModeHold), k.steps[i].held);
      EXPECT_EQ(b.held, k.steps[i].held);
    }
  }
}

// Hovered, a pulse below 0.07 gains 0.011 per drawing and one above 0.07 is set to 0.1: 0.064 goes
// to 0.075, then to 0.1. Not hovered, a positive pulse loses 0.011 and a negative one is set to 0:
// 0.009 goes to -0.002, then to 0.
TEST_F(WidgetsTest, PulseGrowsWhileHoveredJumpsPastTheTurnAndShrinksAfter) {
  struct Case {
    const char* name;
    float start;
    bool hovered;
    std::vector<float> pulses;  // after each drawing
  } cases[] = {
      {"hover from rest", 0.02f, true, {0.031f, 0.042f, 0.053f, 0.064f, 0.075f, 0.1f, 0.1f}},
      {"hover from zero",
       0.0f,
       true,
       {0.011f, 0.022f, 0.033f, 0.044f, 0.055f, 0.066f, 0.077f, 0.1f}},
      {"exactly at the turn stays", 0.07f, true, {0.07f, 0.07f}},
      // Shrinking overshoots below zero for one drawing before it is put back to 0.
      {"leave from rest", 0.02f, false, {0.009f, -0.002f, 0.0f, 0.0f}},
      {"leave from full",
       0.1f,
       false,
       {0.089f, 0.078f, 0.067f, 0.056f, 0.045f, 0.034f, 0.023f, 0.012f, 0.001f, -0.01f, 0.0f}},
  };
  FakeTexture normal, other;
  for (const Case& k : cases) {
    Button b = TestButton();
    b.textures[0] = &normal;
    b.textures[1] = &other;
    b.pulse = k.start;
    // Set directly, since the drawing goes by the flag stored in the button; UpdateButton is not
    // called here.
    b.hovered = k.hovered;
    for (size_t i = 0; i < k.pulses.size(); ++i) {
      // Drawing is what advances the pulse, one step per call, so drawing a button twice in a
      // frame would animate it twice as fast.
      DrawTexturedButton(b, 0);
      EXPECT_NEAR(b.pulse, k.pulses[i], 1e-5) << k.name << " drawing " << i + 1;
    }
    // Covers the draws of the whole case: hovering changes the size of an enabled button but not
    // its texture.
    for (const RecordedCall* draw : rec().Find(RecordedCall::DrawPrimitives))
      EXPECT_EQ(draw->object, &normal) << k.name;
    rec().ClearCalls();
  }
}

// Both sides grow by size x pulse, so the drawn width is 100 + 2 x 10 = 120, from 392 to 512. The
// bottom edge moves down from 120 to 130, and the height of 120 puts the top at 10.
TEST_F(WidgetsTest, TexturedButtonGrowsAroundItsRectangleBySizeTimesPulse) {
  FakeTexture t0, t1, t2, t3;
  struct Case {
    bool enabled;
    float pulseBefore;
    // Index of the enabled look; the disabled look is the texture after it, so base 2 uses
    // textures 2 and 3.
    int base;
    Texture* texture;
    float left, top, right, bottom;
  } cases[] = {
      // Hovered at 0.075 jumps to 0.1: 100 x 100 at (402, 120) grows 10 px on every side.
      {true, 0.075f, 0, &t0, 392, 10, 512, 130},
      {true, 0.075f, 2, &t2, 392, 10, 512, 130},
      // Disabled: the next texture at full growth whatever the pulse was.
      {false, 0.0f, 0, &t1, 392, 10, 512, 130},
      {false, 0.03f, 2, &t3, 392, 10, 512, 130},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "enabled " << k.enabled << " base " << k.base);
    Button b;
    InitButton(b, {.x = 402,
                   .y = 120,
                   .width = 100,
                   .height = 100,
                   .enabled = k.enabled,
                   .textures = {&t0, &t1, &t2, &t3}});
    b.hovered = true;
    // The enabled cases need a start above 0.07, because only then does a single drawing reach the
    // full 0.1.
    b.pulse = k.pulseBefore;
    rec().ClearCalls();
    DrawTexturedButton(b, k.base);
    // The drawing stores the full growth in a disabled button as well, whatever its pulse was
    // before.
    EXPECT_FLOAT_EQ(b.pulse, 0.1f);
    auto draws = rec().Find(RecordedCall::DrawPrimitives);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->object, k.texture);
    auto v = QuadVertices(*draws[0]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, k.left);
    EXPECT_FLOAT_EQ(v[0].y, k.top);
    EXPECT_FLOAT_EQ(v[2].x, k.right);
    EXPECT_FLOAT_EQ(v[2].y, k.bottom);
  }
}

TEST_F(WidgetsTest, NegativePulseShrinksTheButtonAndSizesAreTruncated) {
  FakeTexture t;
  Button b;
  InitButton(b, {.x = 200, .y = 300, .width = 19, .height = 22, .enabled = true, .textures = {&t}});
  b.pulse = 0.009f;  // not hovered: the next drawing takes it to -0.002
  DrawTexturedButton(b, 0);
  // at(0) throws when nothing was drawn, where plain indexing would read past the end.
  auto v = QuadVertices(*rec().Find(RecordedCall::DrawPrimitives).at(0));
  ASSERT_EQ(v.size(), 4u);
  // x = 200 - (-0.002 x 19) = 200.038; y = 300 + (-0.002 x 22) = 299.956;
  // width = trunc(19 - 0.076) = 18; height = trunc(22 - 0.088) = 21.
  EXPECT_NEAR(v[0].x, 200.038f, 1e-3);
  // Corner 3 is the bottom left, the edge that y sets directly; the top follows from it and the
  // truncated height.
  EXPECT_NEAR(v[3].y, 299.956f, 1e-3);
  EXPECT_NEAR(v[1].x - v[0].x, 18.0f, 1e-3);
  EXPECT_NEAR(v[3].y - v[0].y, 21.0f, 1e-3);
}

// The fractional position is truncated after the arithmetic: the outline starts at 361.5 - 1 =
// 360.5, so 360, and ends at 361.5 + 300 + 1 = 662.5, so 662. The fill lies at 404.7 - 20 = 384.7,
// so 384.
TEST_F(WidgetsTest, FlatButtonIsAPanelWithTheLabelCentredInTheSmallFont) {
  Button b;
  InitButton(b, {.x = 361.5f,
                 .y = 404.7f,
                 .width = 300,
                 .height = 40,
                 .enabled = false,
                 .label = "Save Game",
                 .outlineWidth = 2,
                 .fillColour = 0xFF003DF5u,
                 .outlineColour = 0xFF00B8F5u,
                 .textColour = 0xFF9B9B9Bu});
  b.hovered = true;  // the flat look ignores hover and enabled
  DrawFlatButton(b);
  const uint32_t o = 0xFF00B8F5u;
  EXPECT_EQ(Segments(rec()), (std::vector<Segment>{{361, 384, 661, 384, 40, 0xFF003DF5u},
                                                   {360, 404, 662, 404, 2, o},
                                                   {661, 404, 661, 364, 2, o},
                                                   {360, 364, 662, 364, 2, o},
                                                   {361, 364, 361, 404, 2, o}}));
  auto texts = rec().Find(RecordedCall::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "Save Game");
  EXPECT_EQ(texts[0]->object, fontSmall);
  EXPECT_EQ(texts[0]->value, kTextCenter | kTextVCenter | kTextNoClip);
  // For a DrawText call the record keeps the format flags in value and the text colour in count.
  EXPECT_EQ(texts[0]->count, 0xFF9B9B9Bu);
  EXPECT_EQ(texts[0]->rect.left, 361);
  EXPECT_EQ(texts[0]->rect.top, 364);
  EXPECT_EQ(texts[0]->rect.right, 661);
  EXPECT_EQ(texts[0]->rect.bottom, 404);
}

// An override that is null or empty falls back to the button's label.
TEST_F(WidgetsTest, TooltipAtTheCursorOnlyWhenHoveredAndEnabled) {
  // The recording font measures 8 pixels per character at height 16.
  struct Case {
    bool hovered, enabled;
    const char* override;
    const char* shown;  // null: nothing drawn
  } cases[] = {
      {true, true, "", "Store"},
      {true, true, nullptr, "Store"},
      {true, true, "Store All", "Store All"},
      {false, true, "Store All", nullptr},
      {true, false, "", nullptr},
  };
  FrameInput.cursorX = 300, FrameInput.cursorY = 400;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.shown ? k.shown : "none");
    Button b;
    // No position is given, because the tooltip is placed by the cursor and not by the button.
    InitButton(b, {.width = 20, .height = 20, .enabled = k.enabled, .label = "Store"});
    b.hovered = k.hovered;
    rec().ClearCalls();
    DrawTooltip(b, k.override);
    auto texts = rec().Find(RecordedCall::DrawText);
    // Nothing may reach the device at all, so the background must not be drawn before the flags
    // are checked.
    if (!k.shown) {
      EXPECT_TRUE(rec().calls.empty());
      continue;
    }
    // The background is the text width plus 14 pixels: "Store" gives 300 + 40 + 14 = 354.
    int right = 300 + 8 * static_cast<int>(std::strlen(k.shown)) + 14;
    EXPECT_EQ(Segments(rec()), (std::vector<Segment>{{300, 390, right, 390, 20, 0x44000000u}}));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, k.shown);
    EXPECT_EQ(texts[0]->object, fontMedium);
    EXPECT_EQ(texts[0]->value, kTextCenter | kTextVCenter | kTextNoClip);
    EXPECT_EQ(texts[0]->count, 0xFFDDDDDDu);
    EXPECT_EQ(texts[0]->rect.left, 300);
    EXPECT_EQ(texts[0]->rect.top, 380);
    EXPECT_EQ(texts[0]->rect.right, right);
    EXPECT_EQ(texts[0]->rect.bottom, 400);
  }
}

// Texts cut to a width with "…" (0x85), measured by the recording font of height 16: 8 pixels a
// character.
TEST(FitTextToWidth, KeepsWhatFitsAndEndsACutTextWithAnEllipsis) {
  RecordingScreen screen;
  struct Case {
    const char* text;
    int32_t width;
    const char* want;
  } cases[] = {
      {"Hello", 40, "Hello"},    // exactly as wide: kept
      {"Hello", 39, "Hel\x85"},  // four characters with the ellipsis would be 40
      {"Hello", 8, "\x85"},      // room for the ellipsis only
      {"Hello", 7, ""},          // not even that
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    char buffer[64];
    // The text is cut in place, so the literal must first be copied into a writable buffer.
    std::snprintf(buffer, sizeof buffer, "%s", c.text);
    FitTextToWidth(fontMedium, buffer, sizeof buffer, c.width);
    EXPECT_STREQ(buffer, c.want);
  }
  // A text that fills its buffer leaves the byte the ellipsis needs: 63 characters cut to 61.
  char full[64];
  std::memset(full, 'W', 63);
  full[63] = '\0';
  // 63 characters measure 504 against a width of 496, so the text is cut; 61 letters and the
  // ellipsis measure exactly 496.
  FitTextToWidth(fontMedium, full, sizeof full, 62 * 8);
  EXPECT_EQ(std::strlen(full), 62u);
  EXPECT_EQ(full[61], '\x85');
  // Without a font the text stays as it is.
  char kept[8] = "abcdef";
  // A width of 1 would cut the text if it were measured, so keeping it shows that the missing font
  // is checked first.
  FitTextToWidth(nullptr, kept, sizeof kept, 1);
  EXPECT_STREQ(kept, "abcdef");
}

}  // namespace
