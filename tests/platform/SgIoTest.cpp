/*
 * Checks the translation between a ScsiRequest and the Linux SG_IO header, in both directions.
 * SgIoCommandFor turns a request into a command, and FillSgIoHeader copies that command into an
 * sg_io_hdr_t together with a caller-owned sense buffer. ReadSgIoOutcome reads the header the
 * kernel filled back into a ScsiOutcome. SgIoCallFailed builds the outcome when the ioctl itself
 * fails. The cases pin down when a data buffer is passed, how the timeout is scaled and capped,
 * and how resid and sense length are clamped.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/linux/SgIo.h"

namespace velkor {
namespace {

TEST(SgIo, RequestIsFilledFromTheCommand) {
    uint8_t data[64];
    uint8_t sense[32];
    ScsiRequest request;
    request.Cdb = {0x28, 0, 0, 0, 0x03, 0xE8, 0, 0, 0x20, 0, 0, 0};
    request.Direction = DataDirection::In;
    request.Data = data;
    request.Length = sizeof data;
    // 108000 seconds becomes 108000000 milliseconds, which still fits in 32 bits, so no capping
    // applies.
    request.TimeoutSeconds = 108000;
    sg_io_hdr_t h;
    FillSgIoHeader(SgIoCommandFor(request), h, sense, sizeof sense);
    EXPECT_EQ(h.interface_id, 'S');
    EXPECT_EQ(h.cmd_len, 12);
    // The header points at the request's own CDB and data buffer, so both must stay alive for as
    // long as the header is used.
    EXPECT_EQ(h.cmdp, request.Cdb.data());
    EXPECT_EQ(h.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(h.dxferp, data);
    EXPECT_EQ(h.dxfer_len, 64u);
    EXPECT_EQ(h.sbp, sense);
    EXPECT_EQ(h.mx_sb_len, 32);
    EXPECT_EQ(h.timeout, 108000000u);
}

// A buffer goes into the header only when the direction moves data, the length is nonzero and the
// pointer is set. Otherwise the direction falls back to SG_DXFER_NONE, with a null pointer and a
// zero length.
TEST(SgIo, DirectionsAndDataBuffer) {
    uint8_t data[8];
    uint8_t sense[32];
    struct Case {
        DataDirection direction;
        uint32_t length;
        uint8_t* buffer;
        int expectedDirection;
        bool expectBuffer;
    } cases[] = {
        {DataDirection::Out, 8, data, SG_DXFER_TO_DEV, true},
        {DataDirection::In, 8, data, SG_DXFER_FROM_DEV, true},
        {DataDirection::None, 8, data, SG_DXFER_NONE, false},
        {DataDirection::In, 0, data, SG_DXFER_NONE, false},  // no length: no buffer
        {DataDirection::In, 8, nullptr, SG_DXFER_NONE, false},
    };
    for (const Case& c : cases) {
        ScsiRequest request;
        request.Direction = c.direction;
        request.Length = c.length;
        request.Data = c.buffer;
        sg_io_hdr_t h;
        FillSgIoHeader(SgIoCommandFor(request), h, sense, sizeof sense);
        EXPECT_EQ(h.dxfer_direction, c.expectedDirection) << static_cast<int>(c.direction) << " " << c.length;
        EXPECT_EQ(h.dxferp != nullptr, c.expectBuffer);
        EXPECT_EQ(h.dxfer_len, c.expectBuffer ? c.length : 0u);
    }
}

// Seconds are multiplied by 1000 into a 32-bit field, and 0xFFFFFFFF seconds would wrap. The
// result is therefore capped at 0xFFFFFFFF milliseconds, while an ordinary 10 seconds still gives
// exactly 10000.
TEST(SgIo, TimeOutInMillisecondsDoesNotOverflow) {
    uint8_t sense[32];
    ScsiRequest request;
    request.TimeoutSeconds = 0xFFFFFFFFu;
    sg_io_hdr_t h;
    FillSgIoHeader(SgIoCommandFor(request), h, sense, sizeof sense);
    EXPECT_EQ(h.timeout, 0xFFFFFFFFu);
    request.TimeoutSeconds = 10;
    FillSgIoHeader(SgIoCommandFor(request), h, sense, sizeof sense);
    EXPECT_EQ(h.timeout, 10000u);
}

// A finished request as the kernel hands it back.
sg_io_hdr_t Finished(uint8_t status, uint16_t host, uint16_t driver, uint32_t length, int resid,
                     uint8_t senseWritten) {
    // Zeroed first so that every field the cases leave unset reads as zero.
    sg_io_hdr_t h{};
    h.interface_id = 'S';
    h.dxfer_direction = length ? SG_DXFER_FROM_DEV : SG_DXFER_NONE;
    h.dxfer_len = length;
    h.mx_sb_len = 32;
    h.status = status;
    h.host_status = host;
    h.driver_status = driver;
    h.resid = resid;
    h.sb_len_wr = senseWritten;
    return h;
}

// Transferred is dxfer_len minus resid, kept within 0 to dxfer_len: 96 - 60 gives 36, a resid of
// 500 gives 0, and -5 gives the full 96. Host status 0x03 or driver status 0x06 marks a time-out.
// Host 0x07 fails the command without a time-out but keeps its count, and driver 0x08 with status
// 0x02 still counts as completed. Sense length is capped at mx_sb_len, so 200 becomes 32.
TEST(SgIo, OutcomeIsReadBack) {
    uint8_t sense[32] = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x01};
    struct Case {
        const char* name;
        sg_io_hdr_t header;
        bool completed;
        bool timedOut;
        uint8_t status;
        uint32_t transferred;
        uint8_t senseLength;
    } cases[] = {
        {"good", Finished(0x00, 0, 0, 2048, 0, 0), true, false, 0x00, 2048, 0},
        {"short answer", Finished(0x00, 0, 0, 96, 60, 0), true, false, 0x00, 36, 0},
        {"check condition with sense", Finished(0x02, 0, 0x08, 96, 96, 18), true, false, 0x02, 0, 18},
        {"busy", Finished(0x08, 0, 0, 96, 96, 0), true, false, 0x08, 0, 0},
        {"host time-out", Finished(0x00, 0x03, 0, 96, 96, 0), false, true, 0x00, 0, 0},
        {"driver time-out", Finished(0x00, 0, 0x06, 96, 96, 0), false, true, 0x00, 0, 0},
        {"host error", Finished(0x00, 0x07, 0, 96, 0, 0), false, false, 0x00, 96, 0},
        {"resid beyond length", Finished(0x00, 0, 0, 96, 500, 0), true, false, 0x00, 0, 0},
        {"negative resid", Finished(0x00, 0, 0, 96, -5, 0), true, false, 0x00, 96, 0},
        {"sense longer than room", Finished(0x02, 0, 0x08, 0, 0, 200), true, false, 0x02, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScsiOutcome o = ReadSgIoOutcome(c.header, sense);
        EXPECT_EQ(o.Completed, c.completed);
        EXPECT_EQ(o.TimedOut, c.timedOut);
        EXPECT_EQ(o.Status, c.status);
        EXPECT_EQ(o.Transferred, c.transferred);
        EXPECT_EQ(o.SenseLength, c.senseLength);
        // The ioctl succeeded in every case, so no platform error appears, and the host status
        // passes through unchanged.
        EXPECT_EQ(o.PlatformError, 0);
        EXPECT_EQ(o.HostStatus, c.header.host_status);
    }
    // The sense bytes are copied from the caller's buffer into the outcome, here the 18 that
    // sb_len_wr reports.
    const ScsiOutcome withSense = ReadSgIoOutcome(Finished(0x02, 0, 0x08, 0, 0, 18), sense);
    EXPECT_EQ(withSense.Sense[2], 0x05);
    EXPECT_EQ(withSense.Sense[12], 0x24);
    EXPECT_EQ(withSense.Sense[13], 0x01);
}

// When the ioctl returns an error, its errno is kept and the command counts as not completed;
// ETIMEDOUT alone also marks a time-out.
TEST(SgIo, FailedCallKeepsItsErrno) {
    for (int error : {EACCES, EPERM, ENOTTY, EIO}) {
        const ScsiOutcome o = SgIoCallFailed(error);
        EXPECT_FALSE(o.Completed);
        EXPECT_FALSE(o.TimedOut);
        EXPECT_EQ(o.PlatformError, error);
    }
    const ScsiOutcome timedOut = SgIoCallFailed(ETIMEDOUT);
    EXPECT_FALSE(timedOut.Completed);
    EXPECT_TRUE(timedOut.TimedOut);
}

}  // namespace
}  // namespace velkor
