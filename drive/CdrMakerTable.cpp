/*
 * Maps a disc's ATIP lead-in start to the name of its recordable-CD maker, using a fixed table of
 * range starts in ascending order that ends with a sentinel row. Compile-time checks hold the
 * table to the header's row count, its ordering and its name length, so the lookup can rely on
 * them without checking at run time. FindCDRManufacturer walks the rows in order and returns the
 * name of the row whose half-open range holds the value, or the sentinel's name if none does.
 * CdrMakerTable exposes the same static rows for listing. Nothing is allocated and no state
 * changes, so calls need no order.
 */
#include "drive/CdrMakerTable.h"

#include <iterator>
#include <string_view>

namespace velkor {
namespace {

// Each row's range ends where the next row begins, so a maker listed more than once owns several
// separate ranges. The gaps between listed starts belong to the row before them, not to the
// sentinel.
constexpr CdrMakerRow kCdrMakers[] = {
    {964310, "CMC Magnetics Corporation"},
    {964320, "Prodisc Technology Inc."},
    {964330, "RiTEK Corporation"},
    {970000, "Moser Baer India Limited"},
    {970010, "TDK Corporation"},
    {970310, "Sony Corporation"},
    {971000, "RiTEK Corporation"},
    {971500, "TDK Corporation"},
    {971510, "RiTEK Corporation"},
    {971520, "Mitsubishi Chemical Corporation"},
    {971530, "Nan Ya Plastics Corporation"},
    {971600, "RiTEK,PNY,MB India,Gigastorage"},
    {971620, "SHENZHEN SG&SAST DIGITAL OPTICAL DISCS CO.,LTD."},
    {971630, "Grand Advance Technology Ltd."},
    {971700, "Moser Baer India Limited"},
    {971710, "Sky Media Manufacturing SA"},
    {971800, "RiTEK,PNY,MB India,Gigastorage"},
    {971810, "Wealth Fair Investment Limited"},
    {971860, "Taroko International Co., Ltd."},
    {972100, "Intersonic SA"},
    {972110, "CONDOR CD"},
    {972120, "E-Top Navigator Techonolgy Inc."},
    {972130, "Bestdisc Technology Corporation"},
    {972140, "Optical Disc Manufacturing Equipment"},
    {972150, "Sound Sound Multi-Media Development Limited"},
    {972200, "Woongjin Media corp."},
    {972210, "Seantram Technology Inc."},
    {972220, "Advanced Digital Media S.r.l."},
    {972230, "Eximpo"},
    {972240, "CIS Technology Inc."},
    {972250, "Hong Kong Digital Technology Co., Ltd."},
    {972260, "Daxon Inc."},
    {972300, "Matsushita Electric Industrial Co., Ltd."},
    {972310, "Doremi Media Co.,Ltd."},
    {972320, "Nacar Media srl"},
    {972330, "Audio Distributors Co., Ltd."},
    {972340, "Victor Company of Japan, Limited"},
    {972350, "OPTROM.INC."},
    {972360, "Customer Pressing Oosterhout"},
    {972400, "Taiyo Yuden Company Limited"},
    {972410, "SONY Corporation"},
    {972420, "Computer Support Italcard s.r.l."},
    {972430, "Unitech Japan Inc."},
    {972439, "Ramedia"},
    {972440, "kdg mediatech AG"},
    {972450, "Guann Yinn Co.,Ltd."},
    {972460, "Harmonic Hall Optical Disc Ltd."},
    {972500, "TDK Corporation"},
    {972501, "MPO"},
    {972520, "Hitachi Maxell, Ltd."},
    {972530, "Infodisc Technology Co., Ltd."},
    {972540, "Vivastar AG."},
    {972550, "AMS Technology Inc."},
    {972560, "Xcitek Inc."},
    {972600, "Fornet International Pte. Ltd."},
    {972610, "Postech Corporation"},
    {972620, "SKC Co., Ltd."},
    {972630, "Optical Disc Corporation"},
    {972640, "FUJI Photo Film Co., Ltd."},
    {972650, "Lead Data Inc."},
    {972660, "CMC Magnetics Corporation"},
    {972700, "Ricoh Company Limited"},
    {972701, "Digital Storage Technology Co., Ltd."},
    {972710, "Plasmon Data Systems Ltd."},
    {972720, "Princo Corporation"},
    {972730, "Pioneer Video Corporation"},
    {972740, "Eastman Kodak Company"},
    {972750, "Mitsui Chemicals, Inc."},
    {972760, "Ricoh Company Limited"},
    {972800, "Opti.Me.S. S.p.A."},
    {972810, "Gigastorage Corporation"},
    {972820, "Multi Media Masters & Machinary SA"},
    {972830, "Auvistar Industry Co.,Ltd."},
    {972840, "King Pro Mediatek Inc."},
    {972850, "DELPHI TECHNOLOGY INC."},
    {972860, "Friendly CD-Tek Co."},
    {972900, "Taeil Media Co.,Ltd."},
    {972910, "Vanguard Disc Inc."},
    {972920, "Unidisc Technology Co., Ltd."},
    {972930, "Hile Optical Disc Technology Corp."},
    {972940, "Viva Magnetics Limited"},
    {972950, "General Magnetics Ld"},
    {973010, "CDA Datentrager Albrechts GmbH"},
    {973100, "RiTEK Corporation"},
    {973130, "Grand Advance Technology Ltd."},
    {973200, "TDK Corporation"},
    {973210, "Prodisc Technology Inc."},
    {973420, "Mitsubishi Chemicals Corporation"},
    {974220, "Advanced Digital Media S.r.l."},
    {974500, "Fornet International Pte. Ltd."},
    {974510, "Unitech Japan Inc."},
    {974520, "Daxon Technology, Inc."},
    {974540, "CIS Technology Inc."},
    {974550, "Guann Yinn Co.,Ltd."},
    {974560, "Xcitek Inc."},
    {974600, "Taiyo Yuden Company Limited"},
    {974610, "Hong Kong Digital Technology Co., Ltd."},
    {974620, "Multi Media Masters & Machinary SA"},
    {974630, "Computer Support Italcard s.r.l."},
    {974640, "FUJI Photo Film Co., Ltd."},
    {974650, "Auvistar Industry Co.,Ltd."},
    {974660, "CMC Magnetics Corporation"},
    {974710, "Hitachi Maxell, Ltd."},
    {974720, "Princo Corporation"},
    {974740, "Postech Corporation"},
    {974750, "RiTEK Corporation"},
    {974760, "Prodisc Technology Inc."},
    {974800, "Ricoh Company Limited"},
    {974810, "Eastman Kodak Company"},
    {974820, "Plasmon Data Systems Ltd."},
    {974830, "Pioneer Video Corporation"},
    {974840, "Digital Storage Technology Co., Ltd."},
    {974850, "Mitsubishi Chemicals Corporation"},
    {974860, "Lead Data Inc."},
    {974900, "TDK Corporation"},
    {974910, "Gigastorage Corporation"},
    {974920, "King Pro Mediatek Inc."},
    {974930, "Opti.Me.S. S.p.A."},
    {974940, "Victor Company of Japan, Limited"},
    {974950, "Sky Media Manufacturing SA"},
    {974960, "Matsushita Electric Industrial Co., Ltd."},
    {975000, "CONDOR CD"},
    {975010, "Vanguard Disc Inc."},
    {975020, "Mitsubishi Chemicals Corporation"},
    {975030, "CDA Datentrager Albrechts GmbH"},
    {975110, "Grand Advance Technology Ltd."},
    {975120, "Infodisc Technology Co., Ltd."},
    {975150, "Hile Optical Disc Technology Corp."},
    {995974, "Unknown Manufacturer"},
};

// Runs only at compile time, through the static_assert below. Each name must be non-empty and at
// most 47 characters, the header's limit, and the starts must rise strictly from row to row.
constexpr bool RowsAscendingAndNamed() {
    for (std::size_t i = 0; i < std::size(kCdrMakers); ++i) {
        const std::string_view name(kCdrMakers[i].Name);
        if (name.empty() || name.size() > 47) return false;
        // Equal starts are rejected as well as falling ones, because a start equal to the next one
        // would give its row an empty range that no value could reach.
        if (i > 0 && kCdrMakers[i - 1].Start >= kCdrMakers[i].Start) return false;
    }
    return true;
}

// These three checks tie the array to CdrMakerRowCount, which FindCDRManufacturer uses for its
// loop bounds, and pin the last row to the sentinel start 995974. A table edit that would break
// the lookup fails the build.
static_assert(std::size(kCdrMakers) == CdrMakerRowCount);
static_assert(RowsAscendingAndNamed());
static_assert(kCdrMakers[CdrMakerRowCount - 1].Start == 995974);

}  // namespace

// The span views the static array, so it stays valid for the whole program and holds all 129 rows,
// the sentinel included.
std::span<const CdrMakerRow> CdrMakerTable() { return kCdrMakers; }

// A linear scan over the 128 maker rows; because the starts rise strictly, at most one range can
// hold the value. For example, 971650 (97:16:50) falls in [971630, 971700) and gives "Grand
// Advance Technology Ltd.". 975200 falls in [975150, 995974) and gives the last maker, "Hile
// Optical Disc Technology Corp.".
const char* FindCDRManufacturer(uint32_t leadInStart) {
    // Each maker row owns the values up to the next row's start; the last row is the sentinel.
    for (int i = 0; i + 1 < CdrMakerRowCount; ++i)
        if (kCdrMakers[i].Start <= leadInStart && leadInStart < kCdrMakers[i + 1].Start)
            return kCdrMakers[i].Name;
    // Reached for values below the first start, 964310, and for values from 995974 up. Either way
    // the sentinel's name is returned.
    return kCdrMakers[CdrMakerRowCount - 1].Name;
}

}  // namespace velkor
