// One application object for every widget test of this executable.
#include "support/QtTestApp.h"
