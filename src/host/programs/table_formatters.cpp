#include <algorithm>
#include <numeric>
#include <string_view>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/host/programs/table_formatters.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/streams/output_stream.h>
#include <vorn/text/stream_text.h>

#include "host/programs/text_lines.h"

namespace vorn {
namespace {

constexpr std::u16string_view kColumnSeparator = u" | ";

void spaces(BaseOutputStream& out, size_t count) {
  for (; count > 0; --count) out.write(u' ');
}

void newline(BaseOutputStream& out) { put_new_line(out.writer()); }

/// The stretches between line feeds: a text that ends with one has an empty last piece.
halvo::Vector<std::u16string_view> lines_of(std::u16string_view text) {
  halvo::Vector<std::u16string_view> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find(u'\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::u16string_view::npos) return lines;
    start = end + 1;
  }
}

class TableColumns final : public ImplementsAggregatable<TableColumns, ITableColumnsBuilder> {
 public:
  uint32_t count() override { return static_cast<uint32_t>(titles_.size()); }
  const WString& column(uint32_t index) override {
    if (index >= titles_.size()) throw_illegal_argument();
    return titles_[index];
  }
  void add(const WString& title) override { titles_.push_back(title); }

 private:
  halvo::Vector<WString> titles_;
};

/// Keeps the columns that a formatter was given.
template <class Derived>
class ColumnsHolder : public IColumnsFormatter {
 public:
  void setColumns(ITableColumns* columns) override {
    if (!columns) throw_illegal_argument();
    static_cast<Derived*>(this)->takeColumns(*columns);
    columns_.reset(columns);
  }

 protected:
  uint32_t columnCount() const { return columns_ ? columns_->count() : 0; }
  const WString& title(uint32_t index) const { return columns_->column(index); }

  InterfacePtr<ITableColumns> columns_;
};

class TableFormatter final
    : public ImplementsAggregatable<TableFormatter, IRowFormatter, ColumnsHolder<TableFormatter>> {
 public:
  /// The table has the columns that it was given: a row begun before them gets them too, and a column is as wide as
  /// the values that it holds already.
  void takeColumns(ITableColumns& columns) {
    halvo::Vector<size_t> widths;
    for (uint32_t index = 0; index < columns.count(); ++index) {
      widths.push_back(std::max<size_t>(columns.column(index).length(), 1));
    }
    for (halvo::Vector<WString>& row : rows_) {
      row.resize(widths.size());
      for (size_t index = 0; index < widths.size(); ++index)
        widths[index] = std::max(widths[index], row[index].length());
    }
    widths_ = std::move(widths);
  }

  void newRow() override {
    rows_.emplace_back(widths_.size());
    current_ = 0;
  }

  void addValue(const WString& text) override {
    if (rows_.empty() || current_ >= widths_.size()) throw_illegal_state({});
    rows_.back()[current_] = text;
    widths_[current_] = std::max(widths_[current_], text.length());
    ++current_;
  }

  void write(BaseOutputStream& out) override {
    const auto count = static_cast<uint32_t>(widths_.size());
    for (uint32_t index = 0; index < count; ++index) {
      if (index > 0) out.write(kColumnSeparator);
      const WString& name = title(index);
      const size_t before = (widths_[index] - name.length()) / 2;
      spaces(out, before);
      out.write(name);
      spaces(out, widths_[index] - name.length() - before);
    }
    const size_t lineWidth = std::accumulate(widths_.begin(), widths_.end(), size_t{0}) +
                             kColumnSeparator.size() * (count > 0 ? count - 1 : 0);
    const auto rule = [&] {
      newline(out);
      for (size_t dash = 0; dash < lineWidth; ++dash) out.write(u'-');
      newline(out);
    };
    rule();
    for (const halvo::Vector<WString>& row : rows_) {
      halvo::Vector<halvo::Vector<std::u16string_view>> pieces;
      size_t lines = 1;
      for (uint32_t index = 0; index < count; ++index) {
        const WString& cell = row[index];
        if (index > 0) out.write(kColumnSeparator);
        pieces.push_back(lines_of(cell));
        const auto& cellLines = pieces.back();
        if (cellLines.size() > 1) {
          out.write(cellLines.front());
          spaces(out, widths_[index] - cellLines.front().size());
        } else {
          spaces(out, widths_[index] - cell.length());
          out.write(cell);
        }
        lines = std::max(lines, cellLines.size());
      }
      for (size_t line = 1; line < lines; ++line) {
        newline(out);
        for (uint32_t index = 0; index < count; ++index) {
          if (index > 0) out.write(kColumnSeparator);
          const std::u16string_view piece = line < pieces[index].size() ? pieces[index][line] : std::u16string_view();
          out.write(piece);
          spaces(out, widths_[index] - piece.size());
        }
      }
      rule();
    }
  }

 private:
  halvo::Vector<halvo::Vector<WString>> rows_;
  halvo::Vector<size_t> widths_;
  uint32_t current_ = 0;
};

class LabelListFormatter final : public ImplementsAggregatable<LabelListFormatter, IValueFormatter,
                                                               ColumnsHolder<LabelListFormatter>, ILabelListOptions> {
 public:
  void takeColumns(ITableColumns& columns) { values_.resize(columns.count()); }

  void setJoinLines(bool join) override { join_ = join; }

  void addValue(const WString& text) override {
    if (current_ >= values_.size()) throw_illegal_state({});
    values_[current_++] = text;
  }

  void write(BaseOutputStream& out) override {
    const uint32_t count = std::min(columnCount(), static_cast<uint32_t>(values_.size()));
    size_t widest = 0;
    for (uint32_t index = 0; index < count; ++index) widest = std::max(widest, title(index).length());
    for (uint32_t index = 0; index < count; ++index) {
      const WString& name = title(index);
      out.write(name);
      spaces(out, widest - name.length() + 1);
      out.write(u": ");
      if (join_ && !values_[index].empty()) {
        bool first = true;
        cli::for_each_line(values_[index], [&](std::u16string_view piece) {
          if (!first) spaces(out, widest - name.length() + 3);
          first = false;
          out.write(piece);
        });
      } else {
        out.write(values_[index]);
      }
      newline(out);
    }
    newline(out);
  }

 private:
  halvo::Vector<WString> values_;
  uint32_t current_ = 0;
  bool join_ = false;
};

class FormatterGroup final
    : public ImplementsAggregatable<FormatterGroup, IRowFormatter, ColumnsHolder<FormatterGroup>> {
 public:
  void takeColumns(ITableColumns& /*columns*/) {}

  void newRow() override {
    const InterfacePtr<IColumnsFormatter> record = create_instance<IColumnsFormatter>(kLabelListFormatterClsid);
    InterfacePtr<IValueFormatter> values = query<IValueFormatter>(record);
    InterfacePtr<IFormatter> formatter = query<IFormatter>(record);
    if (!values || !formatter) throw_illegal_state({});
    record->setColumns(columns_.get());
    records_.push_back(std::move(formatter));
    current_ = std::move(values);
  }

  void addValue(const WString& text) override {
    if (!current_) throw_illegal_state({});
    current_->addValue(text);
  }

  void write(BaseOutputStream& out) override {
    for (const InterfacePtr<IFormatter>& record : records_) record->write(out);
  }

 private:
  halvo::Vector<InterfacePtr<IFormatter>> records_;
  InterfacePtr<IValueFormatter> current_;
};

const ClassEntry<TableColumns> kTableColumnsClass{kTableColumnsClsid};
const ClassEntry<TableFormatter> kTableFormatterClass{kTableFormatterClsid};
const ClassEntry<LabelListFormatter> kLabelListFormatterClass{kLabelListFormatterClsid};
const ClassEntry<FormatterGroup> kFormatterGroupClass{kFormatterGroupClsid};

}  // namespace
}  // namespace vorn
