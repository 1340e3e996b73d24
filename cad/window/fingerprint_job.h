// Fingerprints of drawings: a 64-bit hash of the DXF text a drawing would
// be saved as, so that the drawing window can tell a changed drawing from
// one only read.  A large drawing takes a good part of a second to write,
// so the window has it done on a thread of its own, as a reader of the
// drawing (see cad/db/drawing_readers.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "cad/db/drawing_readers.h"
#include "cad/dxf/dxf_io.h"
#include "cad/host/host_session.h"

namespace dravik::cad {

// Hashes the text given to it, piece by piece (the same pieces in other
// sizes give the same hash).  With a stop flag, put() throws Stopped once
// the flag is set.
class HashSink final : public DxfSink {
 public:
  struct Stopped {};
  explicit HashSink(const std::atomic<bool>* stop = nullptr) : stop_(stop) {}
  void put(std::string_view bytes) override;
  std::uint64_t Value() const;

 private:
  void Mix(std::uint64_t word);
  const std::atomic<bool>* stop_;
  std::uint64_t hash_ = 0x243F6A8885A308D3ull;
  std::uint64_t length_ = 0;
  unsigned char tail_[8] = {};
  std::size_t tailSize_ = 0;
};

// The fingerprint of a drawing, taken on the calling thread (the drawing's
// own: it prepares the drawing for the writing first).
std::uint64_t Fingerprint(Drawing& d);

// A fingerprint taken on a thread of its own.  Made on the program's
// thread, where the drawing is prepared for the writing first; from then
// on the thread only reads the drawing, and whatever pauses the drawing's
// readers before changing it stops the job first:
//  - kSaved (the drawing as opened or saved): the pause waits for the end,
//    since the drawing has not changed yet and the result stays exact;
//  - kCheck (the drawing as it is now, to be compared): the pause aborts
//    it; its result is then lost.
// `ended` is called on the job's thread as it ends, finished or aborted:
// it is to post to the program's thread.  Destroying the job aborts it and joins its thread;
// the job holds the document, so the drawing it reads outlives it.
// A job made held waits before it writes until it is let go (Release),
// waited for, paused or destroyed: a fingerprint of a drawing just opened
// waits for the drawing's first picture, whose workers it would only slow,
// and still answers whatever pauses the readers first as a job let go does.
class FingerprintJob final : public DrawingReader {
 public:
  enum class Kind { kSaved, kCheck };
  // `prepared`: the drawing is ready for writing as it stands (the
  // document's preparedForWriting), and is not made ready again.
  FingerprintJob(DocStatePtr doc, Kind kind, std::function<void()> ended, bool prepared = false, bool held = false);
  ~FingerprintJob() override;
  FingerprintJob(const FingerprintJob&) = delete;
  FingerprintJob& operator=(const FingerprintJob&) = delete;

  Kind kind() const { return kind_; }
  // Whether the thread still runs.
  bool Running() const { return !ended_.load(std::memory_order_acquire); }
  // Waits for the end (without aborting); the fingerprint, unless the job
  // was aborted.  On the program's thread.
  std::optional<std::uint64_t> Wait();
  // Lets a job made held go on.
  void Release();

  // --- DrawingReader ---
  void Pause() override;

  // For tests: while held, a job's thread waits before it writes, until it
  // is waited for, stopped or let go (a large drawing, slow to write).
  static void HoldForTests(bool hold);

 private:
  void Join();
  void Go();
  DocStatePtr doc_;
  Kind kind_;
  std::function<void()> ended_callback_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> waited_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> go_{true};           // false while the job is held
  std::optional<std::uint64_t> result_;  // written by the thread before `ended_`
  std::thread thread_;
  bool registered_ = false;
};

}  // namespace dravik::cad
