#include <algorithm>
#include <limits>
#include <optional>

#include <halvo/vector.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/collections/array.h>
#include <vorn/errors/exception_object.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/style.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>
#include <vorn/text/characters.h>
#include <vorn/text/compare.h>
#include <vorn/text/number_text.h>
#include <vorn/values/primitives.h>

#include "formatted/fmt_text.h"
#include "values/key_hash.h"

namespace vorn {
namespace {

using View = std::u16string_view;

constexpr Term kContentTerm{u"Content", u"Содержимое"};
constexpr Term kFontTerm{u"Font", u"Шрифт"};
constexpr Term kTextColorTerm{u"TextColor", u"ЦветТекста"};
constexpr Term kBackColorTerm{u"BackColor", u"ЦветФона"};
constexpr Term kRefTerm{u"Ref", u"Ссылка"};
constexpr Term kContentsTerm{u"Content1,...,ContentN", u"Содержимое1,...,СодержимоеN"};

constexpr TypeSet kContentTypeSet{kStringTypeId, kFormattedStringTypeId, kPictureTypeId, kArrayTypeId};

constexpr size_t kMostVariant0Arguments = 5;
constexpr size_t kFontArgument = 1;
constexpr size_t kTextColorArgument = 2;
constexpr size_t kBackColorArgument = 3;
constexpr size_t kLinkArgument = 4;

/// The first of the arguments that the first form of the constructor takes.
bool is_content_type(const GUID& type) {
  return std::ranges::find(kContentTypeSet.ids(), type) != kContentTypeSet.ids().end();
}

bool absent_or(const Arguments& args, size_t index, const GUID& type) {
  if (index >= args.size()) return true;
  const GUID given = args[index]->type().getCLSID();
  return given == kUndefinedTypeId || given == type;
}

/// An argument of a content type, which the constructor writes as text.
struct Content {
  const GenericValue& value;
};

}  // namespace

template <>
struct ArgumentReader<Content> {
  static Content readCtor(const Arguments& args, size_t index) {
    if (!is_content_type(args[index]->type().getCLSID())) ctor_parameter_type_mismatch(index);
    return {*args[index]};
  }
};

namespace {

/// Assembles the mark-up of the constructor's arguments, and counts the tags it opens.
class MarkupBuilder {
 public:
  WString text;

  void open(View tag) {
    text.append(tag);
    ++opened_;
  }

  void open(View prefix, View argument, View suffix = u">") {
    text.append(prefix);
    text.append(argument);
    open(suffix);
  }

  void openNumber(View prefix, int32_t value, View suffix) {
    text.append(prefix);
    string_ito(value, text);
    open(suffix);
  }

  void closeAll() {
    for (; opened_ > 0; --opened_) text.append(u"</>");
  }

  /// Argument `index`, or an element within it, whose type is a content type; Arrays nest, each at most once on the
  /// way down.
  void appendContent(const GenericValue& value, size_t index) {
    const GUID type = value.type().getCLSID();
    if (type == kStringTypeId) {
      WString plain = get_string(value);
      encode_to_formatted_string(plain);
      text.append(plain);
    } else if (type == kFormattedStringTypeId) {
      const auto formatted = query_formatted_string_value(value.getIValue());
      if (!formatted) ctor_parameter_value_mismatch(index);
      WString markup;
      formatted->getText(markup);
      text.append(markup);
    } else if (type == kPictureTypeId) {
      if (const auto picture = query_picture_value(value.getIValue())) {
        OxPicture shown;
        picture->getPicture(shown);
        // A picture opens no level.
        text.append(u"<img ");
        text.append(to_string(shown.id));
        text.append(u"/>");
      }
    } else {
      appendArray(value, index);
    }
  }

 private:
  void appendArray(const GenericValue& value, size_t index) {
    const auto array = query_value_array(value.getIValue());
    if (!array) ctor_parameter_value_mismatch(index);
    const InterfacePtr<IUnknown> identity = query<IUnknown>(array);
    if (path_.size() >= static_cast<size_t>(kMaxStoredValueDepth) ||
        std::ranges::find(path_, identity.get()) != path_.end()) {
      ctor_parameter_value_mismatch(index);
    }
    path_.push_back(identity.get());
    for (uint64_t at = 0, count = array->count(); at < count; ++at) {
      const Value element = array->get(at);
      if (!is_content_type(element.type().getCLSID())) ctor_parameter_value_mismatch(index);
      appendContent(element, index);
    }
    path_.pop_back();
  }

  size_t opened_ = 0;
  /// The Arrays being expanded, outermost first.
  halvo::Vector<IUnknown*> path_;
};

void append_font(MarkupBuilder& out, IOxFontValue& value) {
  Font font;
  value.getFont(font);
  if (font.kind == Font::StyleItem) {
    out.open(u"<fontstyle ", to_string(font.id));
  } else if (ISystemPresentation* service = get_system_presentation()) {
    service->resolveFont(font, service->getStyle(false).get(), &kInvalidOxStyleEntryId);
  }
  const OxLogFont& log = font.logFont;
  if (!log.faceName().empty()) {
    WString face(log.faceName());
    // A '>' would end the tag early.
    face.erase(std::remove(face.begin(), face.end(), u'>') - face.begin());
    out.open(u"<font ", face.view());
  }
  if (const int32_t height = log.lfHeight > 10 ? log.lfHeight / 10 : log.lfHeight; height != 0) {
    out.openNumber(u"<fontsize ", height, u">");
  }
  if (log.lfWeight >= 700) out.open(u"<b>");
  if (log.lfItalic) out.open(u"<i>");
  if (log.lfUnderline) out.open(u"<u>");
  if (log.lfStrikeOut) out.open(u"<s>");
  if (font.scale >= 1 && font.scale != 100) out.openNumber(u"<fontsize ", font.scale, u"%>");
}

void append_color(MarkupBuilder& out, IOxColorValue& value, View name) {
  ISystemPresentation* service = get_system_presentation();
  if (!service) return;
  Color color;
  value.getColor(color);
  const CompositeID id = color.kind == Color::StyleItem ? color.id : kNullCompositeID;
  if (id != kNullCompositeID) {
    out.open(WString(u"<") + name + u"style ", to_string(id));
    return;
  }
  const COLORREF rgb = service->getColorRGB(color, service->getStyle(false).get(), &kInvalidOxStyleEntryId);
  WString tag = WString(u"<") + name + u" #";
  for (const uint32_t shift : {0u, 8u, 16u}) {
    tag.push_back(static_cast<char16_t>(for_xdigit((rgb >> (shift + 4)) & 0xF)));
    tag.push_back(static_cast<char16_t>(for_xdigit((rgb >> shift) & 0xF)));
  }
  tag.push_back(u'>');
  out.open(tag.view());
}

class FormattedStringValue final
    : public ScriptObject<FormattedStringValue, IFormattedStringValue, IPersistentObject, IKeyFields> {
 public:
  static const TypeTable kType;

  void setText(const WString& markup) override { text_ = markup; }
  void getText(WString& out) override { out = text_; }

  bool getString(WString& out) override {
    out = get_pure_string(text_);
    return true;
  }

  bool isEqual(IValue* other) override {
    if (other == this) return true;
    const auto peer = query_formatted_string_value(other);
    if (!peer) return false;
    WString markup;
    peer->getText(markup);
    return fmt::equal_markup(markup, text_);
  }

  /// Of the text as written, so equal values written differently may hash differently.
  int32_t hashCode() override { return hash(text_.view()); }

  /// Of the content, which equal values share however they are written.
  void addKeyFields(KeyHasher& hash) override { fmt::add_key_fields(hash, *fmt::parse_markup(text_.view(), true)); }

  const GUID& clsid() override { return kType.instanceId; }

  /// {1, text}; see docs/formats/formatted_text.md.
  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    out.put(kStoredFormVersion);
    out.put(text_);
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    in.next<uint32_t>();  // Every version is read alike.
    in.get(text_);
  }

  static InterfacePtr<IValue> construct(Arguments& args) {
    if (args.empty()) ctor_parameter_value_mismatch(0);
    const Content first = read_ctor_argument<Content>(args, 0);
    MarkupBuilder built;
    if (takesAttributes(args)) {
      if (args.size() > kMostVariant0Arguments) ctor_parameter_value_mismatch(kLinkArgument);
      appendAttributes(built, args);
      built.appendContent(first.value, 0);
      built.closeAll();
    } else {
      for (size_t index = 0; index < args.size(); ++index) {
        built.appendContent(read_ctor_argument<Content>(args, index).value, index);
      }
    }
    const auto value = create_formatted_string_value();
    if (!value) throw_illegal_state();
    value->setText(built.text);
    return query<IValue>(value);
  }

 private:
  static constexpr uint32_t kStoredFormVersion = 1;

  static bool takesAttributes(const Arguments& args) {
    return absent_or(args, kFontArgument, kOxFontTypeId) && absent_or(args, kTextColorArgument, kOxColorTypeId) &&
           absent_or(args, kBackColorArgument, kOxColorTypeId) && absent_or(args, kLinkArgument, kStringTypeId);
  }

  /// Each attribute is omitted, Undefined or of its type.
  static void appendAttributes(MarkupBuilder& built, const Arguments& args) {
    using FontArgument = std::optional<Object<IOxFontValue>>;
    using ColorArgument = std::optional<Object<IOxColorValue>>;
    if (const auto font = read_ctor_argument<FontArgument>(args, kFontArgument)) append_font(built, **font);
    if (const auto color = read_ctor_argument<ColorArgument>(args, kTextColorArgument)) {
      append_color(built, **color, u"color");
    }
    if (const auto color = read_ctor_argument<ColorArgument>(args, kBackColorArgument)) {
      append_color(built, **color, u"bgcolor");
    }
    const auto target = read_ctor_argument<std::optional<WString>>(args, kLinkArgument);
    if (target && !target->empty()) {
      built.text.append(u"<link ");
      for (const char16_t unit : target->view()) {
        unit == u'>' ? built.text.append(u"%3E") : built.text.append(1, unit);
      }
      built.open(u">");
    }
  }

  WString text_;
};

/// Counts arguments from one, without a bound.
class FormattedStringType final : public ScriptTypeWith<FormattedStringType> {
 public:
  using ScriptTypeWith::ScriptTypeWith;

  bool hasCtor(uint32_t count) override { return count >= 1; }
};

constinit const TypeTable FormattedStringValue::kType{
    .name = kFormattedStringTypeString,
    .id = kFormattedStringTypeId,
    .instanceId = kFormattedStringValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_FORMATTEDSTRING",
    .isMutable = false,
    .constructors =
        {
            // The one body tells the two forms apart itself, and refuses a call without arguments.
            {.body = constructor<&FormattedStringValue::construct>,
             .params = {required(kContentTerm, kContentTypeSet), optional(kFontTerm, kOxFontTypeId),
                        optional(kTextColorTerm, kOxColorTypeId), optional(kBackColorTerm, kOxColorTypeId),
                        optional(kRefTerm, kStringTypeId)},
             .counts = kAnyArgumentCount},
            {.body = constructor<&FormattedStringValue::construct>,
             .params = {optional(kContentsTerm, kContentTypeSet)},
             .counts = kAnyArgumentCount},
        },
};

const ScriptClass<FormattedStringValue, FormattedStringType> kFormattedStringClass;

}  // namespace

InterfacePtr<IFormattedStringValue> create_formatted_string_value() {
  return create_instance<IFormattedStringValue>(kFormattedStringValueClsid);
}

}  // namespace vorn
