// The port list's view of the parameter line: the formatter of the flash room, which the ports
// room does not see.
#pragma once

#include "flash/board_table.h"
#include "ports/port_list.h"

namespace tamrik {

class FormatterLine final : public LineComposer {
 public:
  explicit FormatterLine(CommandFormatter& formatter) : formatter_(formatter) {}
  void Compose() override { formatter_.Compose(); }

 private:
  CommandFormatter& formatter_;
};

}  // namespace tamrik
