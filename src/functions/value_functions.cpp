#include <string_view>
#include <utility>

#include <vorn/base/io/file.h>
#include <vorn/buffers/base64.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_reader.h>
#include <vorn/buffers/string_writer.h>
#include <vorn/errors/exceptions.h>
#include <vorn/functions/fill_checking.h>
#include <vorn/functions/global_context.h>
#include <vorn/objects/binary_data.h>
#include <vorn/scom/scom_process.h>
#include <vorn/script/arguments.h>
#include <vorn/text/split.h>
#include <vorn/threads/current.h>
#include <vorn/values/binary_data.h>
#include <vorn/values/type.h>

#include "functions/global_functions.h"
#include "resources/own_texts.h"

namespace vorn::global {
namespace {

WString type_presentation(IContext_& object) {
  WString text;
  Value(static_cast<IUnknown*>(&object)).type().getString(text);
  return text;
}

/// The text of `key`, about property `name` of an object of `object`'s type.
WString property_error(const char* key, std::u16string_view name, IContext_& object) {
  return format_own_wstring(key, WString(name).c_str(), type_presentation(object).c_str());
}

/// Adds the names of a comma-separated list, trimmed; returns them in their order.
halvo::Vector<WString> add_names(const WString& list, NameSet& names) {
  halvo::Vector<WString> added;
  for (const WString& piece : string_tokenize(list, u",")) {
    WString name(trim_view(piece));
    names.insert(name);
    added.push_back(std::move(name));
  }
  return added;
}

/// The name that the set holds for `name` or, failing that, for `alias`; null if it holds neither.
const WString* held_name(const NameSet& names, const char16_t* name, const char16_t* alias) {
  for (const char16_t* candidate : {name, alias}) {
    if (!candidate) continue;
    if (const auto found = names.find(std::u16string_view(candidate)); found != names.end()) return &*found;
  }
  return nullptr;
}

/// The property's name in the language of the current process's scripts.
std::u16string_view script_name(IContext_& object, int32_t prop) {
  SCOM_Process* process = current_process();
  const char16_t* english = object.getPropName(prop, kEnglish);
  const char16_t* russian = object.getPropName(prop, kRussian);
  const char16_t* name = process && process->getScriptVariant() != 0 && russian ? russian : english;
  return name ? std::u16string_view(name) : std::u16string_view();
}

/// Copies one property; a ContextException on the way is wrapped into one that names the property.
void copy_property(IContext_& source, int32_t from, IContext_& receiver, int32_t to, std::u16string_view name) {
  try {
    Value value;
    if (source.getPropVal(from, value)) receiver.setPropVal(to, value);
  } catch (const ContextException& error) {
    throw ContextException(format_own_wstring("IDS_LOAD_PROPERTIES_ERROR", WString(name).c_str()),
                           error.object().get());
  }
}

/// Every property of the source that the receiver has, except those named in the set.
void fill_all_but(IContext_& receiver, IContext_& source, const std::optional<WString>& excluded, NameSet& names) {
  if (const auto exclusions = query_property_fill_exclusions(&receiver)) exclusions->addExcludedProperties(names);
  if (excluded) {
    for (const WString& name : add_names(*excluded, names)) {
      if (source.findProp(name) == kNoMember) {
        parameter_value_mismatch(3, property_error("IDS_RTE_PROP_NOTFOUND", name, source));
      }
    }
  }
  const int32_t count = source.getNProps();
  for (int32_t prop = 0; prop < count; ++prop) {
    const char16_t* english = source.getPropName(prop, kEnglish);
    const char16_t* russian = source.getPropName(prop, kRussian);
    int32_t target = english ? receiver.findProp(english) : kNoMember;
    if (target == kNoMember && russian) target = receiver.findProp(russian);
    const WString* listed = held_name(names, english, russian);
    if (target == kNoMember) {
      if (listed) parameter_value_mismatch(3, property_error("IDS_RTE_PROP_NOTFOUND", *listed, receiver));
      continue;
    }
    if (listed || !source.isPropReadable(prop) || !receiver.isPropWritable(target)) continue;
    copy_property(source, prop, receiver, target, script_name(source, prop));
  }
}

/// The properties named in the list, each of which both objects must have.
void fill_listed(IContext_& receiver, IContext_& source, const WString& list, NameSet& names) {
  add_names(list, names);
  for (const WString& name : names) {
    const int32_t from = source.findProp(name);
    if (from == kNoMember) parameter_value_mismatch(2, property_error("IDS_RTE_PROP_NOTFOUND", name, source));
    const int32_t to = receiver.findProp(name);
    if (to == kNoMember) parameter_value_mismatch(2, property_error("IDS_RTE_PROP_NOTFOUND", name, receiver));
    if (!source.isPropReadable(from)) {
      parameter_value_mismatch(2, property_error("IDS_RTE_PROP_NOTREADABLE", name, source));
    }
    if (!receiver.isPropWritable(to)) {
      parameter_value_mismatch(2, property_error("IDS_RTE_PROP_NOTWRITABLE", name, receiver));
    }
    copy_property(source, from, receiver, to, name);
  }
}

}  // namespace

void fill_property_values(const PropertyOwner& receiver, const PropertyOwner& source,
                          const std::optional<WString>& list, const std::optional<WString>& excluded) {
  NameSet names;
  if (list) {
    fill_listed(*receiver.context, *source.context, *list, names);
  } else {
    fill_all_but(*receiver.context, *source.context, excluded, names);
  }
}

Value base64_value(const Converted<WString>& line) {
  const InterfacePtr<IStringBuffer> buffer = create_std_string_buffer(line.value);
  const InterfacePtr<IStringBufferReader> reader = buffer->createReader(0);
  return Value(create_binary_data_val(reader.get()));
}

Value base64_string(const BinaryArgument& data) {
  if (!data.data) return {};
  const InterfacePtr<IFileEx> file = data.data->openStreamForRead();
  const InterfacePtr<IStringWriter> writer = create_string_buffer_writer();
  if (!writer) return {};
  writer->open(nullptr);
  encode_base64(file.get(), writer.get(), kBase64LineLength);
  const InterfacePtr<IStringBuffer> text = writer->close();
  return Value(text ? text->str() : WString());
}

bool value_is_filled(const GenericValue& value) {
  try {
    return vorn::value_is_filled(value);
  } catch (const ValueIsFilledException& error) {
    throw ContextException(error.object().get());
  }
}

}  // namespace vorn::global

namespace vorn {

global::PropertyOwner ArgumentReader<global::PropertyOwner>::read(const Arguments& args, size_t index) {
  InterfacePtr<IContext_> context = query_context(args[index]->getIValue());
  if (!context) parameter_value_mismatch(index);
  return {std::move(context)};
}

global::BinaryArgument ArgumentReader<global::BinaryArgument>::read(const Arguments& args, size_t index) {
  if (args[index]->type().getTypeCode() != TypeCode::Object) return {};
  return {read_argument<Object<IBinaryDataValue>>(args, index)};
}

}  // namespace vorn
