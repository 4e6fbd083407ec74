// The two orbit cameras (firing and workshop) and the projection.
#pragma once
#include "platform/maths.h"

extern Vec3 cameraTarget;
extern Vec3 cameraEye;
extern Vec3 cameraOffset;
extern float cameraZoom;
extern Matrix viewMatrix;
extern Matrix projectionMatrix;
extern Vec3 playerPosition;
extern float playerHeading;
extern Vec3 workshopHome;

void UpdateFiringCamera();
void UpdateWorkshopCamera();
