// The cam block: eight cams sharing one pool of 1,024 16-bit points (image bytes
// 3,260..5,323), the cam file (.cam) that keeps a block on the PC, and the two moves
// between the block and the cam editor's working copy (Qx.kx2.app.cam).
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/Kx2par.h"

class QWidget;

constexpr std::size_t KX2CAM_FILE_SIZE = 2090;  // check byte, 25-byte identification, block
constexpr std::size_t KX2CAM_FILE_BLOCK = 26;   // file offset of the block
constexpr std::size_t KX2CAM_POOL = 1024;
constexpr std::uint16_t KX2CAM_MIN_POINTS = 16;
constexpr std::size_t KX2CAM_IMAGE_OFF = 3260;  // image offset of the block (register 1100h)

// Pool index of the first point of cam k (a k of 8 or more counts as 7); a 16-bit sum.
std::uint16_t KX2cam_block_cam_start_index(const _Cam_Blk& block, std::uint16_t k);
// Address of that point in the block's pool, or null when the counts before cam k reach
// past the pool (a block from a drive or file that breaks the pool's invariant).
const std::uint16_t* KX2cam_block_cam_start(const _Cam_Blk& block, std::uint16_t k);
// 1,024 minus the sum of the eight counts, in 16-bit arithmetic.
std::uint16_t KX2cam_block_free_points(const _Cam_Blk& block);

// Writes the 2,090-byte cam file of a block (the current identification, kind 4, the
// check byte), atomically; the write routine shows its own error.
bool KX2cam_write_file(const QString& name, const _Cam_Blk& block);
// Reads a whole file of at most n bytes into buffer: true when all its bytes XOR to 0,
// with version = file bytes 17, 18. No message.
bool KX2cam_read_file(const QString& name, std::uint8_t* buffer, std::size_t n, std::uint8_t version[2]);
// Loads a cam file into a 2,090-byte buffer: an empty name or a missing file gives false
// without a message; a file that is not a whole cam file (size, check byte, kind 4,
// point counts that add up to no more than the pool) gives the warning
// "Dati Corrotti oppure File non valido !" and false. The product line and data
// version are not compared: a cam file of any drive is accepted.
bool KX2cam_load_file(QWidget* parent, const QString& name, std::uint8_t* buffer);

// Makes cam k of the working block the current cam of the working copy (start, count,
// points; the rest of the copy cleared), then calls the editor's refresh when one is
// set (free points and limits, grid, graph, cursors).
void KX2cam_load_cam(std::uint16_t k);
extern void (*KX2cam_refresh_editor)();
// Set by the cam table page while it exists for image 0: repaints its table (a send
// changed the counts).
extern void (*KX2cam_repaint_page)();
// Writes the working copy of cam k back into the working block: the later cams' points
// move by the change of count, cams before k are untouched, count[k] = current count.
void KX2cam_store_cam(std::uint16_t k);
