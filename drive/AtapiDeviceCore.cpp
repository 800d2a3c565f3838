// Construction, the data buffers and the flags of the drive object.
#include <cstring>
#include <new>

#include "drive/AtapiDevice.h"

namespace velkor {

namespace {

std::unique_ptr<uint8_t[]> DefaultAllocate(uint32_t size) {
    // nothrow new, value-initialized so a new buffer starts zeroed; a failed allocation yields a
    // null pointer instead of an exception.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]());
}

// Process-wide hook used by Grow and Allocate; InstallBufferAllocator replaces it.
BufferAllocator g_allocate = DefaultAllocate;

// Grows one data buffer. A failed growth keeps the old buffer and its sizes: the command
// that asked for more is refused by ExecuteCommand, and nothing else loses its buffer.
bool Grow(std::unique_ptr<uint8_t[]>& buffer, uint32_t& length, uint32_t& size, uint32_t n) {
    // Enough capacity: only the used length changes, e.g. size 65536 and n 2352 set length to 2352
    // without allocating.
    if (size >= n) {
        length = n;
        return true;
    }
    std::unique_ptr<uint8_t[]> bigger = g_allocate(n);
    if (!bigger) return false;
    // The old contents are not carried over; the new buffer holds whatever the allocator gave it.
    buffer = std::move(bigger);
    length = size = n;
    return true;
}

void Allocate(std::unique_ptr<uint8_t[]>& buffer, uint32_t& length, uint32_t& size, uint32_t n) {
    buffer = g_allocate(n);
    // A failed allocation leaves both sizes 0, and LastAnswer then gives an empty view.
    length = size = buffer ? n : 0;
}

}  // namespace

BufferAllocator InstallBufferAllocator(BufferAllocator allocator) {
    BufferAllocator previous = g_allocate;
    // A null allocator restores the default; the previous one is returned so a caller can put it
    // back.
    g_allocate = allocator ? allocator : DefaultAllocate;
    return previous;
}

AtapiDevice::AtapiDevice(InterfaceMode mode) : Mode(mode) {
    // Init must run first: ScanDrives reads UseAspi, which Init sets.
    Init();
    ScanDrives();
}

AtapiDevice::~AtapiDevice() {
    FreeBuffers();
    UnloadASPI();
    CloseDrive();
}

void AtapiDevice::Init() {
    HostAdapter = Target = Lun = PathId = -1;
    CurrentDrive = -1;
    AspiModule.reset();
    Timeout = kDefaultTimeout;
    DeviceHandle.reset();
    SaveThrowFlag = 1;
    ThrowOnError = 0;
    std::memset(Vendor, 0, sizeof Vendor);
    std::memset(Product, 0, sizeof Product);
    std::memset(Revision, 0, sizeof Revision);

    Allocate(ReadBuf, ReadLength, ReadBufSize, kInitialBufferSize);
    Allocate(WriteBuf, WriteLength, WriteBufSize, kInitialBufferSize);

    LastCommand = CommandRecord{};
    CommandLog.clear();
    LogLimit = 4096;
    LogEnabled = 0;
    ThrowStack = std::make_unique<KStack>();

    AspiAvailable = IsASPIAvailable() ? 1 : 0;
    UseAspi = Mode == InterfaceMode::AspiWhenAvailable ? AspiAvailable : 0;
    // Outside NT, ASPI is used whatever the mode asked for.
    if (!OsInfo.IsNT()) UseAspi = 1;
    UnloadASPI();
    if (UseAspi) LoadASPI();
}

void AtapiDevice::FreeBuffers() {
    ReadBuf.reset();
    WriteBuf.reset();
    ReadLength = WriteLength = ReadBufSize = WriteBufSize = 0;
    ThrowStack.reset();
    CommandLog.clear();
}

bool AtapiDevice::EnsureReadBuffer(uint32_t n) { return Grow(ReadBuf, ReadLength, ReadBufSize, n); }

bool AtapiDevice::EnsureWriteBuffer(uint32_t n) {
    return Grow(WriteBuf, WriteLength, WriteBufSize, n);
}

void AtapiDevice::SuspendExceptions() {
    // With SaveThrowFlag 0, both SuspendExceptions and RestoreExceptions do nothing, so
    // ThrowOnError stays as set.
    if (!SaveThrowFlag) return;
    if (!ThrowStack) ThrowStack = std::make_unique<KStack>();
    ThrowStack->Push(ThrowOnError);
    ThrowOnError = 0;
}

void AtapiDevice::RestoreExceptions() {
    if (!SaveThrowFlag) return;
    // Pops what SuspendExceptions pushed, so the calls must pair in that order; with no stack the
    // flag becomes 0.
    ThrowOnError = ThrowStack ? ThrowStack->Pop() : 0;
}

}  // namespace velkor
