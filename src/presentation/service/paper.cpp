#include "presentation/service/paper.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include <vorn/text/characters.h>
#include <vorn/text/compare.h>

namespace vorn {

namespace {

enum class PaperUnit : uint8_t { None, Millimetres, Inches };

struct PaperRow {
  int32_t id;
  std::u16string_view name;
  PaperUnit unit;
  double width;
  double height;
};

// The Windows paper numbers 0 to 118 but 48 and 49. Custom and the D and E sheets have no size.
constexpr PaperRow kPaperRows[] = {
    {0, u"Custom", PaperUnit::None, 0, 0},
    {1, u"Letter", PaperUnit::Inches, 8.5, 11},
    {2, u"Letter Small", PaperUnit::Inches, 8.5, 11},
    {3, u"Tabloid", PaperUnit::Inches, 11, 17},
    {4, u"Ledger", PaperUnit::Inches, 17, 11},
    {5, u"Legal", PaperUnit::Inches, 8.5, 14},
    {6, u"Statement", PaperUnit::Inches, 5.5, 8.5},
    {7, u"Executive", PaperUnit::Inches, 7.25, 10.5},
    {8, u"A3", PaperUnit::Millimetres, 297, 420},
    {9, u"A4", PaperUnit::Millimetres, 210, 297},
    {10, u"A4 Small", PaperUnit::Millimetres, 210, 297},
    {11, u"A5", PaperUnit::Millimetres, 148, 210},
    {12, u"B4", PaperUnit::Millimetres, 250, 354},
    {13, u"B5", PaperUnit::Millimetres, 182, 257},
    {14, u"Folio", PaperUnit::Inches, 8.5, 13},
    {15, u"Quarto", PaperUnit::Millimetres, 215, 275},
    {16, u"10x14", PaperUnit::Inches, 10, 14},
    {17, u"11x17", PaperUnit::Inches, 11, 17},
    {18, u"Note", PaperUnit::Inches, 8.5, 11},
    {19, u"Envelope #9", PaperUnit::Inches, 3.875, 8.875},
    {20, u"Envelope #10", PaperUnit::Inches, 4.125, 9.5},
    {21, u"Envelope #11", PaperUnit::Inches, 4.5, 10.375},
    {22, u"Envelope #12", PaperUnit::Millimetres, 120.6, 279.4},
    {23, u"Envelope #14", PaperUnit::Inches, 5, 11.5},
    {24, u"C size sheet", PaperUnit::Millimetres, 431.7, 558.7},
    {25, u"D size sheet", PaperUnit::None, 0, 0},
    {26, u"E size sheet", PaperUnit::None, 0, 0},
    {27, u"Envelope DL", PaperUnit::Millimetres, 110, 220},
    {28, u"Envelope C5", PaperUnit::Millimetres, 162, 229},
    {29, u"Envelope C3", PaperUnit::Millimetres, 324, 458},
    {30, u"Envelope C4", PaperUnit::Millimetres, 229, 324},
    {31, u"Envelope C6", PaperUnit::Millimetres, 114, 162},
    {32, u"Envelope C65", PaperUnit::Millimetres, 114, 229},
    {33, u"Envelope B4", PaperUnit::Millimetres, 250, 353},
    {34, u"Envelope B5", PaperUnit::Millimetres, 176, 250},
    {35, u"Envelope B6", PaperUnit::Millimetres, 176, 125},
    {36, u"Envelope", PaperUnit::Millimetres, 110, 230},
    {37, u"Envelope Monarch", PaperUnit::Inches, 3.875, 7.5},
    {38, u"6 3/4 Envelope", PaperUnit::Inches, 3.625, 6.5},
    {39, u"US Std Fanfold", PaperUnit::Inches, 14.875, 11},
    {40, u"German Std Fanfold", PaperUnit::Inches, 8.5, 12},
    {41, u"German Legal Fanfold", PaperUnit::Inches, 8.5, 13},
    {42, u"B4 (ISO)", PaperUnit::Millimetres, 250, 353},
    {43, u"Japanese Postcard", PaperUnit::Millimetres, 100, 148},
    {44, u"9x11", PaperUnit::Inches, 9, 11},
    {45, u"10x11", PaperUnit::Inches, 10, 11},
    {46, u"15x11", PaperUnit::Inches, 15, 11},
    {47, u"Envelope Invite", PaperUnit::Millimetres, 220, 220},
    {50, u"Letter Extra", PaperUnit::Inches, 9.5, 12},
    {51, u"Legal Extra", PaperUnit::Inches, 9.5, 15},
    {52, u"Tabloid Extra", PaperUnit::Inches, 11.69, 18},
    {53, u"A4 Extra", PaperUnit::Inches, 9.27, 12.69},
    {54, u"Letter Transverse", PaperUnit::Inches, 8.5, 11},
    {55, u"A4 Transverse", PaperUnit::Millimetres, 210, 297},
    {56, u"Letter Extra Transverse", PaperUnit::Inches, 9.5, 12},
    {57, u"Super A", PaperUnit::Millimetres, 227, 356},
    {58, u"Super B", PaperUnit::Millimetres, 305, 487},
    {59, u"Letter Plus", PaperUnit::Inches, 8.5, 12.69},
    {60, u"A4 Plus", PaperUnit::Millimetres, 210, 330},
    {61, u"A5 Transverse", PaperUnit::Millimetres, 148, 210},
    {62, u"B5 (JIS) Transverse", PaperUnit::Millimetres, 182, 257},
    {63, u"A3 Extra", PaperUnit::Millimetres, 322, 445},
    {64, u"A5 Extra", PaperUnit::Millimetres, 174, 235},
    {65, u"B5 (ISO) Extra", PaperUnit::Millimetres, 201, 276},
    {66, u"A2", PaperUnit::Millimetres, 420, 594},
    {67, u"A3 Transverse", PaperUnit::Millimetres, 297, 420},
    {68, u"A3 Extra Transverse", PaperUnit::Millimetres, 322, 445},
    {69, u"Japanese Double Postcard", PaperUnit::Millimetres, 200, 148},
    {70, u"A6", PaperUnit::Millimetres, 105, 148},
    {71, u"Japanese Envelope Kaku #2", PaperUnit::Millimetres, 240, 332},
    {72, u"Japanese Envelope Kaku #3", PaperUnit::Millimetres, 216, 277},
    {73, u"Japanese Envelope Chou #3", PaperUnit::Millimetres, 120, 235},
    {74, u"Japanese Envelope Chou #4", PaperUnit::Millimetres, 90, 205},
    {75, u"Letter Rotated", PaperUnit::Inches, 8.5, 11},
    {76, u"A3 Rotated", PaperUnit::Millimetres, 420, 297},
    {77, u"A4 Rotated", PaperUnit::Millimetres, 297, 210},
    {78, u"A5 Rotated", PaperUnit::Millimetres, 210, 148},
    {79, u"B4 (JIS) Rotated", PaperUnit::Millimetres, 364, 257},
    {80, u"B5 (JIS) Rotated", PaperUnit::Millimetres, 257, 182},
    {81, u"Japanese Postcard Rotated", PaperUnit::Millimetres, 148, 100},
    {82, u"Double Japanese Postcard Rotated", PaperUnit::Millimetres, 148, 200},
    {83, u"A6 Rotated", PaperUnit::Millimetres, 148, 105},
    {84, u"Japanese Envelope Kaku #2 Rotated", PaperUnit::Millimetres, 332, 240},
    {85, u"Japanese Envelope Kaku #3 Rotated", PaperUnit::Millimetres, 277, 216},
    {86, u"Japanese Envelope Chou #3 Rotated", PaperUnit::Millimetres, 235, 120},
    {87, u"Japanese Envelope Chou #4 Rotated", PaperUnit::Millimetres, 205, 90},
    {88, u"B6 (JIS)", PaperUnit::Millimetres, 128, 182},
    {89, u"B6 (JIS) Rotated", PaperUnit::Millimetres, 182, 128},
    {90, u"12x11", PaperUnit::Inches, 12, 11},
    {91, u"Japanese Envelope You #4", PaperUnit::Millimetres, 105, 235},
    {92, u"Japanese Envelope You #4 Rotated", PaperUnit::Millimetres, 235, 105},
    {93, u"P 16k", PaperUnit::Millimetres, 146, 215},
    {94, u"P 32k", PaperUnit::Millimetres, 97, 151},
    {95, u"P 32k(Big)", PaperUnit::Millimetres, 97, 151},
    {96, u"PRC Envelope #1", PaperUnit::Millimetres, 102, 165},
    {97, u"PRC Envelope #2", PaperUnit::Millimetres, 102, 176},
    {98, u"PRC Envelope #3", PaperUnit::Millimetres, 125, 176},
    {99, u"PRC Envelope #4", PaperUnit::Millimetres, 110, 208},
    {100, u"PRC Envelope #5", PaperUnit::Millimetres, 110, 220},
    {101, u"PRC Envelope #6", PaperUnit::Millimetres, 120, 230},
    {102, u"PRC Envelope #7", PaperUnit::Millimetres, 160, 230},
    {103, u"PRC Envelope #8", PaperUnit::Millimetres, 120, 309},
    {104, u"PRC Envelope #9", PaperUnit::Millimetres, 229, 324},
    {105, u"PRC Envelope #10", PaperUnit::Millimetres, 324, 458},
    {106, u"P 16k Rotated", PaperUnit::Millimetres, 215, 146},
    {107, u"P 32k Rotated", PaperUnit::Millimetres, 151, 97},
    {108, u"P 32kbig Rotated", PaperUnit::Millimetres, 151, 97},
    {109, u"PRC Envelope #1 Rotated", PaperUnit::Millimetres, 165, 102},
    {110, u"PRC Envelope #2 Rotated", PaperUnit::Millimetres, 176, 102},
    {111, u"PRC Envelope #3 Rotated", PaperUnit::Millimetres, 176, 125},
    {112, u"PRC Envelope #4 Rotated", PaperUnit::Millimetres, 208, 110},
    {113, u"PRC Envelope #5 Rotated", PaperUnit::Millimetres, 220, 110},
    {114, u"PRC Envelope #6 Rotated", PaperUnit::Millimetres, 230, 120},
    {115, u"PRC Envelope #7 Rotated", PaperUnit::Millimetres, 230, 160},
    {116, u"PRC Envelope #8 Rotated", PaperUnit::Millimetres, 309, 120},
    {117, u"PRC Envelope #9 Rotated", PaperUnit::Millimetres, 324, 229},
    {118, u"PRC Envelope #10 Rotated", PaperUnit::Millimetres, 458, 324},
};

constexpr std::u16string_view kWindowsPrefix = u"Windows:";

const PaperRow* find_row(int32_t id) noexcept {
  const auto* row = std::ranges::find(kPaperRows, id, &PaperRow::id);
  return row == std::end(kPaperRows) ? nullptr : row;
}

}  // namespace

PaperSizes::PaperSizes(NumericRoundMode mode) {
  sizes_.reserve(std::size(kPaperRows));
  for (const PaperRow& row : kPaperRows) {
    switch (row.unit) {
      case PaperUnit::None:
        break;
      case PaperUnit::Millimetres:
        sizes_.try_emplace(row.id, Numeric(row.width), Numeric(row.height));
        break;
      case PaperUnit::Inches:
        sizes_.try_emplace(row.id, Numeric(row.width * 25.4).round(1, mode), Numeric(row.height * 25.4).round(1, mode));
        break;
    }
  }
  sizes_.try_emplace(kDefaultPaperId, Numeric(210), Numeric(297));
}

bool PaperSizes::getPaperSize(int32_t id, Numeric& width, Numeric& height) const {
  auto found = sizes_.find(id);
  const bool known = found != sizes_.end();
  if (!known) {
    found = sizes_.find(kDefaultPaperId);
  }
  width = found->second.first;
  height = found->second.second;
  return known;
}

bool PaperSizes::parsePaperName(std::u16string_view text, int32_t& id) noexcept {
  for (const PaperRow& row : kPaperRows) {
    if (equal_nocase(text, row.name)) {
      id = row.id;
      return true;
    }
  }
  if (text.size() <= kWindowsPrefix.size() || !equal_nocase(text.substr(0, kWindowsPrefix.size()), kWindowsPrefix)) {
    return false;
  }
  auto rest = text.substr(kWindowsPrefix.size());
  rest.remove_prefix(
      std::min(rest.size(), static_cast<size_t>(std::ranges::find_if(rest, is_not_space) - rest.begin())));
  const bool negative = !rest.empty() && rest.front() == u'-';
  if (!rest.empty() && (negative || rest.front() == u'+')) {
    rest.remove_prefix(1);
  }
  if (rest.empty()) {
    return false;
  }
  // Wraps past 32 bits rather than refusing, as stored names have always been read.
  uint32_t number = 0;
  for (const char16_t unit : rest) {
    if (unit < u'0' || unit > u'9') {
      return false;
    }
    number = number * 10 + static_cast<uint32_t>(unit - u'0');
  }
  id = static_cast<int32_t>(negative ? 0u - number : number);
  return true;
}

bool PaperSizes::getPaperName(int32_t id, WString& name) {
  if (const PaperRow* row = find_row(id)) {
    name = WString(row->name);
    return true;
  }
  char digits[12];
  const char* end = std::to_chars(std::begin(digits), std::end(digits), id).ptr;
  name = WString(kWindowsPrefix);
  for (const char* digit = digits; digit != end; ++digit) {
    name += static_cast<char16_t>(*digit);
  }
  return true;
}

}  // namespace vorn
