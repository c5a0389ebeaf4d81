// BufferedFile: one host file with at most one buffer window in front of it.
//
// The window is a copy of one contiguous run of the file's bytes. It serves
// reads without host calls (read-ahead) and gathers writes until it has to
// move (write-behind). With buffering off every read, write and seek goes
// straight to the host. Offsets are 0-based and unsigned 32-bit.
//
// The object is plain data: the driver makes it with Qor$AllocZero (or on the
// stack) and Init, and releases it with Destroy and Qor$Free. Memory it owns
// comes from Qor$Alloc and goes back through Qor$Free.
//
// Invariants (buffered mode):
//   - the current position is window_pos + cursor; in direct mode it is the
//     host's own file position;
//   - while neither dirty nor stale is set, data[0, window_len) equals the
//     file's bytes from window_pos on;
//   - after a load of fewer than `capacity` bytes data[window_len] is 0x1A;
//   - window_len never exceeds capacity once SetBuffer has run;
//   - a window is never dirty while buffering is off, so turning buffering off
//     and on never lets an old window overwrite or hide bytes written directly.
#ifndef Q9_DRIVER_BUFIO_BUFFERED_FILE_H_
#define Q9_DRIVER_BUFIO_BUFFERED_FILE_H_

#include <cstdint>
#include <type_traits>

namespace q9dos {

class BufferedFile {
 public:
  // Bits of flags().
  static constexpr uint8_t kDirty = 0x01;     // window holds unwritten bytes
  static constexpr uint8_t kBuffered = 0x02;  // reads/writes go through it
  static constexpr uint8_t kOwnsData = 0x04;  // data is ours to free
  static constexpr uint8_t kStale = 0x08;     // window must not be served
  // The next load of this stale, empty window starts at window_pos(), below
  // the cursor (PlaceWindowEndingAt).
  static constexpr uint8_t kLoadFromStart = 0x10;

  // The buffering switch of SetBuffer; any other value leaves it as it is.
  static constexpr uint32_t kBufferingOn = 0;
  static constexpr uint32_t kBufferingOff = 1;
  static constexpr uint32_t kBufferingUnchanged = 2;

  // Marks the end of the file's bytes in a window that a load did not fill.
  static constexpr uint8_t kEndOfFileMark = 0x1A;

  // No file, no buffer, direct mode.
  void Init();

  // Opens an existing file; `mode` is the host's access-and-sharing value.
  // On failure handle() is 0. Touches neither the window nor the flags.
  int32_t Open(const char* name, uint32_t mode);
  // Creates the file (or cuts it to length 0) and closes it again at once.
  int32_t Create(const char* name, uint32_t attributes);
  // Releases the handle. Does not write the window: flush first.
  void Close();
  // Close, then free an owned buffer.
  void Destroy();
  // Makes the bytes the host has so far durable. Does not write the window.
  int32_t Commit();

  // Attaches caller memory (size > 0), allocates or resizes an owned buffer
  // (memory null, size > 0), or drops the buffer and buffering (memory null,
  // size 0); `buffering` is kBufferingOn, kBufferingOff or anything else for
  // unchanged. The window's bytes move into the new buffer as far as it
  // holds them (after a flush when it shrinks).
  //
  // Turning buffering off flushes the window and moves the host's position
  // to the buffered position; turning it on starts an empty stale window at
  // the host's position. When the flush, the host call of a switch, the
  // flush before shrinking, or the allocation fails, that step changes
  // nothing: the object keeps its mode or its old buffer and window, and
  // error() says why (8 for memory). Returns data() afterwards.
  uint8_t* SetBuffer(uint32_t buffering, void* memory, uint32_t size);

  // Moves the current position. Buffered: inside the window (the byte just
  // behind its last valid byte included) no host call; outside, the window
  // is flushed and restarted empty and stale at the offset.
  int32_t Seek(uint32_t offset);
  // Reads up to `count` bytes at the current position. Returns the count
  // read (fewer at the end of the file) or -1. Buffered reads of more than
  // capacity() bytes fail with error() 0.
  int32_t Read(void* dest, uint32_t count);
  // Writes `count` bytes at the current position. Returns the count the
  // file took or -1. A buffered write that fits the window takes all of
  // them; one larger than the buffer flushes the window and goes to the
  // host directly, so the host may take fewer. Bytes that a flush already
  // wrote are never written again by a later write.
  int32_t Write(const void* src, uint32_t count);
  // Writes a dirty window and empties it. Returns the host's error, or 5
  // when the host took fewer bytes without one. A failed flush keeps the
  // window's bytes dirty for the next flush.
  int32_t Flush();
  // Cuts the file at `offset`. A dirty window that starts below the offset
  // is written first, so bytes below it are never lost; one that starts at
  // or above it is dropped unwritten. Afterwards the window is empty, clean
  // and stale at 0; a failed step leaves it as it was.
  int32_t Truncate(uint32_t offset);
  // The host's length of the file (0 without a file); the host position is
  // kept. Bytes waiting in a dirty window are not counted. error() is kept.
  uint32_t Length();
  // As Length, but says whether the host could tell: stores the length in
  // *length and returns 0, or returns the host's error with *length 0. A
  // caller that goes on to write at the end must not take a failed query for
  // an empty file.
  int32_t QueryLength(uint32_t* length);
  // Byte-range locks through the host, arguments passed unchanged.
  int32_t Lock(uint32_t offset, uint32_t length);
  int32_t Unlock(uint32_t offset, uint32_t length);

  // Makes `count` bytes at `offset` available in the window, loading
  // capacity() bytes from the file at `offset` (or at window_pos() after
  // PlaceWindowEndingAt) when the window does not hold them. Returns the
  // window byte at `offset`, or null on failure; a failed load leaves an
  // empty stale window, so none of its bytes is ever served.
  uint8_t* LoadWindow(uint32_t offset, uint32_t count);

  // Seek(offset) and Read(dest, count) in one step, for the case that needs
  // no host call: when the window holds all `count` bytes at `offset`, copies
  // them, leaves the position behind them and returns true. Otherwise
  // changes nothing and returns false.
  bool CopyFromWindow(uint32_t offset, void* dest, uint32_t count);

  // Whether Seek(offset) and a Write of `count` bytes (count > 0) both stay
  // inside the window: buffered, the offset inside the window or just
  // behind its last valid byte, and room in the buffer for the bytes. Then
  // it does that Seek (no host call) and returns true; WriteAtCursor takes
  // the bytes. Otherwise changes nothing and returns false.
  bool SeekForWriteInWindow(uint32_t offset, uint32_t count);
  // The Write that SeekForWriteInWindow made room for: copies `count`
  // bytes into the window at the cursor and marks it dirty.
  void WriteAtCursor(const void* src, uint32_t count);

  // For reading backward: when the window is empty and stale at the current
  // position (a Seek outside the window left it so), moves its start down so
  // that the next load ends at `end` (or starts at 0), with the current
  // position inside it. The load then holds the bytes before the position
  // too. No host call; anything else is left as it is.
  void PlaceWindowEndingAt(uint32_t end);

  uint32_t handle() const { return handle_; }
  int32_t error() const { return error_; }
  uint32_t mode() const { return mode_; }
  uint32_t window_pos() const { return window_pos_; }
  uint32_t window_len() const { return window_len_; }
  uint32_t cursor() const { return cursor_; }
  uint32_t capacity() const { return capacity_; }
  uint8_t* data() const { return data_; }
  uint8_t flags() const { return flags_; }
  bool dirty() const { return (flags_ & kDirty) != 0; }
  bool buffered() const { return (flags_ & kBuffered) != 0; }
  bool owns_data() const { return (flags_ & kOwnsData) != 0; }
  bool stale() const { return (flags_ & kStale) != 0; }

 private:
  void SetFlag(uint8_t flag, bool on);
  // Turns buffering on or off with the steps that keep window and file
  // consistent; on failure nothing changes and the error is returned.
  int32_t SwitchBuffering(bool on);
  // Replaces the buffer by `memory` of `size` bytes, keeping the window.
  int32_t ReplaceBuffer(uint8_t* memory, uint32_t size, bool owned);
  // The write of a buffered Write that cannot fit the buffer at all.
  int32_t WriteThrough(const void* src, uint32_t count);
  // Empties the window at `offset` and marks it stale.
  void RestartWindow(uint32_t offset);

  uint32_t handle_;
  int32_t error_;
  uint32_t mode_;
  uint32_t window_pos_;
  uint32_t window_len_;
  uint32_t cursor_;
  uint32_t capacity_;
  uint8_t* data_;
  uint8_t flags_;
};

// Made by Qor$AllocZero or on the stack without a constructor, then Init.
static_assert(std::is_standard_layout_v<BufferedFile>);
static_assert(std::is_trivial_v<BufferedFile>);

}  // namespace q9dos

#endif  // Q9_DRIVER_BUFIO_BUFFERED_FILE_H_
