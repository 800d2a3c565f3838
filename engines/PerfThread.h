// The performance page's worker: a spin-up read, then the test or set of tests the record's
// TestKind chooses: the transfer-rate curve (reading, or writing a blank disc) and the seek
// tests (full stroke, one third of the stroke, random, layer jump).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engines/DiscFormat.h"
#include "engines/EngineThread.h"
#include "engines/PerfParam.h"
#include "engines/SeekRandom.h"

namespace velkor {

class PerfThread : public EngineThread {
public:
    // Copies the record; Start runs the tests.
    explicit PerfThread(const PerfParam* param);
    ~PerfThread() override;

    // Results, written by the worker and read by its hand-overs (and by the owner once the
    // worker ended).
    uint8_t DiscType = 0;
    float TxStartX = 0, TxEndX = 0;      // first and latest rate (X)
    float MaxRandMs = 0, AvgRandMs = 0;  // random seeks; the layer-jump test's results too
    float Max13Ms = 0, Avg13Ms = 0;
    float MaxFullMs = 0, AvgFullMs = 0;
    float Progress = 0;      // percent
    int32_t SeekTarget = 0;  // the current random target
    float CurX = 0;          // the current rate (X)
    uint32_t PointCount = 0; // rate points measured after the first
    float SumX = 0, AvgX = 0;
    float DvdPosGB = 0;      // end of the current DVD point's stretch, GiB

protected:
    void Execute() override;

    void ResetResults();
    void SpinUp();
    void TestFullSeek();
    void Test13Seek();
    void TestRandSeek();
    void TestLTLSeek();
    void TestTxRate();
    void ReadRateCD();
    void ReadRateDVD();
    void WriteRateCD();
    void WriteRateDVD();
    // The status setter and stop flag for formatting a rewritable DVD before the write test.
    FormatHooks FormatSteps();

    // Hand-overs to the window's thread; the worker waits for each.
    void ShowFull();
    void Show13();
    void ShowRand();
    void ShowLTL();
    void ShowProgress();
    void ShowTxStart();
    void ShowTxEnd();
    void AddTxPoint();

private:
    // One point of a transfer-rate curve: transfers of Blocks sectors; WarmUps transfers before
    // the start point; a point after PerPoint untimed transfers, measured over TimedCount timed
    // ones; Unit kB/s make 1X.
    struct TxGeometry {
        uint32_t Blocks, WarmUps, PerPoint, TimedCount;
        float Unit;
        bool Dvd;
    };
    // 25-sector transfers make a CD minute of 4500 sectors per point; 32-sector ones 12800 DVD
    // sectors (25 MiB).
    static constexpr TxGeometry kCdRead{25, 272, 150, 30, 150.0f, false};
    static constexpr TxGeometry kDvdRead{32, 512, 340, 60, 1350.0f, true};
    static constexpr TxGeometry kCdWrite{25, 30, 150, 30, 150.0f, false};
    static constexpr TxGeometry kDvdWrite{32, 60, 340, 60, 1350.0f, true};
    static constexpr uint16_t kMaximumSpeed = 0xFFFF;  // SET CD SPEED: as fast as the drive can
    static constexpr double kGiBPerBlock = 2048.0 / (1 << 30);
    enum class SeekKind { Full, Third, Random };
    enum class Ended { Done, Failed, Cancelled };

    // Track 1's start plus its size; nothing when the drive did not answer the track query
    // (its failure stays in the last command's record).
    std::optional<int64_t> FirstTrackEnd();
    // The shared seek end of the stroke and random tests; nothing when the track query failed.
    std::optional<int64_t> SeekEnd(bool third);
    // The first seek to the start, ten untimed and a hundred timed seeks to target(i, timed);
    // average and maximum in ms on success. Shows the failure or cancel status itself.
    Ended TimedSeeks(int64_t (PerfThread::*target)(int i, bool timed), float& avgMs, float& maxMs);
    int64_t StrokeTarget(int i, bool timed);
    int64_t RandomTarget(int i, bool timed);
    int64_t LayerTarget(int i, bool timed);
    void RunSeekTest(SeekKind kind);
    // The disc is a DVD (its code above the CDs'): DVD speeds, sizes and labels.
    bool OnDvd() const;
    // A test that could not run: its cause in the status, and the run counts as failed.
    void Refuse(const std::string& cause);
    // The last command failed: its cause in the status.
    void ShowCommandFailure();
    // One seek test's average and maximum, in ms, to their labels.
    void ShowSeekResult(std::string_view avgLabel, float avgMs, std::string_view maxLabel, float maxMs);

    void ReadRate(const TxGeometry& g);
    void WriteRate(const TxGeometry& g);
    // After the writing: closes the track(s) and the session, then the final status (the cause
    // of a failure when there is one).
    void CloseWriting(std::string cause);
    // A command failed before the measuring loop: flushes the cache, closes what was written.
    void WriteFailed(const std::string& cause, bool written);
    // A counted point of x: the sum, the latest and the average, the DVD position, the chart.
    void AddCountedPoint(float x, const TxGeometry& g, int64_t nwa);
    void ShowProgressAt(uint32_t lba);
    // A drive that refuses to go on with "illegal request" (the address lies beyond the disc),
    // or when reading with "medium error", reached the end of what the disc holds or takes;
    // any other failure (no answer, no permission, the disc gone, not ready) stopped the test.
    static bool ReachedDiscEnd(const AtapiDevice& device, bool reading);
    // Where the disc's readable area ends, in blocks (the read tests never read beyond it).
    uint32_t ReadableEnd();

    PerfParam Prm;
    SeekRandom random_;
    // The seek range of the current test.
    int64_t seekFrom_ = 0, seekTo_ = 0;            // stroke: start and end; random: start, range
    int64_t layer0From_ = 0, layer0Range_ = 0, layer1From_ = 0, layer1Range_ = 0;
};

}  // namespace velkor
