#pragma once

#include <vorn/text/number_text.h>

#include "support/net_scheme.h"
#include "support/process_test.h"

namespace vorn::test {

/// A process in which the scheme "net" has the generic grammar.
class NetTest : public ProcessTest {
 protected:
  NetTest() { file_system().registerScheme(net); }

  const InterfacePtr<NetScheme> net = make<NetScheme>();
};

/// The parts that are not empty, as "number=text" with a blank between them.
inline WString parts_of(const URL& url) {
  WString shown;
  for (int part = 0; part < URL::PartCount; ++part) {
    if (url.view(part).empty()) continue;
    if (!shown.empty()) shown += u' ';
    shown += string_ito(part) + u'=' + url.view(part);
  }
  return shown;
}

}  // namespace vorn::test
