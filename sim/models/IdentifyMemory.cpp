/*
 * Builds the 512-byte IDENTIFY PACKET DEVICE block from a drive model's identity and ATA words,
 * and copies it into the model's vendor memory. IdentifyPacketData writes each field through
 * PutWord and PutText, and any word it does not set stays zero. PlaceIdentifyBlock stores a
 * snapshot, so later changes to the model do not reach the stored block.
 */
#include "sim/models/IdentifyMemory.h"

#include <algorithm>
#include <string>

namespace velkor {

namespace {
void PutWord(std::array<uint8_t, kIdentifyBlockLength>& b, size_t word, uint16_t value) {
    b[2 * word] = static_cast<uint8_t>(value);
    b[2 * word + 1] = static_cast<uint8_t>(value >> 8);
}

// An ATA text field of `words` words, blank-padded, two characters per word.
void PutText(std::array<uint8_t, kIdentifyBlockLength>& b, size_t firstWord, size_t words, std::string text) {
    // Pads or cuts the text to exactly two characters per word, so "1.00" given 4 words becomes 8
    // characters ending in four blanks.
    text.resize(words * 2, ' ');
    for (size_t i = 0; i < words; ++i) {
        PutWord(b, firstWord + i,
                static_cast<uint16_t>(static_cast<uint8_t>(text[2 * i]) << 8 | static_cast<uint8_t>(text[2 * i + 1])));
    }
}

std::string Padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}
}  // namespace

std::array<uint8_t, kIdentifyBlockLength> IdentifyPacketData(const DriveModel& model) {
    std::array<uint8_t, kIdentifyBlockLength> b{};
    PutWord(b, 0, 0x85C0);                                // ATAPI, CD/DVD, removable, 12-byte packets
    PutText(b, 10, 10, "SIM" + Padded(model.Revision, 4));  // serial number
    PutText(b, 23, 4, Padded(model.Revision, 4));        // firmware revision, then blanks
    PutText(b, 27, 20, Padded(model.Vendor, 8) + " " + model.Product);
    const AtaIdentity& ata = model.Ata;
    PutWord(b, 49, ata.Capabilities);
    PutWord(b, 53, ata.ValidFields);
    PutWord(b, 63, ata.MultiwordDma);
    PutWord(b, 64, ata.PioModes);
    for (size_t i = 0; i < ata.CycleTimes.size(); ++i) PutWord(b, 65 + i, ata.CycleTimes[i]);
    PutWord(b, 80, ata.MajorVersion);
    PutWord(b, 82, ata.CommandSets);
    PutWord(b, 88, ata.UltraDma);
    return b;
}

void PlaceIdentifyBlock(DriveModel& model, uint32_t bank, uint32_t offset) {
    const auto block = IdentifyPacketData(model);
    // Bank 2 with offset 0x4A30 gives byte 0x24A30. Memory grows with zeros to end at least 512
    // bytes past it, and any bytes already there are overwritten.
    const size_t at = static_cast<size_t>(bank) * 0x10000 + offset;
    auto& memory = model.VendorCommands.Memory;
    if (memory.size() < at + block.size()) memory.resize(at + block.size(), 0);
    std::copy(block.begin(), block.end(), memory.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace velkor
