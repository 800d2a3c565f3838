// One application object for every test of this executable.
#include "support/QtTestApp.h"
