// The program's name and version, as the About box shows them: taken once at start-up.
#pragma once

#include "win16.h"

#define APP_NAME_SIZE 9
#define VERSION_TEXT_SIZE 8

extern char AppName[APP_NAME_SIZE];
extern char VersionText[VERSION_TEXT_SIZE];

void LoadAppNameAndVersion(void);
