// The firing phase's frame and the three firing channels.
#pragma once

void RunFiringFrame();
