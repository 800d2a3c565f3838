/* Stand-ins for a broken ASPI manager: each build leaves one entry point out. */
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

#ifndef WITHOUT_SUPPORT_INFO
EXPORT uint32_t GetASPI32SupportInfo(void) { return 0x0100; }
#endif

#ifndef WITHOUT_SEND
EXPORT uint32_t SendASPI32Command(void* srb) {
    (void)srb;
    return 0x80;
}
#endif
