/*
 * Gives storage to the camera, matrix and player globals the header declares.
 */
#include "platform/camera.h"

Vec3 cameraTarget;
Vec3 cameraEye;
Vec3 cameraOffset;
float cameraZoom = 0;
Matrix viewMatrix;
Matrix projectionMatrix;
Vec3 playerPosition;
float playerHeading = 0;
Vec3 workshopHome;

void UpdateFiringCamera() {}
void UpdateWorkshopCamera() {}
