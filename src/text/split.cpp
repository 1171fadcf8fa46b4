#include <algorithm>

#include <vorn/text/characters.h>
#include <vorn/text/split.h>

namespace vorn {
namespace {

template <class Ch>
using View = std::basic_string_view<Ch>;

template <class Ch>
constexpr Ch kSlashes[] = {'/', '\\', '\0'};

enum class EmptyFields { Keep, Drop };

template <class Ch>
halvo::Vector<tsu::BasicString<Ch>> split(View<Ch> text, View<Ch> delimiters, EmptyFields emptyFields) {
  halvo::Vector<tsu::BasicString<Ch>> fields;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find_first_of(delimiters, start), text.size());
    if (end > start || emptyFields == EmptyFields::Keep) fields.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

template <class Ch>
tsu::BasicString<Ch> join(std::span<const tsu::BasicString<Ch>> parts, View<Ch> separator) {
  if (parts.empty()) return {};
  size_t length = (parts.size() - 1) * separator.size();
  for (const auto& part : parts) length += part.length();
  tsu::BasicString<Ch> joined = parts.front();
  joined.reserve(length);
  for (const auto& part : parts.subspan(1)) joined.append(separator).append(part);
  return joined;
}

template <class String>
void split_path(const String path, String& drive, String& folder, String& name, String& extension) {
  typename String::View rest = path;
  const auto take = [&rest](size_t count) {
    const auto part = rest.substr(0, count);
    rest.remove_prefix(part.size());
    return part;
  };
  drive = take(rest.size() > 1 && rest[1] == ':' ? 2 : 0);
  const size_t lastSlash = rest.find_last_of(kSlashes<typename String::value_type>);
  folder = take(lastSlash == String::npos ? 0 : lastSlash + 1);
  name = take(rest.rfind('.'));
  extension = rest;
}

template <class Ch>
tsu::BasicString<Ch> make_path(View<Ch> drive, View<Ch> folder, View<Ch> name, View<Ch> extension) {
  tsu::BasicString<Ch> path;
  if (!drive.empty()) {
    path += drive.front();
    path += Ch(':');
  }
  path += folder;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
    path += Ch('/');
  }
  path += name;
  if (!extension.empty() && extension.front() != '.') path += Ch('.');
  path += extension;
  return path;
}

}  // namespace

halvo::Vector<CString> string_split(std::string_view text, std::string_view delimiters) {
  return split(text, delimiters, EmptyFields::Keep);
}

halvo::Vector<WString> string_split(std::u16string_view text, std::u16string_view delimiters) {
  return split(text, delimiters, EmptyFields::Keep);
}

halvo::Vector<CString> string_tokenize(std::string_view text, std::string_view delimiters) {
  return split(text, delimiters, EmptyFields::Drop);
}

halvo::Vector<WString> string_tokenize(std::u16string_view text, std::u16string_view delimiters) {
  return split(text, delimiters, EmptyFields::Drop);
}

CString string_join(std::span<const CString> parts, std::string_view separator) { return join(parts, separator); }

WString string_join(std::span<const WString> parts, std::u16string_view separator) { return join(parts, separator); }

std::u16string_view trim_left_view(std::u16string_view text) noexcept {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  return text;
}

std::u16string_view trim_right_view(std::u16string_view text) noexcept {
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::u16string_view trim_view(std::u16string_view text) noexcept { return trim_right_view(trim_left_view(text)); }

WString trim(std::u16string_view text) { return WString(trim_view(text)); }

void string_splitpath(std::string_view path, CString& drive, CString& folder, CString& name, CString& extension) {
  split_path(CString(path), drive, folder, name, extension);
}

void string_splitpath(std::u16string_view path, WString& drive, WString& folder, WString& name, WString& extension) {
  split_path(WString(path), drive, folder, name, extension);
}

CString string_makepath(std::string_view drive, std::string_view folder, std::string_view name,
                        std::string_view extension) {
  return make_path(drive, folder, name, extension);
}

WString string_makepath(std::u16string_view drive, std::u16string_view folder, std::u16string_view name,
                        std::u16string_view extension) {
  return make_path(drive, folder, name, extension);
}

}  // namespace vorn
