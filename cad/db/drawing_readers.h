// Readers of drawings on threads of their own (the drawing window paints
// on worker threads while the program's thread goes on taking input).
// Drawings are changed on the program's thread only, and never while such
// a reader runs: whatever may change a drawing (an automation call, a
// command of the command line, an answer to a prompt, an input event)
// first calls PauseDrawingReaders(), which returns once every reader has
// stopped.  A reader may go on later, from the program's thread, when it
// finds the drawing as it was or is told that it changed.
#pragma once

namespace dravik::cad {

class DrawingReader {
 public:
  virtual ~DrawingReader() = default;
  // Stops reading and returns when no thread of the reader reads any more.
  // Called on the program's thread.
  virtual void Pause() = 0;
};

// Readers register while their threads may run; both on the program's
// thread.
void AddDrawingReader(DrawingReader* reader);
void RemoveDrawingReader(DrawingReader* reader);

// Stops every registered reader; costs one load when none runs.
void PauseDrawingReaders();

}  // namespace dravik::cad
