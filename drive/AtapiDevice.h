// The drive object: finds the CD/DVD drives of the machine through one of two transports
// (the ASPI manager library or the pass-through seam), keeps at most 16 of them sorted by SCSI
// address, makes one current and sends it every command of the program.
//
// One header, many source files: each section below names the file that defines it.
// Members are public: the windows read and set the flags and the last-command record directly.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "drive/AnswerView.h"
#include "drive/CdbTemplates.h"
#include "drive/CommandRecord.h"
#include "drive/DriveEntry.h"
#include "drive/ErrCodeException.h"
#include "drive/HiTimer.h"
#include "drive/IdentifyParser.h"
#include "drive/KStack.h"
#include "drive/RegionState.h"
#include "drive/OSInfo.h"
#include "drive/WritePattern.h"
#include "platform/ScsiDevice.h"
#include "platform/aspi/wnaspi32.h"

namespace velkor {

// How the drive object reaches the drives (constructor argument).
enum class InterfaceMode : int32_t {
    AspiWhenAvailable = 1,  // ASPI when the ASPI layer is usable, else pass-through
    PassThrough = 2,        // pass-through (SPTI)
};

// Closes a library opened with dlopen.
struct LibraryCloser {
    void operator()(void* handle) const;
};
using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

class AtapiDevice {
public:
    static constexpr int kMaxDrives = 16;
    static constexpr uint32_t kInitialBufferSize = 0x18000;  // 98304
    static constexpr float kDefaultTimeout = 108000.0f;
    static constexpr uint32_t kTimeoutError = 121;  // LastError of a command that timed out

    // Builds the timers, runs Init and finds the drives; on return no drive is open.
    explicit AtapiDevice(InterfaceMode mode);
    ~AtapiDevice();
    AtapiDevice(const AtapiDevice&) = delete;
    AtapiDevice& operator=(const AtapiDevice&) = delete;

    // ---- Construction, buffers and flags (AtapiDeviceCore.cpp) --------------------------------
    void Init();
    // Frees both data buffers, the saved throw flags and the command log.
    void FreeBuffers();
    // Makes the read buffer at least n bytes and n bytes long in use. Growing does not keep the
    // contents; a failed growth keeps the old buffer and gives false.
    bool EnsureReadBuffer(uint32_t n);
    bool EnsureWriteBuffer(uint32_t n);
    uint32_t GetReadLength() const { return ReadLength; }
    uint32_t GetWriteLength() const { return WriteLength; }
    // Save and clear / restore the throw flag (only while SaveThrowFlag is set).
    void SuspendExceptions();
    void RestoreExceptions();

    // ---- Discovery and selection (AtapiDeviceDiscovery.cpp) -----------------------------------
    void ScanDrives();
    void ScanSPTI();
    // Opens the drive of entry's root path and reads its SCSI address into the entry; a drive
    // whose address cannot be read gets the made-up host adapter 2 + madeUpCount (counted up).
    void GetScsiAddress(DriveEntry& entry, int& madeUpCount);
    void QueryStorageDescriptor(DriveEntry& entry);
    // Orders the present entries by (host adapter, path, target, LUN); equal addresses keep
    // their order.
    void SortDrives();
    uint16_t GetDriveCount() const { return DriveCount; }
    bool IsDrivePresent(int i) const;
    // Makes entry i the current drive; false (and nothing changed) when it cannot.
    bool SelectDrive(int16_t i);
    // Closes the current drive's device; CurrentDrive stays.
    void CloseDrive();

    // ---- Command transport (AtapiDeviceTransport.cpp) ----------------------------------------
    // Sends cdb to the current drive; data comes from the write buffer (Out) or lands in the
    // read buffer (In). True when the drive completed the command; the outcome is LastCommand.
    bool ExecuteCommand(const Cdb12& cdb, TransferDirection direction, uint32_t length);
    // Appends a copy of LastCommand to the log (when LogEnabled).
    void LogCommand();
    void SetTimeout(float seconds);
    // The pass-through path of ExecuteCommand.
    bool ExecuteSpti(const Cdb12& cdb, TransferDirection direction, uint32_t length);
    // Writes a failed record for cdb, logs it and raises code in throw mode; gives false.
    bool FailCommand(const Cdb12& cdb, CommandStatus status, DeviceErrorCode code);
    // True while no drive can take a command on the transport in use.
    bool NoDriveOpen() const;

    // ---- ASPI manager (AtapiDeviceAspi.cpp) ---------------------------------------------------
    bool IsASPIAvailable();
    bool LoadASPI();
    void UnloadASPI();
    void ScanASPI();
    // The ASPI path of ExecuteCommand, with its retries.
    bool ExecuteAspi(const Cdb12& cdb, TransferDirection direction, uint32_t length);
    // Tells the ASPI manager the time-out of every adapter, target and unit.
    void SendAspiTimeout(float seconds);
    // The manager's errno of the calling thread's last request (0 when it cannot say).
    uint32_t AspiLastError() const;

    // ---- Standard command builders (AtapiDeviceCommands.cpp) ----------------------------------
    // Each builds its block (drive/CdbTemplates.h) and sends it; true when the drive completed
    // it. Data in lands in the read buffer, data out is taken from the write buffer. Only
    // Read10, ReadCD and Write10 grow their buffer; a command that cannot be built (a READ CD
    // field combination without a size, a count beyond its field) or whose buffer cannot grow
    // fails without being sent.
    bool CloseTrackSession(uint32_t immed, uint32_t track, uint32_t session, uint32_t number, uint32_t control);
    bool FormatUnit(uint32_t cmpList, uint32_t control, uint32_t length);
    bool GetConfiguration(uint32_t rt, uint32_t feature, uint32_t alloc, uint32_t control);
    bool GetEventStatus(uint32_t polled, uint32_t classRequest, uint32_t alloc, uint32_t control);
    bool GetPerformance(uint32_t dataType, uint32_t lba, uint32_t maxDescriptors, uint32_t type, uint32_t control,
                        uint32_t alloc);
    bool Inquiry(uint32_t cmdDt, uint32_t evpd, uint32_t page, uint32_t alloc, uint32_t control);
    bool ModeSelect10(uint32_t sp, uint32_t length, uint32_t control);
    bool ModeSense10(uint32_t dbd, uint32_t pageControl, uint32_t page, uint32_t alloc, uint32_t control);
    bool Read10(uint32_t fua, uint32_t lba, uint32_t blocks, uint32_t control);
    bool ReadCapacity();
    bool ReadCD(uint32_t sectorType, uint32_t lba, uint32_t blocks, uint32_t sync, uint32_t headers,
                uint32_t userData, uint32_t edc, uint32_t c2, uint32_t subchannel, uint32_t control);
    bool ReadDiscInfo(uint32_t alloc, uint32_t control);
    bool ReadDVDStructure(uint32_t address, uint32_t layer, uint32_t format, uint32_t alloc, uint32_t agid,
                          uint32_t control);
    bool ReadFormatCapacities(uint32_t alloc, uint32_t control);
    bool ReadTOC(uint32_t msf, uint32_t format, uint32_t track, uint32_t alloc, uint32_t control);
    bool ReadTrackInfo(uint32_t addressType, uint32_t number, uint32_t alloc, uint32_t control);
    bool ReportKey(uint32_t lba, uint32_t keyClass, uint32_t alloc, uint32_t agid, uint32_t keyFormat,
                   uint32_t control);
    bool Seek10(uint32_t lba, uint32_t control);
    bool SendKey(uint32_t keyClass, uint32_t length, uint32_t agid, uint32_t keyFormat, uint32_t control);
    bool SetCDSpeed(uint32_t rotation, uint32_t readSpeed, uint32_t writeSpeed, uint32_t control);
    bool StartStopUnit(uint32_t immed, uint32_t powerCondition, uint32_t loej, uint32_t start);
    bool SynchronizeCache(uint32_t immed, uint32_t lba, uint32_t blocks, uint32_t control);
    bool TestUnitReady();
    bool Write10(uint32_t fua, uint32_t lba, uint32_t blocks, uint32_t control, uint32_t blockSize);
    // Bytes per sector of a READ CD answer; -1 for a combination the command does not allow.
    static int32_t ReadCDSectorSize(uint32_t sectorType, uint32_t fields, uint32_t c2);
    // Sends a built command as it is; false without sending when there is none.
    bool SendCommand(const CommandSpec& spec);
    bool SendCommand(const std::optional<CommandSpec>& spec);
    // The answer of the last data-in command that asked for `asked` bytes, bounded by what was
    // asked, what the drive moved and the read buffer in use.
    AnswerView LastAnswer(uint32_t asked) const;

    // ---- Vendor commands (AtapiDeviceVendor.cpp) ----------------------------------------------
    // The chipset's DF/F3 commands and READ BUFFER mode 1; true when the command succeeded.
    bool VendorReadMediaID();
    // True when the command succeeded and some byte of the 128 is not zero.
    bool ReadFlashID();
    bool ReadBuffer(uint32_t offset, uint32_t length);
    bool ReadLaserPower(uint32_t p1, uint32_t p2);
    bool VendorReadMemory(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4);
    bool VendorDF90(uint32_t p1, uint32_t p2);
    bool VendorSeek(uint32_t p1, uint32_t p2, uint32_t p3);
    bool VendorDF07(uint32_t p1);
    bool VendorDF01(uint32_t p1);
    bool VendorDF97(uint32_t p1, uint32_t p2);
    bool VendorDF98(uint32_t p1);
    bool VendorDF82(uint32_t p1);
    bool ReadScanCounters();
    bool ReadScanPosition();
    bool VendorF30E(uint32_t p1);
    bool SetBookType(uint32_t p1, uint32_t p2);
    bool GetBookType();
    // True when the drive rejects DF 00 0F FF with sense key 5: the firmware has the book-type
    // function. False when it accepts it or fails otherwise.
    bool ProbeBookType();
    bool ReadMediaList(uint32_t p1, uint32_t p2);

    // ---- Disc and drive identification (AtapiDeviceIdentify.cpp) ------------------------------
    // Codes are those of drive/IdentifyParser.h (disc_type, drive_type). Every answer is read
    // within what the drive announced, what was asked and what it moved.
    // Costs count the commands a ready drive gets: a readiness wait sends TEST UNIT READY every
    // 0.3 s until the drive is ready (at most the bound given) and once more; a unit attention
    // adds repeats of TEST UNIT READY. Each query sends again: a caller keeps what it needs.
    // INQUIRY of the current drive into Vendor, Product, Revision and VendorSpecific; true when
    // vendor or product holds something. 1 command.
    bool ReadInquiry();
    // The last step of discovery: identifies every present entry in turn (INQUIRY, CD-R
    // writing, drive type). 5-15 commands a drive (INQUIRY is tried up to 10 times).
    void IdentifyDrives();
    // DriveTypeCode of the current drive: 0 when the capabilities page cannot be read.
    // 2-3 commands.
    uint8_t GetDriveType();
    // Stores GetDriveType() and its name in entry i; false for an index outside the table.
    // GetDriveType's cost.
    bool SetDriveType(int i);
    // DiscTypeCode of the loaded disc, after waiting for readiness: 0 no medium, 1 unknown.
    // Waits up to 120 s for readiness, then 4-6 commands (none without a medium).
    uint8_t GetDiscType();
    const char* GetDiscTypeName();  // GetDiscType's cost
    // The DiscTypeCode the DVD book type alone gives (0, 1 or 15-21), no profile check.
    // Waits up to 120 s for readiness, then 1 command (none without a medium).
    uint8_t GetBookTypeCode();
    bool CanWriteCDR();  // 1 command
    // Layers of a DVD (1-4), 0 on failure. 1 command.
    uint8_t GetLayerCount();
    bool IsDiscComplete();  // 1 command
    bool IsDiscBlank();     // 1 command
    // GetDiscType's cost, then up to 2 commands.
    bool IsFormatted();
    // The type of the current capacity descriptor READ FORMAT CAPACITIES reports: 1 unformatted,
    // 2 formatted, 3 no medium; nothing when it cannot be read. 1 command.
    std::optional<uint8_t> GetCapacityDescriptorType();
    bool IsMRWFormatted();  // 1 command
    // ATIP lead-in start (which 1) or last possible lead-out start (any other) as the decimal
    // number mm*10000 + ss*100 + ff, from the ATIP or else the disc information; 0 on failure.
    // 1-2 commands.
    uint32_t GetATIPTime(int which);
    // The times as "mm:ss:ff", digits grouped from the left ("0::" for 0). 1-2 commands.
    std::string GetLeadInText();
    std::string GetLeadOutText();
    // 0 unknown, 1 cyanine, 2 phthalocyanine, 3 phase change; code 99 detects the disc first
    // (GetDiscType's cost). Then 0-2 commands.
    uint8_t GetDiscMaterial(uint8_t code);
    // The DVD+R/+RW manufacturer id (at most 8 characters), its media type id and revision (at
    // most 4), the 12-character id of a DVD-R/-RW; empty when they cannot be read. Each costs
    // GetDriveType's and GetDiscType's (a readiness wait of up to 120 s), then 1-2 commands.
    std::string GetDVDManufacturerID();
    std::string GetDVDMediaTypeID();
    std::string GetDVDMediaID12();
    // The DVD+R/+RW ids in the physical format, byte for byte (other discs hold something else
    // there); nothing when the answer does not hold them. Two discs whose ids show the same
    // text may differ here. 1 command.
    std::optional<PlusMediaId> GetDVDPlusMediaID();
    // The media id as the windows show it; code 99 detects the disc first. Up to 3 disc-type
    // detections (each with its readiness wait of up to 120 s) and up to 34 commands in all.
    std::string GetMediaIDText(uint8_t code);
    // The maker of the disc, "" when none is known (never null); code 99 detects the disc
    // first. Waits up to 60 s for readiness, then up to 35 commands, on a DVD with up to 3
    // disc-type detections (each with its readiness wait of up to 120 s).
    const char* GetManufacturer(uint8_t code);

    // ---- Capacity, track, session and TOC queries (AtapiDeviceCapacity.cpp) -------------------
    // Block counts and LBAs of the loaded disc; 0 on failure (-1 for a next writable address).
    // A size that would come out below zero is a failure too. Costs are counted as above.
    uint32_t GetLastTrackNumber();        // last track of the last session; 1 command
    uint32_t GetLastSessionLastTrack();   // the same
    uint32_t GetLastSessionFirstTrack();  // 1 command
    uint32_t GetSessionCount();           // 1 command
    bool IsLastSessionClosed();           // 1 command
    uint32_t GetTrackStart(uint32_t n);   // 1 command
    uint32_t GetTrackSize(uint32_t n);    // 1 command
    uint32_t GetLastTrackSize();          // 2 commands
    // -1 on a complete disc (without reading the track) and on failure. 1-2 commands.
    int32_t GetNextWritableAddress(uint32_t n);
    int32_t GetLastTrackNWA();  // 2-3 commands
    // The last track's number when it is blank with a valid next writable address; else 0.
    // 2 commands.
    uint32_t GetBlankTrack();
    uint32_t GetCurrentCapacity();  // 1 command
    // The current capacity of unformatted media; else the first descriptor of format type
    // 10h, 15h, 26h or 00h (in that order of preference); else the current capacity.
    // 1 command.
    uint32_t GetFormattedCapacity();
    // Layer 0 of a dual-layer DVD; 0 without a command when dual is false. 0-1 commands.
    uint32_t GetLayer0Size(bool dual);
    // The last possible lead-out start as an LBA; 0 when it cannot be read. 1-2 commands.
    uint32_t GetCDLength();
    // Raw capacity in blocks: GetDriveType's and GetDiscType's costs (a readiness wait of up
    // to 120 s), then up to 6 commands.
    uint32_t GetCapacity();
    // Recorded end of the disc: GetDiscType's cost, then 1-4 commands.
    uint32_t GetDiscSize();
    // GetDiscType's cost, then on a CD GetCDFreeBlocks' cost, on a DVD up to 7 commands (on a
    // DVD+RW up to 4 and a second disc-type detection).
    uint32_t GetFreeBlocks();
    // Waits up to 60 s for readiness, then 1-11 commands, which may include a disc-type
    // detection (its own readiness wait of up to 120 s).
    uint32_t GetCDFreeBlocks();
    // Read and write speed of the first write speed descriptor, kB/s; the write speed is 0
    // for a drive that does not write CD-R. 1 command, and 1-2 for the write speed.
    double GetMaxReadSpeed();
    double GetMaxWriteSpeed();
    // From the full TOC: the start of session n's first track, the length of its last track.
    // 1 command.
    uint32_t GetSessionStart(uint32_t n);
    uint32_t GetSessionLastTrackLength(uint32_t n);
    // The track total the disc information shows (see AtapiDeviceCapacity.cpp); 0 when the
    // answer holds no count. 1-3 commands.
    uint32_t GetTrackCount();

    // ---- Speed, write parameters, region, tray and unit control (AtapiDeviceControl.cpp) ------
    // Repeats TEST UNIT READY while the drive reports a unit attention. False when no drive is
    // open (nothing reaches a drive) or the attention does not clear within 1000 tries.
    bool WaitNoUnitAttention();
    // SET CD SPEED: the maximum (FFFFh) when max, else the factors times 176 kB/s (1385 for
    // a DVD), each cut to 16 bits.
    bool SetSpeed(bool max, bool dvd, uint32_t readX, uint32_t writeX);
    // MODE SENSE(10) of the write parameters page, the fields changed, MODE SELECT(10) back.
    // Nothing is written when the page cannot be read. keepBufe keeps the drive's BUFE;
    // subHeader, when given, holds 4 bytes. 1-2 commands.
    bool SetWriteParameters(int bufe, int lsv, int testWrite, int writeType, int multiSession, int fp,
                            int copy, int trackMode, int dataBlockType, int linkSize, int sessionFormat,
                            uint32_t packetSize, uint32_t pauseLength, bool keepBufe,
                            const uint8_t* subHeader);
    // One of the recording modes 0-13 (false without a command for any other).
    bool SetWriteMode(int mode, bool testWrite, uint32_t packetSize, uint32_t pauseLength, bool keepBufe);
    // The media event's tray-open bit; a tray state that cannot be read is neither open nor closed.
    // 1 command each.
    bool IsTrayOpen();
    bool IsTrayClosed();
    bool LoadTray();
    bool EjectTray();
    bool StopUnit();
    bool StartUnit();

    // ---- DVD region (AtapiDeviceRegion.cpp) ---------------------------------------------------
    // SEND KEY with the region (1-8) as the preferred drive region; false without a command
    // outside 1-8. The drive counts the change against the user's changes.
    bool SetRegion(int region);
    // REPORT KEY: the region 1-8 (the highest of several), 0 when none is set, -1 on failure.
    // 1 command.
    int GetRegion();
    // REPORT KEY: the RPC state; nothing when the command fails or the answer is too short.
    // 1 command.
    std::optional<RpcState> ReadRpcState();

    // ---- Timed transfer runs and test helpers (AtapiDeviceTimedRuns.cpp) ---------------------
    // count READ(10)s of blocks sectors from lba on one prepared request, timed by TestTimer:
    // kB/s, or 0 when a request fails or the run cannot be made (no drive, blocks outside
    // 1-255 or beyond the read buffer, count 0, no time measured). Before the run: SEEK(10)
    // and, past LBA 32, a run-in READ(10) of the 32 blocks before lba.
    double ReadRate(uint32_t lba, uint32_t count, uint32_t blocks);
    // The same with WRITE(10) from the write buffer; restamp re-stamps the pattern for each
    // request's LBA with checksum. A drive busy with an earlier write (02/04/07, 02/04/08)
    // gets the request again, for at most a minute.
    double WriteRate(uint32_t lba, uint32_t count, uint32_t blocks, bool restamp, int32_t checksum);
    // Waits for the unit to become ready, at most seconds (0 or less: a long bound). False on
    // time-out, on a transport failure and when no drive is open; true also without a medium.
    // TEST UNIT READY every 0.3 s while the drive is becoming ready, and once more: 2 commands
    // for a ready drive.
    bool WaitReady(int seconds);
    // Laser power decay in percent from ReadLaserPower(0, flag): CD values when cd is 1, DVD
    // values otherwise; -1 on failure or when the first value is 0. 1 command.
    double GetLaserDecay(int cd, uint32_t flag);
    // FORMAT UNIT with the quick-format list, waiting for completion.
    bool QuickFormat();
    // Fills or re-stamps count sectors of the write buffer (see WritePattern.h).
    int32_t FillWritePattern(int32_t checksum, uint32_t count, uint32_t lba, bool random, bool reuse);
    static uint16_t Checksum16(const uint8_t* data, size_t n);
    // Finds the ATA IDENTIFY block in a dump of the drive's memory and copies its first 178
    // bytes into the cleared read buffer. A unit-attention wait, then up to 8192 memory reads
    // of 128 bytes (16 banks of 64 KiB), ending at the first that fails.
    bool ReadIdentifyBlock();

    // ---- Sense texts, lookups and accessors (AtapiDeviceAccessors.cpp) ------------------------
    // The last command's sense (all 0 after a command that succeeded).
    bool SenseIs(uint8_t key, uint8_t asc, uint8_t ascq) const;
    bool SenseKeyAscIs(uint8_t key, uint8_t asc) const;  // any ASCQ
    bool SenseKeyIs(uint8_t key) const;
    std::string GetSenseCode() const;  // "052400"
    std::string GetSenseText() const;  // FormatSense of the last sense
    // "023A00 MEDIUM NOT PRESENT"; the digits and a blank alone for a sense without a text.
    static std::string FormatSense(uint8_t key, uint8_t asc, uint8_t ascq);
    static const char* DriveTypeName(uint8_t code);
    static const char* DiscTypeName(uint8_t code);
    static const char* FindCDRManufacturer(uint32_t leadInStart);  // decimal mmssff
    static const char* FindFlashChip(uint8_t makerId, uint8_t deviceId);  // null when unlisted
    const char* GetVendor() const { return Vendor; }
    const char* GetProduct() const { return Product; }
    const char* GetRevision() const { return Revision; }
    // The current drive's entry; null while none is selected.
    DriveEntry* GetSelectedDrive();
    const DriveEntry* GetSelectedDrive() const;
    // Entry i when i is below the drive count and present; else null.
    DriveEntry* GetDrive(int i);
    uint8_t* GetReadBuffer() { return ReadBuf.get(); }
    uint8_t* GetWriteBuffer() { return WriteBuf.get(); }
    // Big-endian values at pos of the read buffer; 0 for bytes beyond it.
    uint32_t GetBE32(uint32_t pos) const;
    uint32_t GetBE24(uint32_t pos) const;
    uint16_t GetBE16(uint32_t pos) const;
    // Stores the low 32 or 24 bits of value big-endian at pos of the write buffer; nothing
    // beyond it is written.
    void PutBE32(uint32_t pos, uint32_t value);
    void PutBE24(uint32_t pos, uint32_t value);

    // ---- Members --------------------------------------------------------------------------------
    HiTimer TestTimer;     // timed transfer runs and ready waits
    HiTimer CommandTimer;  // each command, for CommandRecord::Seconds
    ScsiRequest PassThrough;               // the pass-through request of the current command
    SRB_ExecSCSICmd ExecSrb{};  // the ASPI execute request of the current command (80 bytes on
                                // a 32-bit build; its two pointers widen it on a 64-bit one)
    GetASPI32SupportInfoFn GetSupportInfoEntry = nullptr;
    SendASPI32CommandFn SendCommandEntry = nullptr;
    // Our library's errno of the last request that failed short of the drive; none in a
    // manager that lacks it.
    VelkorAspiLastErrorFn LastErrorEntry = nullptr;
    uint16_t DriveCount = 0;
    LibraryHandle AspiModule;  // the loaded ASPI library, or none
    int16_t CurrentDrive = -1;
    char Vendor[9] = {};
    char Product[17] = {};
    char Revision[5] = {};
    char VendorSpecific[17] = {};
    std::array<DriveEntry, kMaxDrives> Drives{};
    float Timeout = kDefaultTimeout;  // seconds
    uint32_t LastError = 0;           // errno of the last failed request on either transport; 121 time-out
    int16_t HostAdapter = -1;
    int16_t Target = -1;
    int16_t Lun = -1;
    int16_t PathId = -1;
    std::unique_ptr<ScsiDevice> DeviceHandle;  // the current drive's open device, or none
    std::unique_ptr<uint8_t[]> ReadBuf;
    std::unique_ptr<uint8_t[]> WriteBuf;
    uint32_t ReadLength = 0;
    uint32_t WriteLength = 0;
    uint32_t ReadBufSize = 0;
    uint32_t WriteBufSize = 0;
    std::unique_ptr<KStack> ThrowStack;
    OSInfo OsInfo;
    InterfaceMode Mode;
    uint8_t UseAspi = 0;
    uint8_t AspiAvailable = 0;
    std::deque<CommandRecord> CommandLog;
    uint32_t LogLimit = 4096;
    uint8_t LogEnabled = 0;
    uint8_t SaveThrowFlag = 1;
    uint8_t ThrowOnError = 0;
    uint8_t SpareFlag = 0;
    CommandRecord LastCommand;
    PatternRandom PatternSource;  // random payload of the write pattern
};

// Allocation of the data buffers; tests replace it to see a failed allocation.
using BufferAllocator = std::unique_ptr<uint8_t[]> (*)(uint32_t size);
// Installs allocator (nullptr restores the default) and returns the previous one.
BufferAllocator InstallBufferAllocator(BufferAllocator allocator);

}  // namespace velkor
