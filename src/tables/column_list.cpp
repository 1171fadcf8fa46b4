/*
 * Writes and reads the list of a table's columns as nested records; both functions must keep the
 * same order of fields.
 */
#include "tables/column_list.h"

namespace vorn {

void write_column_list(ListOutStream& out, IValueTableBaseRO& table) {
  out.putRecord([&] {
    out.put(table.columnCount());
    for (uint32_t index = 0; index < table.columnCount(); ++index) {
      const int32_t id = table.columnID(index);
      VTColumnInfo info;
      table.columnInfo(id, info);
      out.putRecord([&] {
        out.put(id);
        out.put(info.names[0].view());
        info.type.serialize(out);
        out.put(info.title.view());
        out.put(info.width);
      });
    }
  });
}

ColumnRecords read_column_list(ListInStream& in, bool flagged, bool withWidths) {
  ColumnRecords records;
  in.getRecord([&] {
    for (auto count = in.next<uint32_t>(); count > 0; --count) {
      in.getRecord([&] {
        auto& [id, info] = records.emplace_back();
        in.get(id);
        // The value is dropped, but it has to be read to reach the name.
        if (flagged) in.next<bool>();
        in.get(info.names[0]);
        // The writer stores just the first name, so the second is filled from it.
        info.names[1] = info.names[0];
        info.type.deserialize(in);
        in.get(info.title);
        // Without stored widths, info keeps the width it was constructed with.
        if (withWidths) in.get(info.width);
      });
    }
  });
  return records;
}

}  // namespace vorn
