#include <algorithm>
#include <iterator>
#include <string_view>

#include <vorn/base/io/failures.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/base/source_place.h>
#include <vorn/presentation/shortcut.h>

namespace vorn {

namespace {

struct KeyName {
  uint16_t code;
  std::u16string_view name;
};

/// In ascending order of codes.
constexpr KeyName kKeyNames[] = {
    {0x00, u""},
    {0x03, u"Break"},
    {0x08, u"BackSpace"},
    {0x09, u"Tab"},
    {0x0D, u"Enter"},
    {0x13, u"Pause"},
    {0x14, u"Caps Lock"},
    {0x1B, u"Esc"},
    {0x20, u"Space"},
    {0x21, u"Page Up"},
    {0x22, u"Page Down"},
    {0x23, u"End"},
    {0x24, u"Home"},
    {0x25, u"Left"},
    {0x26, u"Up"},
    {0x27, u"Right"},
    {0x28, u"Down"},
    {0x2D, u"Ins"},
    {0x2E, u"Del"},
    {0x30, u"0"},
    {0x31, u"1"},
    {0x32, u"2"},
    {0x33, u"3"},
    {0x34, u"4"},
    {0x35, u"5"},
    {0x36, u"6"},
    {0x37, u"7"},
    {0x38, u"8"},
    {0x39, u"9"},
    {0x41, u"A"},
    {0x42, u"B"},
    {0x43, u"C"},
    {0x44, u"D"},
    {0x45, u"E"},
    {0x46, u"F"},
    {0x47, u"G"},
    {0x48, u"H"},
    {0x49, u"I"},
    {0x4A, u"J"},
    {0x4B, u"K"},
    {0x4C, u"L"},
    {0x4D, u"M"},
    {0x4E, u"N"},
    {0x4F, u"O"},
    {0x50, u"P"},
    {0x51, u"Q"},
    {0x52, u"R"},
    {0x53, u"S"},
    {0x54, u"T"},
    {0x55, u"U"},
    {0x56, u"V"},
    {0x57, u"W"},
    {0x58, u"X"},
    {0x59, u"Y"},
    {0x5A, u"Z"},
    {0x5B, u"Left Windows"},
    {0x5C, u"Right Windows"},
    {0x5D, u"Application"},
    {0x60, u"Num 0"},
    {0x61, u"Num 1"},
    {0x62, u"Num 2"},
    {0x63, u"Num 3"},
    {0x64, u"Num 4"},
    {0x65, u"Num 5"},
    {0x66, u"Num 6"},
    {0x67, u"Num 7"},
    {0x68, u"Num 8"},
    {0x69, u"Num 9"},
    {0x6A, u"Num *"},
    {0x6B, u"Num +"},
    {0x6D, u"Num -"},
    {0x6E, u"Num ."},
    {0x6F, u"Num /"},
    {0x70, u"F1"},
    {0x71, u"F2"},
    {0x72, u"F3"},
    {0x73, u"F4"},
    {0x74, u"F5"},
    {0x75, u"F6"},
    {0x76, u"F7"},
    {0x77, u"F8"},
    {0x78, u"F9"},
    {0x79, u"F10"},
    {0x7A, u"F11"},
    {0x7B, u"F12"},
    {0x7C, u"F13"},
    {0x7D, u"F14"},
    {0x7E, u"F15"},
    {0x7F, u"F16"},
    {0x80, u"F17"},
    {0x81, u"F18"},
    {0x82, u"F19"},
    {0x83, u"F20"},
    {0x84, u"F21"},
    {0x85, u"F22"},
    {0x86, u"F23"},
    {0x87, u"F24"},
    {0x90, u"Num Lock"},
    {0x91, u"Scroll Lock"},
    {0xBB, u"+"},
    {0xBC, u","},
    {0xBD, u"-"},
    {0xBE, u"."},
    {0xC0, u"`"},
};

static_assert(std::ranges::is_sorted(kKeyNames, {}, &KeyName::code));

struct Modifier {
  uint8_t flag;
  std::u16string_view text;
};

/// In the order of presentation.
constexpr Modifier kModifiers[] = {
    {ShortCut::kCtrl, u"Ctrl+"}, {ShortCut::kAlt, u"Alt+"}, {ShortCut::kShift, u"Shift+"}};

/// The first row whose code is not lower than `vkey`, or the last row.
const KeyName& row_from(uint16_t vkey) noexcept {
  const auto* row = std::ranges::lower_bound(kKeyNames, vkey, {}, &KeyName::code);
  return row == std::end(kKeyNames) ? kKeyNames[std::size(kKeyNames) - 1] : *row;
}

[[noreturn]] void throw_invalid_shortcut() {
  throw_illegal_argument(u"invalid shortcut", SourcePlace(kOwnModuleName, __LINE__, u"shortCut"));
}

}  // namespace

const WString& ShortCut::getPresentation() const {
  if (!presentation_.empty()) return presentation_;
  for (const Modifier& modifier : kModifiers) {
    if ((flags_ & modifier.flag) != 0) presentation_ += modifier.text;
  }
  presentation_ += row_from(vkey_).name;
  return presentation_;
}

bool ShortCut::isVirtualKeyValid(uint16_t vkey) noexcept { return row_from(vkey).code == vkey; }

ShortCut short_cut_from_presentation(const WString& text) {
  if (text.empty()) return {};
  const std::u16string_view rest(text);
  uint8_t flags = 0;
  std::u16string_view last;
  for (size_t start = 0; start < rest.size();) {
    const size_t plus = rest.find(u'+', start);
    const size_t end = plus == std::u16string_view::npos ? rest.size() : plus + 1;
    last = rest.substr(start, end - start);
    start = end;
    const auto* modifier = std::ranges::find(kModifiers, last, &Modifier::text);
    if (modifier == std::end(kModifiers)) continue;
    if ((flags & modifier->flag) != 0) throw_invalid_shortcut();
    flags |= modifier->flag;
  }
  const auto* row = std::ranges::find(kKeyNames, last, &KeyName::name);
  if (row == std::end(kKeyNames)) throw_invalid_shortcut();
  return {row->code, flags};
}

// Every form so far is the first: the number is written and passed over.
void to_stream(ListOutStream& out, const ShortCut& shortcut) {
  out.putVersionedRecord(0, [&] {
    out.put(shortcut.vkey());
    out.put(shortcut.flags());
  });
}

void from_stream(ListInStream& in, ShortCut& shortcut) {
  in.getVersionedRecord([&](uint32_t) {
    const auto vkey = in.next<uint16_t>();
    shortcut = ShortCut(vkey, in.next<uint8_t>());
  });
}

}  // namespace vorn
