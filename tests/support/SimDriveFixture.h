// A test with one simulated drive and the drive object on it. Use puts a drive with a disc
// into a machine of its own (a fresh virtual clock and bus each time, so a test may switch
// drives), builds the drive object, selects the drive and clears its command log. Before the
// first Use the machine is there, empty, for tests that add drives themselves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "drive/AtapiDevice.h"
#include "sim/SimMachine.h"
#include "sim/models/Profiles.h"

namespace velkor {

class SimDriveFixture : public ::testing::Test {
protected:
    // A machine without drives, for tests that add their own.
    SimDriveFixture() : machine_(std::make_unique<SimMachine>()) {}

    void Use(DriveModel drive, DiscModel disc, InterfaceMode mode = InterfaceMode::PassThrough) {
        device_.reset();
        drive_.reset();
        machine_.reset();
        machine_ = std::make_unique<SimMachine>();
        drive_ = machine_->AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, std::move(drive), std::move(disc));
        device_ = std::make_unique<AtapiDevice>(mode);
        ASSERT_TRUE(device_->SelectDrive(0));
        drive_->ClearLog();
    }
    // Named drive and disc profiles (sim/models/Profiles.h).
    void Use(const char* driveName, const char* discName, InterfaceMode mode = InterfaceMode::PassThrough) {
        Use(DriveNamed(driveName), DiscNamed(discName), mode);
    }
    // A drive with its medium present and no disc model loaded, for tests of the transport.
    void Use(DriveModel drive) {
        device_.reset();
        drive_.reset();
        machine_.reset();
        machine_ = std::make_unique<SimMachine>();
        drive_ = machine_->AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0}, std::move(drive));
        device_ = std::make_unique<AtapiDevice>(InterfaceMode::PassThrough);
        ASSERT_TRUE(device_->SelectDrive(0));
        drive_->ClearLog();
    }
    // Profiles by name; a name no profile has ends the test with that name (gtest reports the
    // exception) instead of reading an empty result.
    static DriveModel DriveNamed(const char* name) {
        if (auto drive = DriveProfile(name)) return std::move(*drive);
        throw std::invalid_argument(std::string("no simulated drive profile \"") + name + "\"");
    }
    static DiscModel DiscNamed(const char* name) {
        if (auto disc = DiscProfile(name)) return std::move(*disc);
        throw std::invalid_argument(std::string("no simulated disc profile \"") + name + "\"");
    }
    // The command block the drive got last.
    Cdb12 LastSent() const { return drive_->Log().back().Cdb; }

    // Declared in this order so that the drive object goes first and the machine last.
    std::unique_ptr<SimMachine> machine_;
    std::shared_ptr<SimDrive> drive_;
    std::unique_ptr<AtapiDevice> device_;
};

}  // namespace velkor
