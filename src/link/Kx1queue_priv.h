#pragma once
// Inside the KX1 link: the standing nodes and the thread plumbing shared by its units.
#include <cstdint>

#include "link/Sercom.h"
#include "platform/Serial.h"

extern _Kx1_Tx_Node kx1_poll_node;
extern _Kx1_Tx_Node kx1_ident_node;
void kx1_queue_make_standing(std::uint8_t ver_major, std::uint8_t ver_minor);

// The open port (SER_INVALID when closed) and the stop event of the receive thread.
SerHandle kx1_port();
SerStopEvent& kx1_stop_event();
// The comm mask: 0 after a disconnect, the receive step then reads nothing.
std::uint32_t kx1_comm_mask();

// Reply semaphore (count 0..1): released by the receive thread after a handled reply.
void kx1_reply_release();
bool kx1_reply_wait(std::uint32_t ms);
// The wait for a reply of the connected link: the link's time-out, longer for a
// simulated drive behind a pseudo-terminal.
std::uint32_t kx1_link_reply_wait_ms(std::uint32_t ms);
void kx1_reply_drain();

// Builds a node of `cmd` with `n` payload bytes (frame length n + 4).
_Kx1_Tx_Node* kx1_make_node(std::uint8_t cmd, const std::uint8_t* payload, std::size_t n);
