// The port list's view of the parameter line, backed by a real formatter, as the tool wires it.
#pragma once

#include "flash/board_table.h"
#include "ports/port_list.h"

namespace tamrik::testing {

class FormatterLine final : public LineComposer {
 public:
  explicit FormatterLine(CommandFormatter& formatter) : formatter_(formatter) {}
  void Compose() override { formatter_.Compose(); }

 private:
  CommandFormatter& formatter_;
};

}  // namespace tamrik::testing
