/* The ASPI manager of this program: request blocks, status codes and entry points of
 * libwnaspi32.so, the library the drive layer loads at run time for its ASPI transport.
 *
 * The blocks keep the field order and meaning of the Win32 ASPI interface. Built for a
 * 32-bit target they have its exact offsets; on a 64-bit target the two pointer fields of
 * the execute block (SRB_BufPointer, SRB_PostProc) are real pointers, so they and every
 * field after them move (the block is 96 bytes instead of 80). Nothing else is widened.
 *
 * Addresses: host adapter = Linux SCSI host number, target = SCSI id, LUN = SCSI lun, on
 * channel 0. SendASPI32Command completes every request before it returns; when SRB_Flags
 * holds SRB_EVENT_NOTIFY the event in SRB_PostProc is signalled as well.
 *
 * C code including this header needs the POSIX interfaces (the GNU dialect, or
 * _POSIX_C_SOURCE 200112L or later) for the event helpers. */
#ifndef VELKOR_WNASPI32_H
#define VELKOR_WNASPI32_H

#include <pthread.h>
#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* SRB_Cmd */
#define SC_HA_INQUIRY 0x00
#define SC_GET_DEV_TYPE 0x01
#define SC_EXEC_SCSI_CMD 0x02
#define SC_GETSET_TIMEOUTS 0x08

/* SRB_Status */
#define SS_PENDING 0x00
#define SS_COMP 0x01
#define SS_ERR 0x04
#define SS_INVALID_CMD 0x80
#define SS_INVALID_HA 0x81
#define SS_NO_DEVICE 0x82
#define SS_INVALID_SRB 0xE0
#define SS_OLD_MANAGER 0xE1
#define SS_ILLEGAL_MODE 0xE2
#define SS_NO_ASPI 0xE3
#define SS_BUFFER_TO_BIG 0xE6

/* SRB_Flags */
#define SRB_POSTING 0x01
#define SRB_DIR_IN 0x08
#define SRB_DIR_OUT 0x10
#define SRB_EVENT_NOTIFY 0x40

/* SRB_HaStat */
#define HASTAT_OK 0x00
#define HASTAT_TIMEOUT 0x09
#define HASTAT_COMMAND_TIMEOUT 0x0B
#define HASTAT_MESSAGE_REJECT 0x0D
#define HASTAT_BUS_RESET 0x0E
#define HASTAT_PARITY_ERROR 0x0F
#define HASTAT_REQUEST_SENSE_FAILED 0x10
#define HASTAT_SEL_TO 0x11
#define HASTAT_DO_DU 0x12
#define HASTAT_BUS_FREE 0x13
#define HASTAT_PHASE_ERR 0x14

/* SRB_TargStat: the SCSI status byte of the target */
#define STATUS_GOOD 0x00
#define STATUS_CHKCOND 0x02
#define STATUS_BUSY 0x08
#define STATUS_RESCONF 0x18

/* Wildcard address of SC_GETSET_TIMEOUTS: every adapter, target or unit. */
#define ASPI_ALL 0xFF

/* Sense bytes the execute block can hold. */
#define ASPI_SENSE_AREA 16

/* Request header shared by every block. */
typedef struct {
    uint8_t SRB_Cmd;
    uint8_t SRB_Status;
    uint8_t SRB_HaId;
    uint8_t SRB_Flags;
    uint32_t SRB_Hdr_Rsvd;
} SRB_Header;

/* SC_HA_INQUIRY, 60 bytes. */
typedef struct {
    uint8_t SRB_Cmd;
    uint8_t SRB_Status;
    uint8_t SRB_HaId;
    uint8_t SRB_Flags;
    uint32_t SRB_Hdr_Rsvd;
    uint8_t HA_Count;      /* number of host adapters */
    uint8_t HA_SCSI_ID;    /* the adapter's own SCSI id */
    uint8_t HA_ManagerId[16];
    uint8_t HA_Identifier[16];
    uint8_t HA_Unique[16];
    uint16_t HA_Rsvd1;
} SRB_HAInquiry;

/* SC_GET_DEV_TYPE, 12 bytes. */
typedef struct {
    uint8_t SRB_Cmd;
    uint8_t SRB_Status;
    uint8_t SRB_HaId;
    uint8_t SRB_Flags;
    uint32_t SRB_Hdr_Rsvd;
    uint8_t SRB_Target;
    uint8_t SRB_Lun;
    uint8_t SRB_DeviceType; /* SCSI peripheral device type; 5 is a CD/DVD device */
    uint8_t SRB_Rsvd1;
} SRB_GDEVBlock;

/* SC_EXEC_SCSI_CMD, 80 bytes on a 32-bit target, 96 on a 64-bit one. */
typedef struct {
    uint8_t SRB_Cmd;
    uint8_t SRB_Status; /* SS_PENDING until finished; the manager stores it last (release) */
    uint8_t SRB_HaId;
    uint8_t SRB_Flags;
    uint32_t SRB_Hdr_Rsvd;
    uint8_t SRB_Target;
    uint8_t SRB_Lun;
    uint16_t SRB_Rsvd1;
    uint32_t SRB_BufLen;
    uint8_t* SRB_BufPointer;
    uint8_t SRB_SenseLen; /* sense bytes wanted in SenseArea, at most ASPI_SENSE_AREA */
    uint8_t SRB_CDBLen;
    uint8_t SRB_HaStat;
    uint8_t SRB_TargStat;
    void* SRB_PostProc; /* a VelkorAspiEvent* when SRB_Flags holds SRB_EVENT_NOTIFY */
    uint8_t SRB_Rsvd2[20];
    uint8_t CDBByte[16];
    uint8_t SenseArea[ASPI_SENSE_AREA];
} SRB_ExecSCSICmd;

/* SC_GETSET_TIMEOUTS, 14 bytes: the time-out is not aligned, hence the packing. */
#pragma pack(push, 1)
typedef struct {
    uint8_t SRB_Cmd;
    uint8_t SRB_Status;
    uint8_t SRB_HaId;  /* ASPI_ALL: every adapter */
    uint8_t SRB_Flags; /* SRB_DIR_OUT sets, SRB_DIR_IN reads */
    uint32_t SRB_Hdr_Rsvd;
    uint8_t SRB_Target; /* ASPI_ALL: every target */
    uint8_t SRB_Lun;    /* ASPI_ALL: every unit */
    uint32_t SRB_Timeout; /* half-seconds */
} SRB_GetSetTimeouts;
#pragma pack(pop)

typedef uint32_t (*GetASPI32SupportInfoFn)(void);
typedef uint32_t (*SendASPI32CommandFn)(void* srb);

/* Bits 8-15 the ASPI status (SS_COMP when the manager works), bits 0-7 the number of
 * host adapters. */
uint32_t GetASPI32SupportInfo(void);
/* Runs one request block; returns its SRB_Status. */
uint32_t SendASPI32Command(void* srb);

/* The completion event of an execute request: a manual-reset event. The caller owns it;
 * the manager only signals it. */
typedef struct {
    pthread_mutex_t Mutex;
    pthread_cond_t Cond; /* waits on CLOCK_MONOTONIC */
    int Signalled;
} VelkorAspiEvent;

/* 0 on success. */
static inline int VelkorAspiEventInit(VelkorAspiEvent* e) {
    pthread_condattr_t attr;
    if (pthread_condattr_init(&attr) != 0) return -1;
    int rc = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    if (rc == 0) rc = pthread_cond_init(&e->Cond, &attr);
    pthread_condattr_destroy(&attr);
    if (rc != 0) return -1;
    if (pthread_mutex_init(&e->Mutex, NULL) != 0) {
        pthread_cond_destroy(&e->Cond);
        return -1;
    }
    e->Signalled = 0;
    return 0;
}

static inline void VelkorAspiEventDestroy(VelkorAspiEvent* e) {
    pthread_cond_destroy(&e->Cond);
    pthread_mutex_destroy(&e->Mutex);
}

static inline void VelkorAspiEventSignal(VelkorAspiEvent* e) {
    pthread_mutex_lock(&e->Mutex);
    e->Signalled = 1;
    pthread_cond_broadcast(&e->Cond);
    pthread_mutex_unlock(&e->Mutex);
}

/* Waits until the event is signalled or timeoutMs have passed; 1 when signalled. */
static inline int VelkorAspiEventWait(VelkorAspiEvent* e, double timeoutMs) {
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    if (timeoutMs < 0) timeoutMs = 0;
    if (timeoutMs > 4.0e12) timeoutMs = 4.0e12; /* over a century: keeps tv_sec in range */
    long long ns = (long long)(timeoutMs * 1.0e6);
    deadline.tv_sec += (time_t)(ns / 1000000000LL);
    deadline.tv_nsec += (long)(ns % 1000000000LL);
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&e->Mutex);
    while (!e->Signalled) {
        if (pthread_cond_timedwait(&e->Cond, &e->Mutex, &deadline) != 0) break;
    }
    int signalled = e->Signalled;
    pthread_mutex_unlock(&e->Mutex);
    return signalled;
}

/* A backend the manager runs its requests on instead of the machine's SCSI devices: the
 * simulated drives. The manager keeps its request blocks, checks and status mapping. */

/* One command as handed to a backend. */
typedef struct {
    const uint8_t* Cdb;
    uint8_t CdbLength;
    uint8_t Direction; /* 0 data out, 1 data in, 2 no data */
    uint8_t* Data;
    uint32_t Length;
    uint32_t TimeoutMs; /* 0: the platform's default */
} VelkorAspiCommand;

/* What came back, in the terms of the Linux pass-through. */
typedef struct {
    int Completed;        /* the command reached the drive and finished there */
    int TimedOut;
    uint8_t ScsiStatus;   /* STATUS_GOOD, STATUS_CHKCOND, ... */
    uint8_t HostStatus;   /* Linux DID_* code */
    uint8_t DriverStatus; /* Linux DRIVER_* code */
    uint8_t SenseLength;
    uint8_t Sense[32];
    uint32_t Transferred; /* bytes moved */
    int Error;            /* errno of a node that did not open or a call that failed, else 0 */
} VelkorAspiResult;

typedef struct {
    void* Context;
    /* ASPI status GetASPI32SupportInfo reports; NULL means SS_COMP. */
    uint8_t (*SupportStatus)(void* context);
    /* Host adapters 0 .. count-1 (at most 255). */
    int (*HostCount)(void* context);
    /* SCSI peripheral device type at an address, -1 when no device is there or it cannot be
     * opened (*error then holds the errno, such as EACCES; 0 otherwise). */
    int (*DeviceType)(void* context, int host, int target, int lun, int* error);
    void (*Execute)(void* context, int host, int target, int lun, const VelkorAspiCommand* command,
                    VelkorAspiResult* result);
} VelkorAspiBackend;

/* Replaces the machine's devices with the backend (copied); NULL gives the machine back. */
void VelkorAspiAttachBackend(const VelkorAspiBackend* backend);
typedef void (*VelkorAspiAttachBackendFn)(const VelkorAspiBackend* backend);

/* The errno behind the last request of the calling thread that failed short of the drive (a
 * device node that may not be opened, a command the kernel refused), 0 when there was none:
 * what the ASPI status codes cannot say. */
int VelkorAspiLastError(void);
typedef int (*VelkorAspiLastErrorFn)(void);

#ifdef __cplusplus
}
#endif

#endif
