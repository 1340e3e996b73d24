#include "cad/db/doc_state.h"

#include "platform/large_pages.h"

namespace dravik::cad {

DocState::~DocState() {
  undoLog.clear();
  drawing.reset();
  platform::GiveBackFreeMemory();
}

}  // namespace dravik::cad
