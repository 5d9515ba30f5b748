/*
 * Answers the commissioning windows' questions about the drive from the link state and the serial
 * status, and holds their shared hooks.
 */
#include "kx1/commissioning/KX1commissioning.h"

#include "core/Globvar.h"
#include "link/Sercom.h"

using kx1::L;

KX1CommissioningHooks KX1comm_hooks;

bool KX1comm_identified() { return L().flags.load() & KX1_LINK_COMPATIBLE; }
bool KX1comm_link_open() { return KX1ser_port_open() && L().tx_state.load() == 2; }
std::uint32_t KX1comm_alarm_word() { return KX1ser_stat().alarm; }
bool KX1comm_enabled() { return KX1ser_stat().flags & 0x20; }
