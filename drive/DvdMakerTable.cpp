/*
 * Names the maker of a recordable DVD from the manufacturer id read off the disc, by scanning an
 * ordered table of id strings. The -R/-RW lookup trims the id at its first NUL, upper-cases it and
 * takes the first row whose id occurs inside it. The +R/+RW lookup first tries an exact,
 * case-sensitive match and only then falls back to that search.
 */
#include "drive/DvdMakerTable.h"

#include <iterator>
#include <string>

namespace velkor {
namespace {

// Searched in this order and the first match wins, so the order is part of the data.
constexpr DvdMakerRow kDvdMakers[] = {
    {"AML", "", "AML Technology"},
    {"AUVI", "", "Auvistar Industry Co., Ltd."},
    {"BEALL", "", "BeAll"},
    {"CMC", "", "CMC Magnetics Corporation"},
    {"DAXON", "", "Daxon Inc."},
    {"EDM", "", "E-Top Navigator Technology Inc."},
    {"FORNEX", "", "Fornet International Pte. Ltd."},
    {"FUJI", "", "FUJI Photo Film Co., Ltd."},
    {"DVSN", "", "Digital Storage Technology Co., Ltd."},
    {"GSC", "", "Gigastorage Corporation"},
    {"IFILM", "", "IFILM"},
    {"INFODI", "", "Infodisc Technology Co., Ltd."},
    {"LD", "", "Lead Data Inc."},
    {"LG", "", "LG"},
    {"LEAD", "", "Lead Data Inc."},
    {"LONG", "", "Longten Tech. Co., Ltd."},
    {"MAM", "", "MAM-E Inc."},
    {"MAX", "", "Maxell"},
    {"MBI", "", "Moser Baer India Limited"},
    {"MCI", "", "Nashua"},
    {"MCC", "", "Mitsubishi Chemical Corporation"},
    {"ME153", "", "MJC"},
    {"MEI", "", "Panasonic"},
    {"MKM", "", "Mitsubishi Chemical Corporation"},
    {"MPO", "", "MPO"},
    {"MXL", "", "Maxell"},
    {"NANYA", "", "Nan Ya Plastics Corporation"},
    {"ONID", "", "UL Tran Technology and Service Co."},
    {"OPTO", "", "Opto Disc"},
    {"PHILIP", "", "Philips Electronics"},
    {"PLASMON", "", "Plasmon Data Limited"},
    {"POS", "", "Postech Corporation"},
    {"PRINCO", "", "Princo Corporation"},
    {"PRODI", "", "Prodisc Technology Inc."},
    {"PVC", "", "Pioneer Video Corporation"},
    {"RICOH", "", "Ricoh Company Limited"},
    {"RITEK", "", "RiTEK Corporation"},
    {"SENTIN", "", "Sentinel Technologies"},
    {"SKC", "", "SKC Co., Ltd."},
    {"SKYMED", "", "Sky Media Manufacturing SA"},
    {"SONY", "", "Sony Corporation"},
    {"TDK", "", "TDK Corporation"},
    {"TAROKO", "", "Taroko International Co., Ltd."},
    {"TAIYO", "", "Taiyo Yuden Company Limited"},
    {"TTG", "", "TDK Corporation"},
    {"TY", "", "Taiyo Yuden Company Limited"},
    {"VDSP", "", "Interaxia AG"},
    {"YUDEN", "", "Taiyo Yuden Company Limited"},
};

// Compile-time only. An empty Mid must be refused, because find of an empty string succeeds on any
// id, so such a row would match everything and hide every row after it.
constexpr bool RowsWellFormed() {
    for (const auto& row : kDvdMakers) {
        if (row.Mid.empty() || row.Mid.size() > 8 || !row.Type.empty()) return false;
        if (std::string_view(row.Name).empty() || std::string_view(row.Name).size() > 47) return false;
    }
    return true;
}

static_assert(std::size(kDvdMakers) == DvdMakerRowCount);
static_assert(RowsWellFormed());

// Without a NUL, find gives npos and substr keeps the whole id.
std::string_view UpToNul(std::string_view id) { return id.substr(0, id.find('\0')); }

// Only a-z change, and every row id is already upper case, so the containment search ignores case.
std::string UpperAscii(std::string_view id) {
    std::string upper(id);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

}  // namespace

std::span<const DvdMakerRow> DvdMakerTable() { return kDvdMakers; }

// Order decides overlaps: "fujifilm" becomes "FUJIFILM", which holds both "FUJI" and "IFILM", and
// the earlier FUJI row wins. An empty id matches no row and gives null.
const char* FindDvdMakerContainedIn(std::string_view id) {
    const std::string upper = UpperAscii(UpToNul(id));
    for (const auto& row : kDvdMakers)
        if (upper.find(row.Mid) != std::string::npos) return row.Name;
    return nullptr;
}

// The exact comparison is not upper-cased, so "tdk" misses the exact pass and is found by the
// containment search instead.
const char* FindDvdMakerExactOrContainedIn(std::string_view id) {
    const std::string_view exact = UpToNul(id);
    for (const auto& row : kDvdMakers)
        if (row.Mid == exact) return row.Name;
    return FindDvdMakerContainedIn(exact);
}

}  // namespace velkor
