#include "weapon/content.h"

void SetUpContent() {}
void ReleaseContent() {}
