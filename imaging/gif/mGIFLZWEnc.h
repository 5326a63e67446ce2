// mGIFLZWEnc: the GIF LZW compressor. It reads the pixels of one 8-bit image in GIF
// storage order (top-down rows, or the four interlace passes) and writes the
// variable-width code stream as data sub-blocks of at most 254 bytes.
//
// The state lives in an EncoderState that the caller owns. A direct caller of Compress
// (the single-image writer) fills the six caller items, writes everything up to and
// including the minimum-code-size byte itself, calls Compress(State, MinCodeSize + 1)
// and then writes the 0x00 block terminator. Every pixel index must be below
// 2^MinCodeSize; larger indices give a corrupt code stream (never undefined behaviour).
#pragma once

#include <array>
#include <cstdint>

#include "imaging/dib/cDIB.h"
#include "imaging/gif/GIFByteSink.h"

struct GIFFrame;

namespace mGIFLZWEnc {

constexpr int HashSize = 5003;
constexpr int MaxBits = 12;
constexpr int MaxMaxCode = 1 << MaxBits;  // 4096: no string code reaches it
constexpr int SubBlockSize = 254;
constexpr int PendingBlocks = 16;

struct EncoderState {
  // ---- set by the caller before Compress ----
  GIFByteSink* OutputFile = nullptr;
  std::int32_t ImageWidth = 0;
  std::int32_t ImageHeight = 0;
  std::int32_t PixelsLeft = 0;  // ImageWidth * ImageHeight
  bool Interlace = false;       // four-pass row order, at every height
  BitsView2D8 PixelView;        // 8-bit pixels, row 0 the top row
  // The data bytes alone, without the length byte of each sub-block (for a frame that
  // keeps its code stream and writes the sub-blocks later).
  bool Joined = false;

  // ---- set and used by Compress ----
  std::int32_t Column = 0, Row = 0, Pass = 0;
  std::int32_t CodeWidth = 0;
  std::int32_t LargestCode = 0;
  std::int32_t InitialWidth = 0;
  std::int32_t ClearCode = 0, EndCode = 0;
  std::int32_t NextFreeCode = 0;
  bool ResetPending = false;
  std::uint64_t BitAccumulator = 0;  // bits not yet written, least significant first
  std::int32_t BitCount = 0;
  // The string table: 5003 slots keyed by (pixel, prefix code). A slot holds
  // (key << 12) | code, key = pixel * 4096 + prefix; 0 is an empty slot (no string code
  // is 0). Key and code share one word so that a lookup is a single load.
  std::array<std::uint32_t, HashSize> HashTable{};
  // Data bytes not yet written, sent on as sub-blocks of 254 bytes; a few whole blocks
  // are collected before the sink sees them. The tail leaves room for an 8-byte store.
  std::array<std::uint8_t, SubBlockSize * PendingBlocks + 16> Pending{};
  std::int32_t PendingCount = 0;
  bool WriteFailed = false;
};

// Entry k is 2^k - 1. The table is built at compile time; InitCodeMasks is kept for the
// documented start-up sequence of the programs and changes nothing.
extern const std::array<std::uint32_t, 17> CodeMasks;
void InitCodeMasks();

// Compresses the prepared image and writes all of its sub-blocks, without the code-size
// byte before them and the terminator after them. False when the sink failed.
bool Compress(EncoderState& State, int InitBits);

// Prepares State from the frame's image and runs Compress. False (nothing written) when
// the image is missing, not 8 bits per pixel or empty, or when the sink failed.
bool EncodeFrame(GIFByteSink& FileNo, const GIFFrame& Frame, int InitBits, bool Interlaced, EncoderState& State);
// The same for an image; with Joined the sink gets the data bytes without the length
// bytes of the sub-blocks.
bool EncodeImage(GIFByteSink& FileNo, const cDIB& Image, int InitBits, bool Interlaced, EncoderState& State,
                 bool Joined = false);

// The single steps, for callers that drive the encoder themselves and for tests.
int NextPixel(EncoderState& State);
void OutputCode(EncoderState& State, std::int32_t Code);
void ClearBlock(EncoderState& State);
void ClearHash(EncoderState& State);
void ResetPacket(EncoderState& State);
// Appends a data byte; whole sub-blocks of 254 bytes go out as they fill.
void AddByte(EncoderState& State, std::uint8_t Byte);
// Writes every pending byte, the last sub-block shorter when they do not fill it.
void FlushPacket(EncoderState& State);

}  // namespace mGIFLZWEnc
