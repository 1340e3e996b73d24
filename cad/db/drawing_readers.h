// Readers of drawings on threads of their own (the drawing window paints
// on worker threads while the program's thread goes on taking input; the
// changed mark hashes the drawing's text on threads of its own).
//
// The rule: a drawing is changed on its own thread only, and never while
// one of its readers runs.  Whatever may change a drawing (an automation
// call, a command of the command line, an answer to a prompt, an input
// event) first calls PauseDrawingReaders(), which returns once every reader
// has stopped.  A reader starts again later, from the program's thread,
// only where nothing changes a drawing without pausing it first: from the
// program's own event loop or the one a prompt waits in, never from a
// handler a command is still inside of.  The drawing checks the rule in
// every build (Drawing::expectNoReaders).
#pragma once

#include "cad/db/drawing.h"

namespace dravik::cad {

class DrawingReader {
 public:
  virtual ~DrawingReader() = default;
  // Stops reading and returns when no thread of the reader reads any more;
  // the reader unregisters itself.  Called on the program's thread.
  virtual void Pause() = 0;
};

// A reader registers with the drawing it reads while its threads may run,
// and unregisters once they have stopped; both on the drawing's own thread.
// Registering makes the drawing ready for readers first
// (Drawing::readyForReaders).
void AddDrawingReader(DrawingReader* reader, Drawing& d);
void RemoveDrawingReader(DrawingReader* reader);

// Stops every registered reader; costs one load when none runs.
void PauseDrawingReaders();

// What the check does when a drawing changes while a reader of it is
// registered: by default it prints what changed the drawing and aborts.
// Tests of the check put a handler of their own in (it must not return
// normally: it throws); returns the one before.
using ChangedUnderReadersHandler = void (*)(const char* what, int readers);
ChangedUnderReadersHandler SetChangedUnderReadersHandler(ChangedUnderReadersHandler handler);

}  // namespace dravik::cad
