/*
 * Implements Font, a LOGFONT description with a kind, an identifier, a scale and a mask, along
 * with its comparison, hashing, merging, stored form and conversion to device units. An Absolute
 * font defines its whole description; other kinds fix just the attributes whose bits are in the
 * mask. That rule runs through equality, hashing, differences and merging, so these have to change
 * together. Positive heights are tenths of a point, negative ones pixels, and 0 asks for the
 * default.
 */
#include <algorithm>
#include <iterator>
#include <utility>

#include <vorn/base/io/list_stream.h>
#include <vorn/presentation/font.h>
#include <vorn/text/compare.h>
#include <vorn/text/letter_case.h>

#include "presentation/values/key_fields.h"

namespace vorn {

namespace {

constexpr uint32_t kFontVersion = 7;
constexpr int32_t kDefaultHeight = 130;
constexpr int32_t kNormalWeight = 400;
constexpr int32_t kBoldWeight = 700;
constexpr uint8_t kDefaultCharSet = 1;
constexpr uint8_t kSymbolCharSet = 2;
constexpr uint8_t kDecorativePitch = 0x50;

/// The bits that a font's mask may fix, in the order of the list form.
constexpr uint32_t kMaskedAttributes[] = {kFontHeight,    kFontWeight,  kFontItalic,   kFontUnderline,
                                          kFontStrikeOut, kFontCharSet, kFontFaceName, kFontAngle};

// Negates in unsigned arithmetic, so the lowest int32 gives 2147483648 instead of overflowing.
uint32_t magnitude(int32_t value) noexcept {
  return value < 0 ? 0 - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Multiplies as unsigned because signed overflow would be undefined; the product wraps modulo
// 2^32.
int32_t wrapping_product(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

/// f = f * 5 + (unit >> 6) over at most `limit` units of the face, up to its terminator.
uint32_t face_hash(const OxLogFont& font, size_t limit) noexcept {
  uint32_t f = 0;
  // Without its low six bits an ASCII letter is 1 in either case, so "Arial" and "ARIAL" both give
  // 781.
  for (const char16_t unit : font.faceName().substr(0, limit)) f = f * 5 + (unit >> 6);
  return f;
}

/// Whether the attribute of `bit` is the same in both descriptions. The character set is never compared here.
bool same_attribute(const OxLogFont& a, const OxLogFont& b, uint32_t bit) noexcept {
  switch (bit) {
    case kFontFaceName:
      return a.faceName() == b.faceName();
    case kFontHeight:
      return a.lfHeight == b.lfHeight;
    case kFontWeight:
      return a.lfWeight == b.lfWeight;
    case kFontItalic:
      return a.lfItalic == b.lfItalic;
    case kFontUnderline:
      return a.lfUnderline == b.lfUnderline;
    case kFontStrikeOut:
      return a.lfStrikeOut == b.lfStrikeOut;
    // The escapement stands for the angle here; the orientation, which copyAttributes() carries
    // along with it, isn't compared.
    case kFontAngle:
      return a.lfEscapement == b.lfEscapement;
    // Bits without a comparison count as equal, so differing() never reports them.
    default:
      return true;
  }
}

/// The attribute of `bit` as same_attribute() compares it.
void add_attribute(KeyHasher& hash, const OxLogFont& font, uint32_t bit) noexcept {
  int32_t number = 0;
  // Has to cover the same bits and fields as same_attribute(); hashing a field that isn't compared
  // there would give equal fonts different keys.
  switch (bit) {
    case kFontFaceName:
      hash.addText(font.faceName());
      return;
    case kFontHeight:
      number = font.lfHeight;
      break;
    case kFontWeight:
      number = font.lfWeight;
      break;
    case kFontItalic:
      number = font.lfItalic;
      break;
    case kFontUnderline:
      number = font.lfUnderline;
      break;
    case kFontStrikeOut:
      number = font.lfStrikeOut;
      break;
    case kFontAngle:
      number = font.lfEscapement;
      break;
    default:
      return;
  }
  hash.addInteger(static_cast<uint32_t>(number));
}

constexpr uint32_t kComparedAttributes =
    kFontFaceName | kFontHeight | kFontWeight | kFontItalic | kFontUnderline | kFontStrikeOut | kFontAngle;

/// The bits of `bits` in which `a` and `b` differ.
uint32_t differing(const OxLogFont& a, const OxLogFont& b, uint32_t bits) noexcept {
  uint32_t result = 0;
  // Relies on kFontAngle being the highest compared bit; a higher one would never be reached.
  for (uint32_t bit = 1; bit <= kFontAngle; bit <<= 1) {
    if ((bits & bit) != 0 && !same_attribute(a, b, bit)) result |= bit;
  }
  return result;
}

void put_face(ListOutStream& out, const OxLogFont& font) { out.put(font.faceName()); }

void get_face(ListInStream& in, OxLogFont& font) { font.setFaceName(in.next<WString>()); }

/// Hands each attribute that the mask of `font` fixes, in the stored order, to `number`, `byte` or `face`.
template <class F>
void for_masked(F& font, auto number, auto byte, auto face) {
  // Reading and writing share this walk, so their order can't drift apart. The mask must be final
  // before the call, as it decides which items exist in the list.
  auto& lf = font.logFont;
  for (const uint32_t bit : kMaskedAttributes) {
    if ((font.mask & bit) == 0) continue;
    switch (bit) {
      case kFontHeight:
        number(lf.lfHeight);
        break;
      case kFontWeight:
        number(lf.lfWeight);
        break;
      case kFontItalic:
        byte(lf.lfItalic);
        break;
      case kFontUnderline:
        byte(lf.lfUnderline);
        break;
      case kFontStrikeOut:
        byte(lf.lfStrikeOut);
        break;
      case kFontCharSet:
        byte(lf.lfCharSet);
        break;
      case kFontFaceName:
        face(lf);
        break;
      default:
        // The one bit left is kFontAngle. Its orientation isn't stored in the masked form, so it
        // reads back as the reset description has it.
        number(lf.lfEscapement);
        break;
    }
  }
}

void put_masked(ListOutStream& out, const Font& font) {
  for_masked(
      font, [&](int32_t number) { out.put(number); }, [&](uint8_t byte) { out.put(uint16_t{byte}); },
      [&](const OxLogFont& lf) { put_face(out, lf); });
}

// Bytes are stored as 16-bit items, so they must be read at that width and narrowed afterwards.
uint8_t get_byte(ListInStream& in) { return static_cast<uint8_t>(in.next<uint16_t>()); }

void get_masked(ListInStream& in, Font& font) {
  for_masked(
      font, [&](int32_t& number) { in.get(number); }, [&](uint8_t& byte) { byte = get_byte(in); },
      [&](OxLogFont& lf) { get_face(in, lf); });
}

// The order of the fields is the stored format; get_description() has to list them in the same
// order.
void put_description(ListOutStream& out, const OxLogFont& lf) {
  for (const int32_t number : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight}) {
    out.put(number);
  }
  for (const uint8_t byte : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                             lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily}) {
    out.put(uint16_t{byte});
  }
  put_face(out, lf);
}

void get_description(ListInStream& in, OxLogFont& lf) {
  for (int32_t* number : {&lf.lfHeight, &lf.lfWidth, &lf.lfEscapement, &lf.lfOrientation, &lf.lfWeight}) {
    in.get(*number);
  }
  for (uint8_t* byte : {&lf.lfItalic, &lf.lfUnderline, &lf.lfStrikeOut, &lf.lfCharSet, &lf.lfOutPrecision,
                        &lf.lfClipPrecision, &lf.lfQuality, &lf.lfPitchAndFamily}) {
    *byte = get_byte(in);
  }
  get_face(in, lf);
}

// Tells which kinds store, compare and hash an identifier; changing it changes the stored form.
bool has_id(int32_t kind) noexcept { return kind == Font::WindowsFont || kind == Font::StyleItem; }

/// The description of a font whose kind is given in the list, from version 6 on.
void get_current(ListInStream& in, Font& font, uint32_t version) {
  // Kind and mask come first because they decide which items follow. The sequence mirrors
  // Font::serialize().
  in.get(font.kind);
  in.get(font.mask);
  if (font.kind == Font::Absolute) {
    get_description(in, font.logFont);
  } else {
    if (has_id(font.kind)) font.id.deserialize(in);
    get_masked(in, font);
  }
  in.get(font.flag);
  // A version 6 list ends with the flag, so the scale keeps the value the object already had.
  if (version >= 7) in.get(font.scale);
}

/// An older description, which the kind follows.
void get_old(ListInStream& in, Font& font, uint32_t version) {
  // Version 1 consists of this description alone. Version 2 adds kind, identifier and mask, and
  // version 3 the flag.
  get_description(in, font.logFont);
  // Sets what a version 1 list doesn't hold; later versions overwrite the kind, and from version 3
  // on the flag. The scale isn't in any of these lists and stays 100.
  font.kind = Font::Absolute;
  font.flag = true;
  font.scale = 100;
  if (version < 2) return;
  in.get(font.kind);
  // Below version 5 the identifier is a plain int32, not a serialized CompositeID.
  if (version < 5) {
    font.id = CompositeID(in.next<int32_t>());
  } else {
    font.id.deserialize(in);
  }
  in.get(font.mask);
  if (version >= 3) in.get(font.flag);
}

/// Device pixels of a height in points, which are 1/72 inch at `dpi`, or in pixels, which are multiplied by
/// pixelFactor / pixelDivisor.
int32_t device_height(int32_t height, int32_t scale, int32_t dpi, int32_t pixelFactor, int32_t pixelDivisor) noexcept {
  if (height == 0) height = kDefaultHeight;
  // The divisor is 72 points times 10 tenths times 100 percent: height 130 at scale 100 and 96 dpi
  // gives 130 * 9600 / 72000, rounded to 17. The minus makes it a character height, which is how
  // Windows reads a negative lfHeight.
  if (height > 0) return -MulDiv(height, wrapping_product(scale, dpi), 72000);
  // A pixel height is already negative and keeps its sign. The caller's factor decides whether it
  // follows the dpi.
  return MulDiv(height, pixelFactor, pixelDivisor);
}

}  // namespace

OxLogFont::OxLogFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                     uint8_t italic, uint8_t underline, uint8_t strikeOut, uint8_t charSet, uint8_t outPrecision,
                     uint8_t clipPrecision, uint8_t quality, uint8_t pitchAndFamily, const char16_t* faceName) noexcept
    : LOGFONTW{height,    width,   escapement,   orientation,   weight,  italic,         underline,
               strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily, {}} {
  // The array starts zeroed, so a null name leaves an empty face.
  setFaceName(faceName);
}

void OxLogFont::setFaceName(const char16_t* name) noexcept {
  if (name != nullptr) {
    for (int i = 0; i < kLfFaceSize; ++i) {
      lfFaceName[i] = name[i];
      // Units behind the terminator keep their old content, which is why faceName() stops at the
      // first zero.
      if (name[i] == 0) break;
    }
  }
  // Cuts a name that fills the array to kLfFaceSize - 1 units. For a null name the old face stays.
  lfFaceName[kLfFaceSize - 1] = 0;
}

std::u16string_view OxLogFont::faceName() const noexcept {
  const char16_t* end = std::find(lfFaceName, lfFaceName + kLfFaceSize, u'\0');
  return {lfFaceName, static_cast<size_t>(end - lfFaceName)};
}

// Leaves out lfCharSet and ignores the case of the face name, whereas same_attribute(), which Font
// uses, compares the name exactly.
bool OxLogFont::operator==(const OxLogFont& other) const noexcept {
  return lfHeight == other.lfHeight && lfWidth == other.lfWidth && lfEscapement == other.lfEscapement &&
         lfOrientation == other.lfOrientation && lfWeight == other.lfWeight && lfItalic == other.lfItalic &&
         lfUnderline == other.lfUnderline && lfStrikeOut == other.lfStrikeOut &&
         lfOutPrecision == other.lfOutPrecision && lfClipPrecision == other.lfClipPrecision &&
         lfQuality == other.lfQuality && lfPitchAndFamily == other.lfPitchAndFamily &&
         equal_nocase(faceName(), other.faceName());
}

// lfCharSet is left out because operator== doesn't compare it.
uint64_t OxLogFont::hash() const noexcept {
  uint64_t h = lfPitchAndFamily;
  for (const int64_t v : {int64_t{lfQuality}, int64_t{lfClipPrecision}, int64_t{lfOutPrecision}, int64_t{lfStrikeOut},
                          int64_t{lfUnderline}, int64_t{lfItalic}, int64_t{lfOrientation}, int64_t{lfEscapement},
                          int64_t{lfWidth}, int64_t{lfWeight}, int64_t{lfHeight}, int64_t{vorn::hash(faceName())}}) {
    h = h * 31 + static_cast<uint64_t>(v);
  }
  return h;
}

// The mask starts at 0, so no attribute is fixed yet. The weight is set after the delegated
// constructor has stored the default description.
Font::Font(int32_t kind, int32_t id) noexcept : Font(kind, OxLogFont(), true, 100, CompositeID(id), 0) {
  logFont.lfWeight = kNormalWeight;
}

// The parameter hides the member, hence this->id.
Font::Font(const CompositeID& id) noexcept : Font(StyleItem, 0) { this->id = id; }

// For an Absolute font neither the mask, the identifier nor the angle counts. For other kinds the
// masks must be equal, and attributes outside them may differ freely.
bool Font::operator==(const Font& other) const noexcept {
  if (kind != other.kind || flag != other.flag || scale != other.scale) return false;
  if (kind == Absolute) {
    return differing(logFont, other.logFont, kComparedAttributes & ~kFontAngle) == 0;
  }
  if (has_id(kind) && id != other.id) return false;
  return mask == other.mask && differing(logFont, other.logFont, mask & kComparedAttributes) == 0;
}

void add_key_fields(KeyHasher& hash, const Font& font) noexcept {
  // Feeds in what operator== compares, so that equal fonts yield equal keys. The flag sits in bit
  // 32, above the 32 bits of the kind, and can't mix with them.
  hash.addInteger(static_cast<uint32_t>(font.kind) | uint64_t{font.flag ? 1U : 0U} << 32);
  hash.addInteger(static_cast<uint32_t>(font.scale));
  uint32_t compared = kComparedAttributes & ~kFontAngle;
  if (font.kind != Font::Absolute) {
    if (has_id(font.kind)) hash.addId(font.id);
    // The mask goes in before the attributes because it determines which ones follow.
    hash.addInteger(font.mask);
    compared = font.mask & kComparedAttributes;
  }
  for (uint32_t bit = 1; bit <= kFontAngle; bit <<= 1) {
    if ((compared & bit) != 0) add_attribute(hash, font.logFont, bit);
  }
}

// Hashes just a part of what operator== compares; the scale, for one, is absent. Equal fonts still
// hash alike, and a field that operator== ignores must not be added.
int32_t Font::hash() const noexcept {
  const uint32_t height = magnitude(logFont.lfHeight);
  const auto w100 = static_cast<uint32_t>(logFont.lfWeight / 100);
  if (kind == Absolute) {
    const uint32_t b = (((uint32_t{logFont.lfStrikeOut} * 2) ^ logFont.lfUnderline) * 2) ^ logFont.lfItalic;
    // With height 130, weight 400, no styles and the flag set, this is ((130 ^ 128) * 2 ^ 1) * 4 =
    // 20.
    const uint32_t x = (((height ^ (((b << 3) ^ w100) << 5)) * 2) ^ uint32_t{flag}) * 4;
    return static_cast<int32_t>((face_hash(logFont, 10) << 14) ^ x);
  }
  // A kind without an identifier isn't compared by one, so it isn't hashed by one either.
  const auto k = static_cast<uint32_t>((has_id(kind) ? id : CompositeID()).hash());
  uint32_t x = ((uint32_t{flag} ^ (k << 8)) * 4) ^ (mask * 8) ^ static_cast<uint32_t>(kind);
  // s is the shift for the next field. It starts at 14, and with height, weight and the three
  // styles present it passes through 19 and 22 to 25. Fields can overlap, as they are combined by
  // XOR.
  uint32_t s = 14;
  if ((mask & kFontHeight) != 0) {
    x ^= height << 14;
    s = 19;
  }
  if ((mask & kFontWeight) != 0) {
    x ^= w100 << s;
    s += 3;
  }
  for (const auto& [bit, value] :
       {std::pair{kFontItalic, logFont.lfItalic}, std::pair{kFontUnderline, logFont.lfUnderline},
        std::pair{kFontStrikeOut, logFont.lfStrikeOut}}) {
    if ((mask & bit) == 0) continue;
    x ^= uint32_t{value} << s;
    s += 1;
  }
  // Only what the mask keeps is compared, so only that is hashed.
  if ((mask & kFontFaceName) == 0) return static_cast<int32_t>(x);
  // The more fields came before, the fewer units of the face count: 30 at s = 14 and 27 at s = 25.
  return static_cast<int32_t>((face_hash(logFont, 33 - s / 4) << s) ^ x);
}

// Takes over the attributes chosen by `what`, provided that src defines them, and marks them as
// fixed in the mask. What src leaves open stays as it is here.
void Font::copyAttributes(const Font& src, uint32_t what) noexcept {
  // An Absolute source defines its attributes regardless of its mask.
  const auto carries = [&](uint32_t bit) {
    return (what & bit) != 0 && (src.kind == Absolute || (src.mask & bit) != 0);
  };
  const auto take = [&](uint32_t bit, auto member) {
    if (!carries(bit)) return;
    logFont.*member = src.logFont.*member;
    mask |= bit;
  };
  // The kFontAngle bit also asks for the kind, matching fonts_diff(), which sets it when the kinds
  // differ.
  if ((what & kFontAngle) != 0) kind = src.kind;
  if ((what & kFontId) != 0) id = src.id;
  const bool heightTaken = carries(kFontHeight);
  take(kFontHeight, &LOGFONTW::lfHeight);
  // A new height, or the kind of a source that isn't Absolute, makes the present scale
  // meaningless, so it is replaced, by 100 if the scale wasn't asked for.
  if (heightTaken || ((what & kFontAngle) != 0 && src.kind != Absolute)) {
    if ((what & kFontScale) != 0) {
      scale = src.scale;
      mask |= kFontScale;
    } else {
      scale = 100;
      mask &= ~uint32_t{kFontScale};
    }
  } else if ((what & kFontScale) != 0) {
    mask |= kFontScale;
    // The height stays, so the scales combine: 150 percent and 80 percent give 120.
    scale = MulDiv(scale, src.scale, 100);
  }
  take(kFontWeight, &LOGFONTW::lfWeight);
  take(kFontItalic, &LOGFONTW::lfItalic);
  take(kFontUnderline, &LOGFONTW::lfUnderline);
  take(kFontStrikeOut, &LOGFONTW::lfStrikeOut);
  if (carries(kFontFaceName)) {
    std::copy(std::begin(src.logFont.lfFaceName), std::end(src.logFont.lfFaceName), logFont.lfFaceName);
    mask |= kFontFaceName;
  }
  if (carries(kFontAngle)) {
    logFont.lfEscapement = src.logFont.lfEscapement;
    logFont.lfOrientation = src.logFont.lfOrientation;
    mask |= kFontAngle;
  }
}

void Font::applyScale(int32_t percent) noexcept {
  // Scales accumulate: 150 followed by 120 percent gives 180, with fractions cut off.
  scale = wrapping_product(scale, percent) / 100;
  mask |= kFontScale;
}

void Font::serialize(ListOutStream& out) const {
  out.putRecord([&] {
    out.put(kFontVersion);
    out.put(kind);
    // The whole mask, so that the bits of a scaled font read back.
    out.put(mask);
    // An Absolute font is written in full whatever its mask; the mask still goes into the list
    // ahead of it.
    if (kind == Absolute) {
      put_description(out, logFont);
    } else {
      if (has_id(kind)) id.serialize(out);
      put_masked(out, *this);
    }
    out.put(flag);
    out.put(scale);
  });
}

void Font::deserialize(ListInStream& in) {
  // The masked form fills in fixed attributes alone, so leftovers of an earlier description must
  // go first.
  logFont = OxLogFont();
  in.getRecord([&] {
    // A version 0 has never been written; it reads as the first.
    const uint32_t version = std::max(in.next<uint32_t>(), uint32_t{1});
    if (version >= 6) {
      get_current(in, *this, version);
    } else {
      get_old(in, *this, version);
    }
    if (version < 4 && logFont.lfHeight != 0) {
      // Below version 4 heights are pixels at 96 dpi with the opposite sign: -16 becomes 16 * 720
      // / 96 = 120, or 12 points. The 64-bit product can't overflow.
      logFont.lfHeight = static_cast<int32_t>(-int64_t{logFont.lfHeight} * 720 / 96);
      logFont.lfWidth = 0;
    }
  });
  // Applies to all versions: a weight up to 400 becomes 400 and a heavier one 700, so 500 reads
  // back as bold.
  logFont.lfWeight = logFont.lfWeight <= kNormalWeight ? kNormalWeight : kBoldWeight;
}

// Returns the differences as the bits that copyAttributes() accepts. Unlike Font::operator==, it
// also compares the angle of two Absolute fonts.
uint32_t fonts_diff(const Font& a, const Font& b) {
  uint32_t result = 0;
  if (a.kind != b.kind) {
    // A different kind is reported through the angle bit, together with the identifier.
    result = kFontAngle | kFontId;
  } else if (!(a.kind == Font::AutoFont && b.kind == Font::AutoFont) && a.id != b.id) {
    result = kFontId;
  }
  if (a.scale != b.scale) result |= kFontScale;
  const bool aAbsolute = a.kind == Font::Absolute;
  const bool bAbsolute = b.kind == Font::Absolute;
  if (aAbsolute && bAbsolute) return result | differing(a.logFont, b.logFont, kComparedAttributes);
  if (!aAbsolute && !bAbsolute) {
    if (a.mask == 0 && b.mask == 0) return result;
    const uint32_t both = a.mask & b.mask & kComparedAttributes;
    // An attribute fixed by just one of the fonts counts as different; values are compared where
    // both fix it.
    return result | ((a.mask ^ b.mask) & kComparedAttributes) | differing(a.logFont, b.logFont, both);
  }
  const Font& absolute = aAbsolute ? a : b;
  const Font& masked = aAbsolute ? b : a;
  if (masked.mask == 0) return result | 0xFF;
  const uint32_t fixed = masked.mask & kComparedAttributes;
  // The Absolute font defines everything, so whatever the other leaves open differs. If the other
  // fixes the height alone and the heights agree, all compared bits but kFontHeight are set.
  return result | (kComparedAttributes & ~fixed) | differing(absolute.logFont, masked.logFont, fixed);
}

void abs_font_to_logfont(OxLogFont& out, const Font& font, int32_t dpi) {
  out = font.logFont;
  // A pixel height is multiplied by the scale alone here, while a point height follows the dpi as
  // well.
  out.lfHeight = device_height(out.lfHeight, font.scale, dpi, font.scale, 100);
  if (out.lfCharSet == 0) out.lfCharSet = kDefaultCharSet;
}

// Lays the attributes fixed by the font over the stock description already in logFont, then
// converts the height to device pixels.
void adjust_stock_font(OxLogFont& logFont, const Font& font, int32_t dpi, CompatibilityMode mode) {
  // A stock height is in pixels; left positive, device_height() would take it for tenths of a
  // point.
  if (logFont.lfHeight > 0) logFont.lfHeight = -logFont.lfHeight;
  const OxLogFont& src = font.logFont;
  if ((font.mask & kFontFaceName) != 0) {
    logFont.setFaceName(src.lfFaceName);
    // A new face gets the default character set. This has to come before the kFontCharSet step
    // below, so that a set fixed by the mask wins.
    logFont.lfCharSet = kDefaultCharSet;
  }
  if ((font.mask & kFontHeight) != 0) logFont.lfHeight = src.lfHeight;
  if ((font.mask & kFontWeight) != 0) logFont.lfWeight = src.lfWeight;
  if ((font.mask & kFontItalic) != 0) logFont.lfItalic = src.lfItalic;
  if ((font.mask & kFontUnderline) != 0) logFont.lfUnderline = src.lfUnderline;
  if ((font.mask & kFontStrikeOut) != 0) logFont.lfStrikeOut = src.lfStrikeOut;
  if ((font.mask & kFontCharSet) != 0) logFont.lfCharSet = src.lfCharSet;
  constexpr auto kAngleMode = static_cast<CompatibilityMode>(80315);
  // In lower compatibility modes the stock angle stays, even if the mask fixes one.
  if ((font.mask & kFontAngle) != 0 && mode >= kAngleMode) {
    logFont.lfEscapement = src.lfEscapement;
    logFont.lfOrientation = src.lfOrientation;
  }
  logFont.lfWidth = 0;
  // Pixel heights follow the dpi here, with 96 as the base: -16 at scale 100 and 192 dpi gives -16
  // * 19200 / 9600 = -32. The conversion must come after the height override, which may bring in
  // points.
  logFont.lfHeight = device_height(logFont.lfHeight, font.scale, dpi, wrapping_product(font.scale, dpi), 9600);
  if (logFont.lfCharSet == 0) logFont.lfCharSet = kDefaultCharSet;
}

// Copies the description and corrects the character set and family of symbol faces. The name is
// matched by its lower-case beginning, so "Wingdings 2" qualifies too.
void correctSymbolFont(const OxLogFont& in, OxLogFont& out) {
  out = in;
  const WString face = to_lower(in.faceName());
  if (face.starts_with(u"wingdings") || face.starts_with(u"webdings")) {
    out.lfCharSet = kSymbolCharSet;
    out.lfPitchAndFamily = kDecorativePitch;
  }
}

}  // namespace vorn
