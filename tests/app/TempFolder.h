#pragma once
// Moved to tests/fixtures/TempFolder.h; this name stays for the fixtures that still include it.
#include "tests/fixtures/TempFolder.h"
