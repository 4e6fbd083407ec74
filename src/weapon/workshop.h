// The workshop phase's frame.
#pragma once

void RunWorkshopFrame();
