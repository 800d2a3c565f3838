// Must not build: the platform layer sits below the drive layer.
#include "drive/AtapiDevice.h"
