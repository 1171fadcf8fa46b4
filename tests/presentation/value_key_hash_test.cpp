/*
 * Checks that values used as keys hash in step with their equality, for colours, fonts, borders,
 * lines, shortcuts, style references, pictures and integers. Small helpers wrap plain descriptions
 * in value objects, and a table of families groups the values to be compared. A family starts with
 * two values that should be equal, often written differently, and then varies one thing at a time.
 * The single test hands the whole table to a shared check. A field added to the comparison of a
 * type needs a matching variation in its family.
 */
#include <vector>

#include <vorn/presentation/integer_value.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/shortcut_value.h>
#include <vorn/scom/instances.h>

#include "support/files.h"
#include "support/key_hash_checks.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

using ValueKeyHashTest = ProcessTest;

Value color(Color::ColorKind kind, int32_t number) {
  const InterfacePtr<IOxColorValue> value = create_ox_color_value();
  value->setColor(Color(kind, CompositeID(number)));
  return value;
}

// The weight is the same for all fonts here, so only face, height and angle can differ between two
// descriptions.
OxLogFont log_font(const char16_t* face, int32_t height, int32_t escapement = 0) {
  OxLogFont font;
  font.setFaceName(face);
  font.lfHeight = height;
  font.lfWeight = 400;
  font.lfEscapement = escapement;
  return font;
}

// The difference mask is set on the value, beside the font, and is separate from the mask that a
// style font carries within itself.
Value font(const Font& font, uint32_t differenceMask = 0) {
  const InterfacePtr<IOxFontValue> value = create_ox_font_value();
  value->setFont(font);
  value->setDifferenceMask(differenceMask);
  return value;
}

// Face, flag and scale stay fixed, which leaves the style item, the mask and the height to vary.
Value style_font(int32_t id, uint32_t mask, int32_t height) {
  return font(Font(Font::StyleItem, log_font(u"Arial", height), false, 100, CompositeID(id), mask));
}

// The defaults suit an absolute border; a style border also passes the mask of what it fixes
// itself and the id of its item.
Value border(int32_t kind, const BorderDescr& descr, uint32_t mask = 0, int32_t id = 0) {
  const InterfacePtr<IOxBorderValue> value = create_ox_border_value();
  value->setBorder(OxBorder(kind, CompositeID(id), descr, mask));
  return value;
}

Value line(int32_t kind, const LineDescr& descr, uint32_t mask = 0, int32_t id = 0) {
  const InterfacePtr<IOxLineValue> value = create_ox_line_value();
  value->setLine(OxLine(kind, CompositeID(id), descr, mask));
  return value;
}

Value shortcut(uint16_t vkey, uint8_t flags) {
  const InterfacePtr<IOxShortcut> value = create_ox_shortcut_value();
  value->setShortCut(ShortCut(vkey, flags));
  return value;
}

Value style_ref(const CompositeID& id) {
  const InterfacePtr<IOxStyleRefValue> value = create_ox_style_ref_value();
  value->setId(id);
  return value;
}

Value picture(const OxPicture& picture) {
  const InterfacePtr<IPictureValue> value = create_picture_value();
  value->setPicture(picture);
  return value;
}

// Takes the picture by value, so the caller's picture stays as it was and can be used again for
// the next variation.
OxPicture with_attributes(OxPicture picture, const char16_t* attributes) {
  picture.attributes = attributes;
  return picture;
}

// Each call builds a new file and new picture data, so two pictures of the same bytes can be equal
// only by content and not by sharing an object.
OxPicture absolute(std::string_view bytes) {
  OxPicture picture;
  picture.kind = OxPicture::Absolute;
  picture.data = create_ox_picture_with_copy_file(make<ModelFile>(bytes).get());
  return picture;
}

Value integer(int32_t number) {
  const InterfacePtr<IIntegerValue> value = create_instance<IIntegerValue>(kIntegerValueClsid);
  value->setValue(number);
  return value;
}

// Each family gives a function and not ready values, because the table is built before any test
// runs; the value objects are made only when the check calls the function, inside the test's
// process.
const KeyHashFamily kFamilies[] = {
    {"Color",
     [] {
       return std::vector<Value>{color(Color::WebColor, 5), color(Color::WebColor, 5), color(Color::WindowsColor, 5),
                                 color(Color::WebColor, 6)};
     }},
    {"AbsoluteFont",
     [] {
       // Neither the angle of an absolute font nor the differences shown are compared; the case of its face is.
       const auto absolute = [](const OxLogFont& logFont, bool flag = false, int32_t scale = 100) {
         // The name hides the picture helper of the same name within this family.
         return font(Font(logFont, flag, scale));
       };
       // The second value has an angle of 900 and a difference mask, yet should equal the first.
       // The others change the case of the face, the height, the flag and the scale.
       return std::vector<Value>{
           absolute(log_font(u"Arial", 10)),       font(Font(log_font(u"Arial", 10, 900), false, 100), kFontHeight),
           absolute(log_font(u"arial", 10)),       absolute(log_font(u"Arial", 11)),
           absolute(log_font(u"Arial", 10), true), absolute(log_font(u"Arial", 10), false, 50)};
     }},
    {"StyleFont",
     [] {
       // Only what the mask fixes is compared.
       return std::vector<Value>{
           style_font(3, kFontHeight, 10),
           font(Font(Font::StyleItem, log_font(u"Times", 10, 900), false, 100, CompositeID(3), kFontHeight)),
           style_font(4, kFontHeight, 10), style_font(3, kFontHeight, 11),
           style_font(3, kFontHeight | kFontFaceName, 10)};
     }},
    {"Border",
     [] {
       // An absolute border without a class has the control border's.
       return std::vector<Value>{
           border(kBorderAbsolute, {1, 2, kNullGuid}), border(kBorderAbsolute, {1, 2, kControlBorderClassId}),
           border(kBorderAbsolute, {1, 3, kNullGuid}), border(kBorderAbsolute, {2, 2, kNullGuid}),
           border(kBorderAbsolute, {1, 2, GUID{1}}),   border(kBorderStyleItem, {1, 2, kNullGuid})};
     }},
    {"StyleBorder",
     [] {
       // The mask fixes only the type, so {1, 2} and {1, 5} with another class are equal, while
       // {2, 2} is not. The last two change the item and the mask; a wider mask makes a different
       // key even with the same description.
       return std::vector<Value>{border(kBorderStyleItem, {1, 2, kNullGuid}, kBorderType, 7),
                                 border(kBorderStyleItem, {1, 5, GUID{1}}, kBorderType, 7),
                                 border(kBorderStyleItem, {2, 2, kNullGuid}, kBorderType, 7),
                                 border(kBorderStyleItem, {1, 2, kNullGuid}, kBorderType, 8),
                                 border(kBorderStyleItem, {1, 2, kNullGuid}, kBorderType | kBorderWidth, 7)};
     }},
    {"Line",
     [] {
       // The variations change the gap from 3 to 4, the class, and the kind together with its
       // mask. The control border's class is listed here as a variation, while for an absolute
       // border it equals no class.
       return std::vector<Value>{
           line(kBorderAbsolute, {1, 2, kNullGuid, 3}), line(kBorderAbsolute, {1, 2, kNullGuid, 3}),
           line(kBorderAbsolute, {1, 2, kNullGuid, 4}), line(kBorderAbsolute, {1, 2, kControlBorderClassId, 3}),
           line(kBorderStyleItem, {1, 2, kNullGuid, 3}, kLineGap, 0)};
     }},
    {"Shortcut",
     [] {
       // Key and flags are varied separately, so a hash or comparison that left one out would
       // show.
       return std::vector<Value>{shortcut(65, 1), shortcut(65, 1), shortcut(66, 1), shortcut(65, 2)};
     }},
    {"StyleRef",
     [] {
       // An id has a number and a GUID: the third value lacks the GUID, the fourth has another
       // number.
       return std::vector<Value>{style_ref(CompositeID(3, GUID{9})), style_ref(CompositeID(3, GUID{9})),
                                 style_ref(CompositeID(3)), style_ref(CompositeID(4, GUID{9}))};
     }},
    {"LibraryPicture",
     [] {
       // Attributes are compared by name and value, in any order and case.
       const OxPicture library{CompositeID(4)};
       // The second value swaps the order and the case of both names and values. After it come
       // another value for b, b left out, another library id, and no attributes at all.
       return std::vector<Value>{picture(with_attributes(library, u"a=1; b=X")),
                                 picture(with_attributes(library, u"B=x; A=1")),
                                 picture(with_attributes(library, u"a=1; b=Y")),
                                 picture(with_attributes(library, u"a=1")),
                                 picture(with_attributes(OxPicture(CompositeID(5)), u"a=1; b=X")),
                                 picture(library)};
     }},
    {"EmptyPicture",
     [] {
       // Empty pictures are equal whatever points and attributes they carry.
       OxPicture placed = with_attributes(OxPicture(), u"a=1");
       // Moves the placement from a pixel to a cell, so that the second value differs from the
       // plain empty picture in more than its attributes.
       placed.hasPixel = false;
       placed.hasCell = true;
       placed.cell = Point(2, 3);
       return std::vector<Value>{picture(OxPicture()), picture(placed), picture(OxPicture(CompositeID(0)))};
     }},
    {"AbsolutePicture",
     [] {
       // The hex escape ends at P, which is not a hex digit; a letter from A to F there would be
       // read as part of it.
       OxPicture placed = absolute("\x89PNG one");
       // The bytes stay the same and only the point changes, the opposite of the variations with
       // other bytes.
       placed.pixel = Point(3, 4);
       // "two" differs from "one" at equal length, and "one!" adds a byte, so both content and
       // length are covered.
       return std::vector<Value>{picture(absolute("\x89PNG one")), picture(absolute("\x89PNG one")),
                                 picture(absolute("\x89PNG two")), picture(absolute("\x89PNG one!")), picture(placed)};
     }},
    {"Integer",
     [] {
       // With -5 beside 5, the sign has to count as well as the size.
       return std::vector<Value>{integer(5), integer(5), integer(6), integer(-5)};
     }},
};

TEST_F(ValueKeyHashTest, EqualValuesHashAlikeAndEachFieldCounts) { expect_key_hashes_follow_equality(kFamilies); }

}  // namespace
}  // namespace vorn::test
