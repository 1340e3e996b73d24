#include "cad/db/doc_state.h"

#include "platform/large_pages.h"

namespace dravik::cad {

DocState::DocState() = default;

DocState::~DocState() {
  undoLog.clear();
  if (drawing) drawing->watch(nullptr, nullptr);
  drawing.reset();
  platform::GiveBackFreeMemory();
}

}  // namespace dravik::cad
