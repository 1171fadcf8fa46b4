#pragma once

#include <vorn/tables/value_table_page.h>

namespace vorn {

template <class VisitLeaf>
void ValueTablePage::forEachLeaf(VisitLeaf&& visit) {
  halvo::Vector<ValueTablePage*> pages{this};
  while (!pages.empty()) {
    ValueTablePage* page = pages.back();
    pages.pop_back();
    for (size_t at = page->pages_.size(); at-- > 0;) pages.push_back(page->pages_[at].get());
    if (!page->lines_.empty()) visit(*page);
  }
}

template <class Visit>
void ValueTablePage::forEachLine(bool deep, Visit&& visit) {
  for (ValueTablePage* list : listsBelow(deep)) {
    list->forEachLeaf([&](ValueTablePage& leaf) {
      for (const LinePtr& line : leaf.lines_) visit(*line);
    });
  }
}

}  // namespace vorn
