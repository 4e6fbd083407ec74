// The file layer: a game path with backslashes as the platform's path.
#pragma once
#include <cstdio>
#include <string>

std::string PlatformPath(const char* gamePath);
FILE* OpenGameFile(const char* gamePath, const char* mode);
