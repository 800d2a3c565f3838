// The drive bus shared between a worker that sends commands and the main thread that looks at
// the drives or installs another bus. Runs under ThreadSanitizer too (label tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "drive/AtapiDevice.h"
#include "sim/SimMachine.h"

namespace velkor {
namespace {

TEST(DriveBusThreads, CommandsGoOnWhileAnotherThreadReinstallsAndQueriesTheBus) {
    SimMachine machine;
    machine.AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0});
    std::shared_ptr<DriveBus> first = CurrentDriveBus();
    // A new bus each time, with a drive at the same address so that every command finds one;
    // the bus it replaces is freed as soon as nobody uses it.
    auto newBus = [] {
        auto bus = std::make_shared<SimBus>();
        bus->AddDrive("/dev/sr0", ScsiAddress{0, 0, 0, 0})->SetMediumPresent(true);
        return bus;
    };

    // The ASPI path asks the installed bus for the drive on every command.
    AtapiDevice device(InterfaceMode::AspiWhenAvailable);
    ASSERT_EQ(device.UseAspi, 1);
    ASSERT_TRUE(device.SelectDrive(0));

    // The worker sends until the main thread has replaced the bus 300 times; the main thread
    // starts once the first command went out, so the two overlap.
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    int failed = 0;
    std::thread worker([&] {
        while (!stop) {
            if (!device.TestUnitReady() || !device.Inquiry(0, 0, 0, 36, 0)) ++failed;
            ++sent;
        }
    });
    while (sent == 0) std::this_thread::yield();
    for (int swap = 0; swap < 300; ++swap) {
        InstallDriveBus(newBus());
        std::shared_ptr<DriveBus> bus = CurrentDriveBus();
        for (const std::string& root : bus->ListCdRoots()) EXPECT_TRUE(bus->QueryAddress(root));
    }
    stop = true;
    worker.join();
    InstallDriveBus(first);
    EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace velkor
